// The second-chance overlay: the card, the rewarded video offer and the end buttons.
#include "app/overlays/second_chance.hpp"

#include "app/core/app.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/skin_game.hpp"
#include "app/overlays/buy_time_panel.hpp"
#include "app/overlays/redeem_code_offer.hpp"
#include "app/overlays/share_offer.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/picture_resolver.hpp"
#include "app/ui/ui_colors.hpp"

#include "engine/log.hpp"
#include "engine/transitions.hpp"
#include "engine/widgets/system_ui.hpp"

namespace plinkora {

namespace {

// Pictures. The campaign's (by key) stand in for the built-in ones whenever a campaign is
// current, the logo only in the brand look; each falls back to the built-in one.
constexpr const char* kFolder = "/overlay/4_game_over_share_and_buy/";
// The keys end in an underscore because downloaded() appends the campaignID: for campaign 12 this
// one becomes "UISharesBackground_12".
constexpr const char* kCardKey = "UISharesBackground_";
constexpr const char* kLogoKey = "UIMainMenuSceneLogo_";
constexpr const char* kShareKey = "UIShareButton_";
constexpr const char* kShareKeyPressed = "UIShareButtonPressed_";
constexpr const char* kCodeKey = "UICodesButton_";
constexpr const char* kCodeKeyPressed = "UICodesButtonPressed_";
constexpr const char* kEndKey = "UIEndGameGiveUp_";
constexpr const char* kEndKeyPressed = "UIEndGameGiveUpPressed_";
constexpr const char* kLogo = "/overlay/1_menu/logo@2x.png";

constexpr const char* kPlayAgainCounter = "Volver a Jugar SaB";
constexpr const char* kGiveUpCounter = "Rendirme SaB";
constexpr const char* kProbeFailedEvent = "ERROR SEND_SCORE GAME";
constexpr int kPlayAgainToastMs = 1200, kGiveUpToastMs = 1500;
// Shared by the card group's sideways slide and the whole view's slide, so both move at the same
// pace.
constexpr std::int64_t kSlideMs = 350;

// The title's blue outside a campaign's pictures.
constexpr engine::Color kTitleBlue{0.05f, 0.49f, 0.8f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// Layout: the card (296 x 440 units) centred, its rows by their offset from the screen's
// middle; the title sits in the card's light band.
constexpr float kCardW = 296, kCardH = 440;
// The lives line has two places: -96 when the share counters are shown under it, and -64, the row
// of their title, when they are not. On a screen 480 high that is y = 144 or 176.
constexpr float kRowLogo = -224, kRowTitle = -158, kRowLives = -96, kRowLivesAlone = -64;
constexpr float kRowShareTitle = -64, kRowBadges = -38, kRowBadgeCaptions = -16;
constexpr float kRowOffers = 34, kRowMarkers = 76, kRowCaptions = 100;
constexpr float kRowPlayAgain = 142, kRowGiveUp = 192;
constexpr float kLogoW = 150, kLogoH = 44;
constexpr float kOfferSide = 58, kMarkerW = 54, kMarkerH = 18, kCaptionWrap = 72;
constexpr float kCounterW = 76, kCounterH = 34, kLivesLabelX = 0.36f, kCounterX = 0.74f;
constexpr float kBadgeSide = 28;
constexpr float kEndW = 230, kEndH = 46;

// A flag the campaign record does not carry counts as off.
bool isOn(const std::optional<bool>& f) { return f.value_or(false); }

} // namespace

SecondChanceOverlay::SecondChanceOverlay(App& app) : EndOfRoundOverlay(app) {}

// Defined here, where the panels' headers are included, because destroying their unique_ptrs needs
// the complete types.
SecondChanceOverlay::~SecondChanceOverlay() = default;

// Prepares what does not change from one showing to the next. `resume` goes down here and comes up
// again in onHideWill(). The lives figure is taken once, and buildLivesLine() draws that stored
// number instead of reading the state again.
void SecondChanceOverlay::create(const engine::SceneEvent&) {
    SharedState& s = app_.state();
    s.resume = false;
    const CampaignRecord* r = currentRecord();
    if (brandLook() && r) {
        // The record's switches replace the shared ones only in the brand look; otherwise the
        // shared flags keep the values they had.
        s.isIAP = isOn(r->isPurchaseButton);
        s.isDoors = isOn(r->isDoorsButton);
        s.isCodes = isOn(r->isCodeButton);
    }
    livesFigure_ = secondChanceLivesFigure(s);
    if (sponsored() && r) closeShareOfferForCooldown(s, *r);
}

// Runs before buildView() and fixes what that relies on: the offer row decides which buttons are
// made, whether there is a code panel and whether the video is set up. The limits are applied
// first, so the markers drawn later read the updated state.
void SecondChanceOverlay::onShowWill() {
    SharedState& s = app_.state();
    busy_ = false;
    probing_ = false;
    // Forgets the buttons of an earlier view, so enableVideo() cannot reach one of them.
    offerButtons_.clear();
    if (sponsored()) closeShareOfferForLimits(s);
    s.isConnect = RoundParams::fromScene(params()).isConnected;
    row_ = placeOffers(record());
    // The texts this showing previews are the ones a share posts.
    chooseShareTexts(app_, record());
}

// The order of the calls is the stacking order, from the dim at the bottom to the busy veil on
// top. What goes into the card group moves with slideCardGroup(); the logo, the lives line and the
// end buttons hang on the view itself and stay put during that slide.
void SecondChanceOverlay::buildView() {
    engine::Engine& e = app_.engine();
    fullScreenRect({0, 0, 0, 1}, 0.75f)->setName("second_chance_dim");
    cardGroup_ = engine::addGroup(&view());
    cardGroup_->setName("card_group");
    buildCard();
    share_ = std::make_unique<SharePanel>(*this);
    share_->build();

    const float mid = e.viewHeight() / 2;
    const bool counters = sponsored();
    if (showsLivesLine(app_.state(), record())) buildLivesLine(mid + (counters ? kRowLives : kRowLivesAlone));
    placePicture(view(), brandLook(), kLogoKey, builtIn(kLogo), kLogoW, kLogoH, e.viewWidth() / 2, mid + kRowLogo)
        ->setName("second_chance_logo");
    buildEndButtons();

    buy_ = std::make_unique<BuyTimePanel>(*this);
    buy_->build();
    // The code panel exists only when the row has the code offer, so users of code_ test it first.
    if (offers(row_, Offer::code)) {
        code_ = std::make_unique<CodePanel>(*this);
        code_->build();
    }
    addBusyVeil();
    // Last, because it may enable the video button at once, and that button is found through the
    // map buildOfferRow() fills.
    setUpVideo();
}

std::string SecondChanceOverlay::cardFolder() const { return builtIn(kFolder); }

engine::ImagePtr SecondChanceOverlay::placePicture(engine::Group& parent, bool useDownloaded, const std::string& key,
                                                   const std::string& builtInPath, float w, float h, float x, float y) {
    // An empty downloaded name sends the resolver straight to the built-in picture.
    engine::ImagePtr p = addPicture(app_.engine(), &parent, useDownloaded ? downloaded(key) : "", builtInPath, w, h);
    if (!p) return p;
    p->setX(x);
    p->setY(y);
    return p;
}

engine::TextPtr SecondChanceOverlay::placeCaption(engine::Group& parent, const std::string& text,
                                                  const CaptionStyle& style, float x, float y) {
    return addCaption(app_.engine(), parent, text, style, x, y);
}

engine::ButtonPtr SecondChanceOverlay::placeButton(engine::Group& parent, const std::string& id, bool useDownloaded,
                                                   const std::string& key, const std::string& pressedKey,
                                                   const std::string& builtInNormal, const std::string& builtInPressed,
                                                   float w, float h, float x, float y,
                                                   std::function<void()> onRelease) {
    engine::Engine& e = app_.engine();
    // A campaign's pair only when both pictures can be shown, so a button never mixes looks.
    const Picture normal = resolvePicture(e, useDownloaded ? downloaded(key) : "", builtInNormal);
    const Picture over = resolvePicture(e, useDownloaded ? downloaded(pressedKey) : "", builtInPressed);
    // The base tells where a picture was found. If the normal one is a download and the pressed
    // one fell back to the app's resources, the bases differ and both names return to the built-in
    // pair.
    const bool pair = normal.base == over.base;
    engine::ButtonOptions b;
    b.id = id;
    b.defaultFile = pair ? normal.name : builtInNormal;
    b.overFile = pair ? over.name : builtInPressed;
    b.base = pair ? normal.base : engine::ImageBase::resource;
    b.width = w;
    b.height = h;
    b.fillDefault = ui_color::veil; // drawn when the pictures are missing
    // The callback is moved into the button, which drops the engine's arguments; an empty one
    // gives a button that does nothing.
    b.onRelease = [fn = std::move(onRelease)](engine::Button&, const engine::TouchEvent&) {
        if (fn) fn();
    };
    return engine::addButton(e, &parent, b, x, y);
}

void SecondChanceOverlay::buildCard() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), mid = e.viewHeight() / 2;
    placePicture(*cardGroup_, sponsored(), kCardKey, cardFolder() + "paused_base@2x.png", kCardW, kCardH, W / 2, mid)
        ->setName("second_chance_card");

    const CampaignRecord* r = record();
    // A campaign's own title is used in the brand look, and the standard one stands in when the
    // record has none. The colour below follows sponsored() instead, so a standard title can still
    // wear the campaign's paint.
    const std::string title = brandLook() && r ? r->game_texts.gameOverText.value_or(kLostTitle) : kLostTitle;
    // The text wraps at 296 - 60 = 236 units, which leaves 30 free on either side of the card.
    if (auto t = placeCaption(*cardGroup_, title, CaptionStyle{font::black, 24, kTitleBlue, kCardW - 60}, W / 2,
                              mid + kRowTitle)) {
        t->setName("second_chance_title");
        if (sponsored())
            if (auto paint = getGradientColor(app_.files(), app_.state(), skin::UIThirdColor)) t->setFill(*paint);
    }
    if (sponsored()) buildShareCounters(mid);
    buildOfferRow(mid + kRowOffers);
}

// Drawn on the view, not in the card group. On a screen 320 wide the label is centred at 115.2,
// the counter picture at 236.8 and the figure 10 further right, clear of the picture's middle.
void SecondChanceOverlay::buildLivesLine(float y) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth();
    placeCaption(view(), kLivesLabel, CaptionStyle{font::black, 15, kWhite}, W * kLivesLabelX, y);
    placePicture(view(), false, "", cardFolder() + "live_counter@2x.png", kCounterW, kCounterH, W * kCounterX, y);
    if (auto t = placeCaption(view(), "x" + std::to_string(livesFigure_), CaptionStyle{font::black, 17, kWhite},
                              W * kCounterX + 10, y))
        t->setName("lives_figure");
}

void SecondChanceOverlay::buildShareCounters(float mid) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth();
    SharedState& s = app_.state();
    // Kept as a member because the cooldown listener below rewrites this text.
    shareTitle_ = placeCaption(*cardGroup_, shareCountersTitle(s.shareTime), CaptionStyle{font::black, 14, kWhite},
                               W / 2, mid + kRowShareTitle);
    if (shareTitle_) shareTitle_->setName("share_counters_title");
    // While the overlay is up each per-share tick writes the seconds left.
    listenToShareCooldown(app_, showing(), [this](int secondsLeft) {
        if (shareTitle_) shareTitle_->setText(shareCooldownLabel(secondsLeft));
    });
    const std::vector<ShareBadge> badges = shareBadges(s, cardFolder());
    // Indexed by the number of badges, so shareBadges() must give at most three. The fractions are
    // of the screen's width: two badges on 320 units stand at 112 and 208.
    static const std::vector<std::vector<float>> slots = {{}, {0.5f}, {0.35f, 0.65f}, {0.22f, 0.5f, 0.78f}};
    const auto& xs = slots[badges.size()];
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const float x = W * xs[i];
        const ShareBadge& b = badges[i];
        // Picture and count sit 16 to either side of the slot: for x = 112 they are centred at 96
        // and 128, with the caption under both at 112.
        placePicture(*cardGroup_, false, "", b.picture, kBadgeSide, kBadgeSide, x - 16, mid + kRowBadges);
        if (auto t =
                placeCaption(*cardGroup_, b.count, CaptionStyle{font::black, 16, kWhite}, x + 16, mid + kRowBadges))
            t->setName("share_badge_" + b.caption);
        placeCaption(*cardGroup_, b.caption, CaptionStyle{font::regular, 10, kWhite}, x, mid + kRowBadgeCaptions);
    }
}

void SecondChanceOverlay::buildOfferRow(float y) {
    const float W = app_.engine().viewWidth(), mid = app_.engine().viewHeight() / 2;
    const CampaignRecord* r = record();
    for (const PlacedOffer& p : row_) {
        const float x = W * p.x;
        engine::ButtonPtr b = addOfferButton(p.offer, x, y);
        // Stored by offer so that ad events can later find the video button.
        offerButtons_[p.offer] = b;
        const OfferMarker m = offerMarker(p.offer, app_.state());
        placePicture(*cardGroup_, false, "", cardFolder() + m.picture, kMarkerW, kMarkerH, x, mid + kRowMarkers);
        std::string caption;
        // Share and code take the campaign's wording and stay blank when it gives none. The
        // standard share caption is for play without a campaign.
        switch (p.offer) {
        case Offer::share: caption = r ? r->game_texts.preShareText.value_or("") : kShareCaption; break;
        case Offer::video: caption = kVideoCaption; break;
        case Offer::buy: caption = kBuyCaption; break;
        case Offer::code: caption = r ? r->game_texts.codeButtonText.value_or("") : ""; break;
        }
        placeCaption(*cardGroup_, caption, CaptionStyle{font::bold, 10, kWhite, kCaptionWrap}, x, mid + kRowCaptions);
        // Comes after the button is placed, since the cross copies its position and has to lie
        // over it.
        if (m.usedUp) crossOut(p.offer, b);
    }
}

// Share and code can wear the campaign's pictures; video and buy use the built-in ones. A button
// is returned ready to press, except for the video on Android.
engine::ButtonPtr SecondChanceOverlay::addOfferButton(Offer offer, float x, float y) {
    const std::string f = cardFolder();
    const bool campaign = sponsored();
    auto press = [this, offer] { pressOffer(offer); };
    engine::ButtonPtr b;
    switch (offer) {
    case Offer::share:
        b = placeButton(*cardGroup_, "btn_share_normal", campaign, kShareKey, kShareKeyPressed,
                        f + "btn_share_normal@2x.png", f + "btn_share_pressed@2x.png", kOfferSide, kOfferSide, x, y,
                        press);
        break;
    case Offer::video:
        b = placeButton(*cardGroup_, "btn_ad_normal", false, "", "", f + "btn_ad_normal@2x.png",
                        f + "btn_ad_pressed@2x.png", kOfferSide, kOfferSide, x, y, press);
        // On Android the ad must be cached first; elsewhere the press asks for one.
        if (isAndroid(app_.platformName())) {
            // enableVideo(true) undoes both settings, either from setUpVideo() at a later showing
            // or when an ad reports itself cached.
            b->setAlpha(0.5f);
            b->setEnabled(false);
        }
        break;
    case Offer::buy:
        b = placeButton(*cardGroup_, "btn_buy_normal", false, "", "", f + "btn_buy_normal@2x.png",
                        f + "btn_buy_pressed@2x.png", kOfferSide, kOfferSide, x, y, press);
        break;
    case Offer::code:
        b = placeButton(*cardGroup_, "btn_code_normal", campaign, kCodeKey, kCodeKeyPressed,
                        f + "btn_code_normal@2x.png", f + "btn_code_pressed@2x.png", kOfferSide, kOfferSide, x, y,
                        press);
        break;
    }
    return b;
}

// Marks an offer as used up in two ways: the button is greyed and disabled, and a cross of the
// same size is laid over it. If the cross cannot be drawn the button still stays disabled.
void SecondChanceOverlay::crossOut(Offer offer, const engine::ButtonPtr& b) {
    b->setFillTint({0.5f, 0.5f, 0.5f, 1});
    b->setEnabled(false);
    auto cross =
        placePicture(*cardGroup_, false, "", cardFolder() + "x@2x.png", kOfferSide, kOfferSide, b->x(), b->y());
    if (!cross) return;
    static const std::map<Offer, const char*> names = {
        {Offer::share, "x_share"}, {Offer::video, "x_video"}, {Offer::buy, "x_buy"}, {Offer::code, "x_code"}};
    cross->setName(names.at(offer));
    // It takes the touches of the button it covers and does nothing with them.
    cross->addTouchListener([](const engine::TouchEvent&) { return true; }, showing());
}

void SecondChanceOverlay::pressOffer(Offer offer) {
    // A tap that lands while another scene is above or this one is closing opens nothing.
    if (!isUp()) return;
    switch (offer) {
    case Offer::share: share_->open(); break;
    case Offer::video: pressVideo(); break;
    case Offer::buy: buy_->open(); break;
    case Offer::code:
        if (code_) code_->open();
        break;
    }
}

void SecondChanceOverlay::buildEndButtons() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), mid = e.viewHeight() / 2;
    // Wording and pictures follow different conditions: the labels change only in the brand look,
    // while the button pictures change for any sponsored round.
    const CampaignRecord* r = brandLook() ? record() : nullptr;
    const std::string f = cardFolder();
    auto add = [&](const std::string& id, float y, EndButton which) {
        return placeButton(view(), id, sponsored(), kEndKey, kEndKeyPressed, f + "outline_button_normal@2x.png",
                           f + "outline_button_pressed@2x.png", kEndW, kEndH, W / 2, y,
                           [this, which] { pressEnd(which); });
    };
    playAgain_ = add("play_again", mid + kRowPlayAgain, EndButton::playAgain);
    giveUp_ = add("give_up", mid + kRowGiveUp, EndButton::giveUp);
    const std::string again = r ? r->game_texts.playAgainText.value_or(kPlayAgain) : kPlayAgain;
    const std::string giveUp = r ? r->game_texts.giveUpText.value_or(kGiveUp) : kGiveUp;
    const std::string save = r ? r->game_texts.saveScoreText.value_or(kSaveScore) : kSaveScore;
    // The labels are the buttons' own children, so they go with them and `tap` finds them.
    placeCaption(*playAgain_, again, CaptionStyle{font::black, 17, kWhite}, 0, 0);
    // Two lines share this button, so they are set 7 above and 11 below its centre, where the
    // other button has a single centred label.
    placeCaption(*giveUp_, giveUp, CaptionStyle{font::black, 16, kWhite}, 0, -7);
    placeCaption(*giveUp_, save, CaptionStyle{font::bold, 9, kWhite}, 0, 11);
}

// Both switch together, so that while one button's probe or send runs the other cannot start a
// second.
void SecondChanceOverlay::enableEndButtons(bool on) {
    for (const auto& b : {playAgain_, giveUp_})
        if (b) b->setEnabled(on);
}

// ---- Slides and grants ----

void SecondChanceOverlay::slideCardGroup(float x) {
    engine::TransitionParams p;
    p.time = kSlideMs;
    p.x = x;
    // A slide still running is cancelled first; otherwise a quick open and back would leave two
    // transitions pulling x towards different targets.
    app_.engine().transitions().cancelAll(cardGroup_.get());
    app_.engine().transitions().to(cardGroup_, p, showing());
}

// The target is absolute, not a step: (0, 0) shows the card, and the code panel asks for (0, view
// height). Calling it twice with the same target therefore moves no further.
void SecondChanceOverlay::slideView(float x, float y) {
    engine::TransitionParams p;
    p.time = kSlideMs;
    p.x = x;
    p.y = y;
    auto v = view().shared_from_this();
    app_.engine().transitions().cancelAll(v.get());
    app_.engine().transitions().to(v, p, showing());
}

// While busy_ is set the code panel refuses to slide and probed() turns an end button's send away.
// endShare() has to follow, or both stay refused until the hide.
void SecondChanceOverlay::beginShare() {
    busy_ = true;
    if (BusyVeil* v = busyVeil()) v->show();
}

void SecondChanceOverlay::endShare() {
    busy_ = false;
    if (BusyVeil* v = busyVeil()) v->hide();
}

// The single way an offer here continues the round. It returns false, leaving the outcome
// untouched, when the overlay is not up or the score send has begun; `what` serves the log line
// alone.
bool SecondChanceOverlay::grantClose(const char* what) {
    if (!isUp()) return false;
    if (sendUnderWay()) {
        // The score is on its way: its reply ends the card, not this continue.
        engine::logLine(id() + ": " + what + " refused, the score send has started");
        return false;
    }
    // Recorded before the close, because the hide acts on whatever outcome it finds.
    setCloseOutcome(outcome::returnGame);
    closeSelf("fade", overlay_fade::close);
    return true;
}

// Runs for every way of closing, before the outcome is acted on, so `resume` is already true when
// the round is continued, restarted or left.
void SecondChanceOverlay::onHideWill() {
    busy_ = false;
    app_.state().resume = true;
    if (share_) share_->stop();
}

// ---- The rewarded video offer ----

bool SecondChanceOverlay::videoShown() const { return offers(row_, Offer::video); }

void SecondChanceOverlay::setUpVideo() {
    if (!videoShown()) return;
    VideoAdRouter& ads = app_.videoAds();
    // Attached before setUpOnce(), so that events raised by the set-up find a listener. The
    // returned handle is what pressVideo() passes to show().
    videoOffer_ = ads.attach(showing(), [this](const engine::AdEvent& ev) { onAdEvent(ev); });
    // Set up once per run; at later showings the button is usable at once, also on Android.
    if (!ads.setUpOnce() && !app_.state().adsCount) enableVideo(true);
}

void SecondChanceOverlay::enableVideo(bool on) {
    // The row may have no video offer, and then there is nothing to switch.
    const auto it = offerButtons_.find(Offer::video);
    if (it == offerButtons_.end() || !it->second) return;
    it->second->setEnabled(on);
    it->second->setAlpha(on ? 1.0f : 0.5f);
}

void SecondChanceOverlay::pressVideo() {
    VideoAdRouter& ads = app_.videoAds();
    if (ads.isAdAvailable()) {
        ads.show(videoOffer_);
        app_.mixpanel().gameEvents("Ads Show");
        return;
    }
    // No ad yet: the service is asked again and the player may press later.
    ads.setUp();
}

// Follows one ad from cached to watched. A start error changes nothing, so the button stays usable
// and the music plays on. A real start disables the button and stops the music, and adView brings
// the music back whether or not the view was completed.
void SecondChanceOverlay::onAdEvent(const engine::AdEvent& ev) {
    SharedState& s = app_.state();
    if (ev.type == "adStart") {
        if (ev.isError) return;
        enableVideo(false);
        app_.sounds().stopBackgroundMusic();
    } else if (ev.type == "cachedAdAvailable") {
        // Once a video has been rewarded, a newly cached ad no longer reopens the offer.
        if (!s.adsCount) enableVideo(true);
    } else if (ev.type == "adView") {
        // Repeats grantClose()'s own conditions so that adsCount is not spent on a continue that
        // would be refused.
        if (ev.isCompletedView && isUp() && !sendUnderWay()) {
            app_.mixpanel().gameEvents("Ads View");
            s.adsCount = true;
            grantClose("the watched video");
        }
        restartGameMusic();
    }
}

// An unset game gives "munchora" from gameId(), so it ends in the last branch with the general
// music.
void SecondChanceOverlay::restartGameMusic() {
    Sounds& sounds = app_.sounds();
    const std::string game = gameId();
    if (game == "blipdash")
        sounds.playBackgroundMusicBlipdash();
    else if (game == "orbizoom")
        sounds.playBackgroundMusicOrbizoom();
    else
        sounds.playBackgroundMusic();
}

// ---- End buttons ----

void SecondChanceOverlay::pressEnd(EndButton which) {
    // First step of an end button: this guard, then probe(), probed() and the send. A second press
    // is ignored from here until the send fails or the overlay closes.
    if (!isUp() || probing_ || sendUnderWay()) return;
    enableEndButtons(false);
    probe(which);
}

void SecondChanceOverlay::probe(EndButton which) {
    // Stays true through the alert and each retry, and falls only when a probe finds a connection.
    probing_ = true;
    probeConnection(app_.http(), app_.KEY().URL_CHECK, showing(),
                    [this, which](bool online) { probed(which, online); });
}

void SecondChanceOverlay::probed(EndButton which, bool online) {
    if (!online) {
        app_.mixpanel().trackEvent(kProbeFailedEvent);
        // However the alert goes, the same button probes again; the end buttons stay inactive.
        nativeUi().showAlert(
            kProbeTitle, kProbeText, {kProbeRetry}, [this, which](const engine::AlertEvent&) { probe(which); },
            showing());
        return;
    }
    probing_ = false;
    if (busy_) {
        // A share is running: this send is refused, and the buttons come back for later.
        enableEndButtons(true);
        return;
    }
    SharedState& s = app_.state();
    // Set for the length of the send, so the code panel cannot slide while the score is on its
    // way.
    busy_ = true;
    // Put back should the send fail, so this game's offers stay as they were.
    const std::optional<bool> codeCountBefore = s.codeCount;
    // Copies, because the two lines below clear the shared flags before the outcome of the send is
    // known.
    const bool shareCountBefore = s.shareCount;
    s.codeCount = false;
    s.shareCount = false;
    FinishSend spec;
    spec.button = which;
    spec.counter = which == EndButton::playAgain ? kPlayAgainCounter : kGiveUpCounter;
    spec.toastMs = which == EndButton::playAgain ? kPlayAgainToastMs : kGiveUpToastMs;
    // Set for both buttons, though it matters to give up alone, which goes on to the campaign
    // loader.
    spec.reloadsCampaignLoader = true;
    // The callback runs on failure only: it puts the two flags back, ends the busy state and frees
    // the buttons for another try. After a success the frame closes or removes the overlay, so
    // nothing is restored and the flags stay cleared for the next game.
    finishGameSend(std::move(spec), [this, codeCountBefore, shareCountBefore] {
        SharedState& st = app_.state();
        st.codeCount = codeCountBefore;
        st.shareCount = shareCountBefore;
        busy_ = false;
        enableEndButtons(true);
    });
}

} // namespace plinkora
