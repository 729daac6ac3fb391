// The campaign home.
#include "app/screens/campaign/home_campaign_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/score_text.hpp"
#include "app/core/share_cooldown.hpp"
#include "app/core/skin_game.hpp"
#include "app/games/round/round_params.hpp"
#include "app/screens/campaign/countdown.hpp"
#include "app/screens/campaign/profile_strip.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/picture_button.hpp"
#include "app/ui/picture_resolver.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/log.hpp"
#include "engine/widgets/system_ui.hpp"

namespace plinkora {
namespace {

// Texts.
constexpr const char* kPosition = "Posición";
constexpr const char* kBestScore = "Mejor puntuación";
constexpr const char* kGetTime = "Obtén tiempo";
constexpr const char* kEndsIn = "EL RETO TERMINA EN:";
constexpr const char* kFootnote = "*HORA DE LA CIUDAD DE MÉXICO.";
constexpr const char* kExitTitle = "Plinkora";
constexpr const char* kExitText = "Ya te vas? O.o ";
constexpr const char* kExitStay = "Bueno , una partida más";
constexpr const char* kExitLeave = "Si";

// Pictures of the game folder, and the few shared ones.
constexpr const char* kNoProfilePicture = "Icon-xhdpi.png";
constexpr const char* kDivider = "images/plinkora/scene/2_home/line.png";
// The home's own pictures in its game's folder, beside the three picture buttons'.
constexpr const char* kFolderPictures[] = {
    "btn_profile_normal@2x.png",  "btn_profile_pressed@2x.png",  "live_bg.png",
    "live_icon@2x.png",           "btn_buylives_normal@2x.png",  "btn_buylives_pressed@2x.png",
    "btn_regresar_normal@2x.png", "btn_regresar_pressed@2x.png", "plinkora@2x.png"};
// A picture button's campaign keys and built-in pair.
struct ButtonPictures {
    // The first two are key beginnings that campaignPicture completes for the current campaign.
    // The built-in two are file names inside the game's folder.
    const char* own;
    const char* ownPressed;
    const char* builtIn;
    const char* builtInPressed;
    float w, h;
};
constexpr ButtonPictures kPlayButton{
    "UIPlayButton_", "UIPlayButtonPressed_", "training_normal@2x.png", "training_highlighted@2x.png", 220, 70};
constexpr ButtonPictures kPrizesButton{"UIPrizeListButton_",
                                       "UIPrizeListButtonPressed_",
                                       "btn_prizelist_normal@2x.png",
                                       "btn_prizelist_pressed@2x.png",
                                       150,
                                       48};
constexpr ButtonPictures kScoresButton{"UILeaderboardButton_",
                                       "UILeaderboardButtonPressed_",
                                       "btn_leaderboards_normal@2x.png",
                                       "btn_leaderboards_pressed@2x.png",
                                       150,
                                       48};

// A fade "with the scene manager's default time".
constexpr std::int64_t kDefaultFadeMs = 500;

// Layout, as fractions of the content height unless they are content units.
constexpr float kStripGap = 10; // under the top bar
constexpr float kStripW = 300, kStripH = 96;
constexpr float kPictureCx = 50, kPictureSize = 64; // within the strip
constexpr float kLivesY = 0.37f;
// Without the end countdown the buttons stand lower, so the screen does not end in a gap.
constexpr float kPlayY = 0.54f, kSideButtonsY = 0.675f;
constexpr float kPlayYAlone = 0.6f, kSideButtonsYAlone = 0.75f;
constexpr float kEndsInY = 0.78f, kCountdownY = 0.822f, kFootnoteY = 0.858f;

engine::SceneOptions fade(std::int64_t ms = kDefaultFadeMs, std::optional<int> scene = {}) {
    return changeWith("fade", ms, scene);
}

} // namespace

// An absent index is treated as 0. The null result is a normal answer that play() has to test
// before it leaves the scene.
const char* HomeCampaignScene::roundOf(std::optional<int> indexGame) {
    switch (indexGame.value_or(0)) {
    case kSkinMunchora: return scene_id::munchoraRound;
    case kSkinBlipdash: return scene_id::blipdashRound;
    case kSkinOrbizoom: return scene_id::orbizoomRound;
    default: return nullptr;
    }
}

// Settles which lives figure this home shows before anything is drawn. The offer flags go into the
// shared state and also decide choice_, which in turn decides how the count is read here and
// refreshed in update.
void HomeCampaignScene::create(const engine::SceneEvent&) {
    SharedState& s = app_.state();
    app_.mixpanel().init();
    app_.mixpanel().trackEvent("Home Game");
    const OfferFlags flags = campaignOfferFlags(isBrandLook(s), currentRecord(s));
    s.isIAP = flags.isIAP;
    s.isDoors = flags.isDoors;
    s.isCodes = flags.isCodes;
    choice_ = livesCounterChoice(flags);
    // The count read now holds every grant whose reply has come.
    count_ = livesCount(s, choice_);
    // update adds this tally to count_, so grants already in the count must be cleared from it. A
    // count of 5 that includes 2 grants would otherwise become 7 at the next update.
    app_.api().actual_lifes = 0;
}

// Builds the whole screen at each show, in an order the steps depend on: brand_ is read before
// buildView uses it, the back button needs the height createMenu returns, and the gift doors open
// last, over a finished home.
void HomeCampaignScene::show(const engine::SceneEvent& ev) {
    // The other phase is ignored, otherwise the view would be built and the leaderboard request
    // sent a second time.
    if (ev.phase != engine::ScenePhase::will) return;
    // Reported with the cooldown as it stands before this show's start.
    app_.api().requestPOST(api::ADD_LEADERBOARD);
    app_.shareCooldown().startCampaign();
    brand_ = isBrandLook(app_.state());
    buildView();
    const TopBar bar = createMenu(app_, *this);
    addBackButton(bar.height);
    listenForBack();
    openGiftDoorsIfDue();
}

// The work is split by phase. The back key is given up as soon as the home starts to leave, so a
// press during the fade no longer opens the exit question. The scene is unloaded in the later
// phase, when its view is no longer needed for the fade.
void HomeCampaignScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::will) {
        app_.engine().removePlatformListener(keyListener_);
        return;
    }
    manager().unloadScene(id());
}

// Refreshes the lives after an overlay closes, without reading the passed value. Campaign lives
// are taken again from the shared state, which holds the full figure. Other lives grow by the
// grants tallied since the last reading: 3 shown and 2 granted give 5.
void HomeCampaignScene::update(const nlohmann::json&) {
    SharedState& s = app_.state();
    ApiClient& api = app_.api();
    if (choice_.countsCampaignLives)
        count_ = s.livesCampaign;
    else
        count_ += api.actual_lifes;
    // Cleared in both cases, so that a second call without new grants adds nothing.
    api.actual_lifes = 0;
    showLives();
}

void HomeCampaignScene::showLives() {
    // The text is missing when the home has no lives line, yet update may still be called, so
    // count_ is kept without being drawn.
    if (livesText_) livesText_->setText("x" + std::to_string(count_));
}

namespace {
// The button without its press: the campaign's pair in the brand look, else the built-in one.
PictureButtonSpec pictureButton(const SharedState& s, bool brand, const ButtonPictures& p) {
    const std::string folder = gameFolder(s, "scene/2_home");
    PictureButtonSpec b;
    // Outside the brand look the downloaded names stay empty, which leaves the built-in pair as
    // the one choice.
    if (brand) {
        b.downloadedNormal = campaignPicture(s, p.own);
        b.downloadedPressed = campaignPicture(s, p.ownPressed);
    }
    // The built-in pair is set in the brand look too, so a button has something to show when the
    // campaign's pictures are not there.
    b.builtInNormal = folder + p.builtIn;
    b.builtInPressed = folder + p.builtInPressed;
    b.width = p.w;
    b.height = p.h;
    return b;
}
} // namespace

// Static because it runs before the home is built, so it reads the brand look from the state
// instead of brand_. A picture newly used by the build methods should be listed here too, or it
// will not be decoded ahead.
std::vector<engine::PictureRef> HomeCampaignScene::pictures(App& app) {
    const engine::Engine& e = app.engine();
    const SharedState& s = app.state();
    const std::string folder = gameFolder(s, "scene/2_home");
    const bool brand = isBrandLook(s);
    std::vector<engine::PictureRef> out{{kDivider}};
    for (const char* name : kFolderPictures)
        out.push_back({folder + name});
    // Uses the same pictureButton as buildButtons, so both work from the same names.
    for (const ButtonPictures* p : {&kPlayButton, &kPrizesButton, &kScoresButton})
        addLikelyPair(out, e, pictureButton(s, brand, *p));
    return out;
}

// Adds the parts from back to front, starting with the background. The lives line depends on
// choice_ from create, and the countdown appears in the brand look alone.
void HomeCampaignScene::buildView() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    addScreenBackground(app_, view(), brand_);
    buildProfileStrip(topBarHeight(H) + kStripGap);
    if (choice_.livesLine) buildLivesLine(H * kLivesY);
    buildButtons();
    if (brand_) buildEndCountdown();
    // Stands in the lower right corner: 110 wide and centred 62 from the edge, it leaves 7 units
    // free. As with the other pictures here, a null result just leaves it out.
    if (auto logo = e.addImage(&view(), gameFolder(s, "scene/2_home") + "plinkora@2x.png", 110, 36))
        logo->setPosition(W - 62, H - 24);
}

// Lays the player's strip out from its top edge. One button covers the whole strip and goes in
// first, so the picture, name, position and score are drawn over it.
void HomeCampaignScene::buildProfileStrip(float top) {
    engine::Engine& e = app_.engine();
    SharedState& s = app_.state();
    const std::string folder = gameFolder(s, "scene/2_home");
    // The strip is centred and its contents are placed from its left edge. In a view 320 wide,
    // left is (320 - 300) / 2 = 10; with top at 60, cy is 108.
    const float left = (e.viewWidth() - kStripW) / 2, cy = top + kStripH / 2;
    const std::string bold = s.tipografia.bold[s.indexGame.value_or(kSkinMunchora)];

    engine::ButtonOptions b;
    b.defaultFile = folder + "btn_profile_normal@2x.png";
    b.overFile = folder + "btn_profile_pressed@2x.png";
    b.width = kStripW;
    b.height = kStripH;
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        app_.mixpanel().trackEvent("Main Leaderboard");
        manager().changeScene(scene_id::leaderboard, fade());
    };
    engine::addButton(e, &view(), std::move(b), e.viewWidth() / 2, cy);

    const std::string emailPicture = "images/" + currentGameId(s) + "/objects/cookie1-1.png";
    ProfileLook look = readProfileLook(e, app_.files(), s.userData, emailPicture);
    // Without a profile the picture is replaced by the app's own icon, and the position and score
    // below become "-".
    if (!look.hasProfile) look.picture = {kNoProfilePicture, engine::ImageBase::resource};
    if (auto picture = e.addImage(&view(), look.picture.name, kPictureSize, kPictureSize, look.picture.base)) {
        picture->setPosition(left + kPictureCx, cy);
        // The mask's scale follows kPictureSize, here 64 / 92 or about 0.7, so the mask keeps
        // fitting if the picture's size is changed.
        if (look.facebook)
            e.setImageMask(*picture, folder + "profile_mask@4x.png", kPictureSize / 92, kPictureSize / 92);
        picture->setName("profile_picture");
    }
    CaptionStyle name{bold, 16};
    name.align = engine::TextAlign::left;
    if (auto t = addCaption(e, view(), look.name, name, 0, top + 24)) {
        // Anchored at its left end, the name starts at the same place whatever its length. The
        // picture ends at left + 82, which leaves a gap of 10.
        t->setAnchor(0, 0.5f);
        t->setX(left + 92);
        t->setName("player_name");
    }
    addCaption(e, view(), kPosition, CaptionStyle{bold, 11}, left + 145, top + 50);
    addCaption(e, view(), kBestScore, CaptionStyle{bold, 11}, left + 249, top + 30);

    const PositionLook pos = look.hasProfile ? positionLook(s.userData.pos) : PositionLook{0, "-"};
    // Indexed by the medal number, 1 to 3. The empty first entry keeps the numbers in step and is
    // not read, since a medal of 0 is tested out before.
    static constexpr const char* kMedals[] = {"", "medal_golden@2x.png", "medal_silver@2x.png", "medal_bronze@2x.png"};
    engine::DisplayPtr shown;
    if (pos.medal) shown = e.addImage(&view(), folder + kMedals[pos.medal], 24, 29);
    // If the medal's picture cannot be made, its number is written in the same place, so a second
    // place still shows "2".
    if (shown)
        shown->setPosition(left + 145, top + 74);
    else
        addCaption(e, view(), pos.medal ? std::to_string(pos.medal) : pos.text, CaptionStyle{font::black, 20},
                   left + 145, top + 74);
    const std::string score = look.hasProfile ? thousands(s.userData.score) : "-";
    if (auto t = addCaption(e, view(), score, CaptionStyle{font::black, 22}, left + 249, top + 60))
        t->setName("best_score");
}

// Draws the lives figure and, when choice_ offers it, the way to the shop. y is the line's middle,
// and the other heights are offsets from it.
void HomeCampaignScene::buildLivesLine(float y) {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const std::string folder = gameFolder(s, "scene/2_home");
    const float W = e.viewWidth();
    // The figure moves left to make room for the shop button. In a view 320 wide its plate then
    // spans 74 to 194 and the button 214 to 258.
    const float cx = choice_.shopButton ? W / 2 - 36 : W / 2;
    if (auto line = e.addImage(&view(), kDivider, W, 4)) line->setPosition(W / 2, y - 32);
    if (auto bg = e.addImage(&view(), folder + "live_bg.png", 120, 38)) bg->setPosition(cx + 10, y);
    if (auto icon = e.addImage(&view(), folder + "live_icon@2x.png", 36, 34)) icon->setPosition(cx - 42, y);
    // Created empty and filled by showLives, so the figure is written in one way both here and
    // after an update.
    livesText_ = addCaption(e, view(), "", CaptionStyle{font::black, 22}, cx + 14, y);
    if (livesText_) livesText_->setName("lives_figure");
    showLives();
    if (!choice_.shopButton) return;
    engine::ButtonOptions b;
    b.defaultFile = folder + "btn_buylives_normal@2x.png";
    b.overFile = folder + "btn_buylives_pressed@2x.png";
    b.width = b.height = 44;
    // The shop opens as an overlay, so the home stays beneath it and gets its update call when the
    // shop closes.
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        app_.mixpanel().trackEvent("Btn Main Lifes");
        engine::SceneOptions o = fade(350);
        o.isModal = true;
        manager().openOverlay(scene_id::lifeShop, std::move(o));
    };
    engine::addButton(e, &view(), std::move(b), W / 2 + 76, y - 4);
    addCaption(e, view(), kGetTime, CaptionStyle{font::bold, 11}, W / 2 + 76, y + 27);
}

// Places the three picture buttons. Each specification comes from pictureButton without a press,
// gets its own handler here and is then moved into the view.
void HomeCampaignScene::buildButtons() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const float playY = H * (brand_ ? kPlayY : kPlayYAlone), sideY = H * (brand_ ? kSideButtonsY : kSideButtonsYAlone);
    PictureButtonSpec play = pictureButton(s, brand_, kPlayButton);
    // The this-> is needed: the local specification is also called play and would hide the method.
    play.onRelease = [this](engine::Button&, const engine::TouchEvent&) { this->play(); };
    addPictureButton(e, &view(), std::move(play), W / 2, playY);

    PictureButtonSpec prizes = pictureButton(s, brand_, kPrizesButton);
    prizes.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        app_.mixpanel().trackEvent("Btn Main Prizes");
        leaveScene(*this, scene_id::prizes, fade());
    };
    // The side buttons are 150 wide and centred 78 either side of the middle, which leaves a gap
    // of 6 between them.
    addPictureButton(e, &view(), std::move(prizes), W / 2 - 78, sideY);

    PictureButtonSpec scores = pictureButton(s, brand_, kScoresButton);
    scores.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        app_.mixpanel().trackEvent("Btn Main Leaderboard");
        leaveScene(*this, scene_id::leaderboard, fade());
    };
    addPictureButton(e, &view(), std::move(scores), W / 2 + 78, sideY);
}

// Writes the time left once, when the view is built; nothing here makes it tick. The parts also go
// into the shared state, so calling this changes more than the screen.
void HomeCampaignScene::buildEndCountdown() {
    engine::Engine& e = app_.engine();
    SharedState& s = app_.state();
    const CampaignRecord* r = currentRecord(s);
    // The brand look alone does not promise a record. Without one, nothing is drawn and the shared
    // parts keep their former values.
    if (!r) return;
    const float W = e.viewWidth(), H = e.viewHeight();
    // With 93784 seconds left, the parts are 1 day (86400), 2 hours (7200), 3 minutes (180) and 4
    // seconds, shown as "01 DÍAS 02 HORAS Y 03 MIN.*". A missing end time counts as 0 and so gives
    // "00" throughout.
    const CountdownParts p = countdownParts(r->current_time.value_or(0), r->end_time.value_or(0));
    s.days = p.days;
    s.hours = p.hours;
    s.mins = p.mins;
    s.secs = static_cast<double>(p.secs);
    const engine::Paint accent = skinPaint(app_, skin::UIThirdColor, s.color[kSkinMunchora].first);
    addCaption(e, view(), kEndsIn, CaptionStyle{font::bold, 13}, W / 2, H * kEndsInY);
    // The closing asterisk refers to the footnote about the clock used, so the two texts belong
    // together.
    if (auto t = addCaption(e, view(), p.days + " DÍAS " + p.hours + " HORAS Y " + p.mins + " MIN.*",
                            CaptionStyle{font::black, 19}, W / 2, H * kCountdownY)) {
        t->setFill(accent);
        t->setName("end_countdown");
    }
    addCaption(e, view(), kFootnote, CaptionStyle{font::regular, 9}, W / 2, H * kFootnoteY);
}

// Takes the bar's height from createMenu to sit at its middle. At 44 wide and centred 30 from the
// right, the button keeps 8 units from the edge.
void HomeCampaignScene::addBackButton(float barHeight) {
    engine::Engine& e = app_.engine();
    const std::string folder = gameFolder(app_.state(), "scene/2_home");
    engine::ButtonOptions b;
    b.defaultFile = folder + "btn_regresar_normal@2x.png";
    b.overFile = folder + "btn_regresar_pressed@2x.png";
    b.width = b.height = 44;
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        app_.mixpanel().trackEvent("Go Home Campaigns");
        leaveScene(*this, scene_id::loading, fade());
    };
    engine::addButton(e, &view(), std::move(b), e.viewWidth() - 30, barHeight / 2);
}

// Makes the Android back key ask before the app is left. The listener's id is kept so that hide
// can remove it.
void HomeCampaignScene::listenForBack() {
    const bool android = isAndroid(app_.platformName());
    keyListener_ = app_.engine().addPlatformListener(
        [this, android](const engine::PlatformEvent& pe) {
            // False leaves the event to others; the true below claims it, so the key does not also
            // have its usual effect while the question is up.
            if (!android || !isBackRelease(pe)) return false;
            nativeUi().showAlert(
                kExitTitle, kExitText, {kExitStay, kExitLeave},
                [this](const engine::AlertEvent& a) {
                    // Buttons count from 1 in the order given, so 2 is kExitLeave. Swapping the
                    // two captions would swap their meaning. A cancelled alert keeps the app open.
                    if (!a.cancelled && a.index == 2) nativeUi().exitApp();
                },
                scope());
            return true;
        },
        scope());
}

// Opens the gift doors over the home when giftDoorsDue says so and the campaign has a gift record.
// Failing the second test is logged and the home goes on as usual.
void HomeCampaignScene::openGiftDoorsIfDue() {
    SharedState& s = app_.state();
    if (!giftDoorsDue(s)) return;
    const std::size_t at = static_cast<std::size_t>(s.positionTable.value_or(0));
    // The place counts from 1, and an absent one becomes 0, which fails the first test. The entry
    // itself is tested last, once the index is known to be in range, because a place in the list
    // may be empty.
    if (at < 1 || at > s.campaign.size() || !s.campaign[at - 1]) {
        engine::logLine("gift doors: the campaign has no gift record, not opened");
        return;
    }
    engine::SceneOptions o = fade(350);
    o.isModal = true;
    manager().openOverlay(scene_id::giftDoors, std::move(o));
}

// Reports the press and enters the round of the current game. The event goes out before the round
// is looked up, so a press is counted even when no game is current.
void HomeCampaignScene::play() {
    SharedState& s = app_.state();
    Mixpanel& m = app_.mixpanel();
    if (isSponsored(s)) {
        nlohmann::json props{{"game", s.actualGame.value_or("")}, {"campaignId", s.campaignID}};
        m.trackEvent("Play Campaign", props);
    } else {
        m.trackEvent("Play Game");
    }
    const char* round = roundOf(s.indexGame);
    // Leaving with a null scene name must not happen, so the press ends here and the home stays as
    // it is.
    if (!round) {
        engine::logLine("play: no game is current");
        return;
    }
    RoundParams params;
    params.isConnected = true;
    params.mode = true;
    engine::SceneOptions o = fade(500);
    // The round gets its settings through the scene options, so they have to be packed before the
    // options are moved into leaveScene.
    o.params = params.toScene();
    leaveScene(*this, round, std::move(o));
}

} // namespace plinkora
