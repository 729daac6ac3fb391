// The share offer: the text bags, the panel, the Facebook, simulator and Twitter shares and
// the share accounting.
#include "app/overlays/share_offer.hpp"

#include "app/core/app.hpp"
#include "app/core/platform_names.hpp"
#include "app/overlays/second_chance.hpp"
#include "app/overlays/second_chance_rules.hpp"

#include "engine/log.hpp"

namespace plinkora {

namespace {

// Runs a share from the choice of text to the reward. The text is drawn into the shared state
// first, and the panel then shows it beside the card. A press sends the backend request, marks the
// card busy and starts the Facebook or Twitter post, or no post at all in the simulator. Once the
// backend has answered, and the post has gone through where there is one, the accounting updates
// the share state and asks the card to close; a failed post only ends the busy state.
constexpr const char* kPanelKey = "UISharesBackground_";
constexpr float kPanelW = 296, kPanelH = 440;
constexpr float kRowTitle = -158, kRowText = 14, kRowButtons = 88;
constexpr float kBackX = 42, kBackSide = 36;
constexpr float kShareW = 120, kShareH = 46, kTextWrap = 240;
constexpr engine::Color kTitleBlue{0.05f, 0.49f, 0.8f, 1};

// A missing description becomes an empty string rather than being skipped, so positions drawn from
// this list still match the entries of the campaign's own list.
std::vector<std::string> descriptions(const auto& list) {
    std::vector<std::string> out;
    for (const auto& t : list)
        out.push_back(t.description.value_or(""));
    return out;
}

// Positions count from 1, so 1 is the first entry. An unset position, 0 or one past the end gives
// null; otherwise the pointer refers into the list itself and lives no longer than it.
template <class List> const auto* entry(const List& list, const std::optional<int>& pos) {
    return pos && *pos >= 1 && static_cast<std::size_t>(*pos) <= list.size() ? &list[static_cast<std::size_t>(*pos - 1)]
                                                                             : nullptr;
}

} // namespace

// Draws without repeats: each position leaves the bag when picked, and the bag refills only once
// empty. With three texts, picking index 1 from {1, 2, 3} returns 2 and leaves {1, 3}. The first
// draw after a refill may repeat the last one before it. The result is a position from 1, or 0 for
// an empty list.
int ShareTextBag::draw(engine::Random& random, const std::string& campaign, const std::vector<std::string>& texts) {
    if (texts.empty()) return 0;
    // Another campaign, or its list changed since the bag was filled: start again.
    if (campaign != campaign_ || texts != texts_) {
        campaign_ = campaign;
        texts_ = texts;
        left_.clear();
    }
    if (left_.empty())
        for (int p = 1; p <= static_cast<int>(texts.size()); ++p)
            left_.push_back(p);
    const auto at = static_cast<std::size_t>(random.range(0, static_cast<std::int64_t>(left_.size()) - 1));
    const int pos = left_[at];
    left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(at));
    return pos;
}

void chooseShareTexts(App& app, const CampaignRecord* r) {
    SharedState& s = app.state();
    if (!r) {
        // A campaign's text drawn at an earlier showing is not the product's.
        s.fb_message = app.settings().shareTexts.fb_message;
        return;
    }
    if (!r->isSharesButton.value_or(false)) return;
    ShareTextBags& bags = app.appWide<ShareTextBags>();
    engine::Random& random = app.engine().random();
    const std::string id = s.campaignID;
    const bool fb = r->is_fb_shares && !r->social_fb.empty();
    const bool tw = r->is_tw_shares && !r->social_tw.empty();
    // Both networks draw their own position, even though only one text reaches fb_message; the
    // tweet later looks up its own by posTw.
    if (fb) s.pos = bags.facebook.draw(random, id, descriptions(r->social_fb));
    if (tw) s.posTw = bags.twitter.draw(random, id, descriptions(r->social_tw));
    if (fb)
        s.fb_message = entry(r->social_fb, s.pos)->description.value_or("");
    else if (tw)
        s.fb_message = entry(r->social_tw, s.posTw)->description.value_or("");
    else
        s.fb_message.clear(); // nothing to share: an empty text and no share buttons
}

void startPerShareCooldown(App& app) { app.shareCooldown().startPerShare(); }

void listenToShareCooldown(App& app, engine::Scope& owner, std::function<void(int)> fn) {
    app.shareCooldown().addTickListener(std::move(fn), owner);
}

std::string shareCooldownLabel(int secondsLeft) { return ShareCooldown::labelText(secondsLeft); }

SharePanel::SharePanel(SecondChanceOverlay& card)
    : card_(card), app_(card.app()), waiter_(card.app().engine(), card.showingScope()) {}

SharePanel::~SharePanel() = default;

void SharePanel::build() {
    engine::Engine& e = app_.engine();
    // The panel is built one content width to the left of the card, in the same group. Sliding the
    // group right by that width brings the panel into view, and sliding it back to 0 returns the
    // card.
    const float W = e.viewWidth(), mid = e.viewHeight() / 2, left = -W;
    engine::Group& g = card_.cardGroup();
    const std::string f = card_.cardFolder();
    const CampaignRecord* r = card_.record();
    if (auto base = card_.placePicture(g, r != nullptr, kPanelKey, f + "paused_base@2x.png", kPanelW, kPanelH,
                                       left + W / 2, mid))
        base->setName("share_panel");
    const std::string title =
        card_.brandLookOn() && r ? r->game_texts.shareAndWinText.value_or(kShareAndWin) : kShareAndWin;
    card_.placeCaption(g, title, CaptionStyle{font::black, 22, kTitleBlue, kPanelW - 90}, left + W / 2,
                       mid + kRowTitle);
    if (auto t = card_.placeCaption(g, app_.state().fb_message, CaptionStyle{font::bold, 15, {1, 1, 1, 1}, kTextWrap},
                                    left + W / 2, mid + kRowText))
        t->setName("share_text");
    card_.placeButton(g, "share_back", false, "", "", f + "back_button_normal@2x.png", f + "back_button_pressed@2x.png",
                      kBackSide, kBackSide, left + kBackX, mid + kRowTitle, [this] { back(); });

    // For a campaign these are the same tests that the text choice uses, so a button appears only
    // for a network that had a text to draw. Outside a campaign both buttons appear.
    const bool fb = !r || (r->is_fb_shares && !r->social_fb.empty());
    const bool tw = !r || (r->is_tw_shares && !r->social_tw.empty());
    // Two buttons share the row at 0.3 and 0.7 of the width; a single one takes the middle.
    const float fbX = fb && tw ? W * 0.3f : W / 2, twX = fb && tw ? W * 0.7f : W / 2;
    if (fb)
        card_.placeButton(g, "fb_share_normal", false, "", "", f + "fb_share_normal@2x.png",
                          f + "fb_share_pressed@2x.png", kShareW, kShareH, left + fbX, mid + kRowButtons,
                          [this] { pressFacebook(); });
    if (tw)
        card_.placeButton(g, "tw_share_normal", false, "", "", f + "tw_share_normal@2x.png",
                          f + "tw_share_pressed@2x.png", kShareW, kShareH, left + twX, mid + kRowButtons,
                          [this] { pressTwitter(); });
}

void SharePanel::open() {
    if (card_.isBusy()) return;
    card_.slideCardGroup(app_.engine().viewWidth());
}

void SharePanel::back() { card_.slideCardGroup(0); }

void SharePanel::stop() {
    waiter_.cancel();
    twitter_.reset();
}

// The shared start of every kind of share. On false nothing has been sent or shown, and the caller
// must stop there.
bool SharePanel::startShare(const char* counter) {
    if (card_.isBusy() || !card_.isUpNow()) return false;
    // Sent at the press, before the post: nothing undoes it should the post fail.
    shareSerial_ = app_.api().requestPOST(api::SEND_SHARE);
    card_.beginShare();
    app_.mixpanel().gameEvents(counter);
    return true;
}

// Needs both the response flag and this request being settled. The accounting clears the flag, so
// that the next share has to wait for its own answer.
bool SharePanel::answered() const {
    return app_.state().shareResponse && app_.api().settled(api::SEND_SHARE, shareSerial_);
}

void SharePanel::pressFacebook() {
    FacebookLink& link = app_.facebookLink();
    if (isMacOs(app_.platformName())) {
        // The desktop simulator posts nothing: the backend's answer confirms the share.
        if (!startShare("Pre Share Facebook")) return;
        accountWhenAnswered(Form::simulator);
        return;
    }
    if (!startShare("Pre Share Facebook")) return;
    // Left over from an earlier post, they must not end this one.
    link.responseMSG = false;
    link.fail = false;
    link.postMessage();
    // A failed post ends the wait without the backend, whereas a successful one must also have the
    // backend's answer. The fail flag alone does not end it: responseMSG has to be set too.
    waiter_.wait([&link, this] { return link.responseMSG && (link.fail || answered()); },
                 [this, &link] {
                     if (link.fail) {
                         link.responseMSG = false;
                         link.fail = false;
                         shareFailed();
                         return;
                     }
                     account(Form::facebook);
                 });
}

void SharePanel::pressTwitter() {
    if (!startShare("Pre Share Twt")) return;
    const KeyTable& k = app_.KEY();
    // The client must be stored before authorise is called, because the event can arrive during
    // that call and posting the tweet goes through twitter_.
    twitter_ = app_.twitter().newClient(k.TWT_CONSUMER_KEY, k.TWT_CONSUMER_SECRET,
                                        [this](const TwitterEvent& ev) { onTwitter(ev); });
    // With stored tokens this hears "authorised" at once; otherwise after the pop-up.
    twitter_->authorise();
}

void SharePanel::onTwitter(const TwitterEvent& ev) {
    // Events that arrive once the card is closing or covered are dropped, so they neither post nor
    // pay out.
    if (!card_.isUpNow()) return;
    if (ev.phase == "authorised") {
        postTweet();
    } else if (ev.phase == "posted") {
        // Whatever the service answered: the post request went through.
        accountWhenAnswered(Form::twitter);
    } else if (ev.phase == "failed") {
        shareFailed();
    }
}

void SharePanel::postTweet() {
    const SharedState& s = app_.state();
    const CampaignRecord* r = card_.record();
    if (!r) {
        twitter_->post(s.fb_message);
        return;
    }
    // The campaign's Twitter text is looked up afresh because fb_message holds the Facebook text
    // when both networks are on.
    const TwitterShareText* t = entry(r->social_tw, s.posTw);
    if (!t) {
        twitter_->post(s.fb_message);
        return;
    }
    // The picture of the very text posted, from the documents folder through the name check;
    // a picture that was never downloaded leaves the words to go alone.
    std::optional<std::string> picture = "tw_image_" + std::to_string(*s.posTw) + "_" + s.campaignID;
    if (!app_.files().doesFileExist(*picture)) {
        engine::logLine("share: no picture " + *picture + ", the tweet goes without one");
        picture.reset();
    }
    twitter_->post(t->description.value_or(""), picture);
}

void SharePanel::shareFailed() {
    waiter_.cancel();
    card_.endShare();
}

// Used where no Facebook result has to be awaited: the simulator, and Twitter once its post event
// has come.
void SharePanel::accountWhenAnswered(Form form) {
    waiter_.wait([this] { return answered(); }, [this, form] { account(form); });
}

// Runs once per confirmed share. All state is written before the close is requested at the end, so
// the resumed round finds it complete.
void SharePanel::account(Form form) {
    SharedState& s = app_.state();
    Mixpanel& mixpanel = app_.mixpanel();
    s.shareResponse = false;
    if (anyShareLimitUsedUp(s)) s.shareCount = true;
    // A Twitter share starts no cooldown, and further down it also leaves shareReward and var
    // untouched.
    if (form != Form::twitter) {
        startPerShareCooldown(app_);
        app_.facebookLink().responseMSG = false;
    }
    if (form == Form::facebook) {
        mixpanel.gameEvents("Post Share Facebook");
        s.shareReward = true;
        mixpanel.gameEvents("Post Share Facebook " + s.campaignID);
    } else if (form == Form::simulator) {
        s.shareReward = true;
    } else {
        mixpanel.gameEvents("Post Share Twt");
    }
    ++s.shareNum;
    const CampaignRecord* r = card_.record();
    // The simulator counts a campaign without its pictures as play without one.
    const bool campaignLimit = r && (form != Form::simulator || card_.brandLookOn());
    // The count was raised just above, so it includes this share: with a sharesLimit of 3, the
    // third share closes the offer. A campaign without that limit does not close it here, while
    // outside a campaign the first share does.
    if (campaignLimit ? r->sharesLimit && s.shareNum == *r->sharesLimit : s.shareNum == 1) s.shareCount = true;
    if (form != Form::twitter) {
        if (s.actualGame == "orbizoom")
            s.var.reset();
        else
            s.var = 5;
    }
    // The result is not used: if the card refuses because a score send has started, the accounting
    // above still stands.
    card_.grantClose("the share");
}

} // namespace plinkora
