// The use-a-life prompt.
#include "app/overlays/use_a_life_prompt.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/round/overlay_stand_ins.hpp"
#include "app/games/round/round_rules.hpp"

namespace plinkora {

namespace {
constexpr const char* kLivesLabelTime = "TIEMPO RESTANTE";  // munchora and orbizoom
constexpr const char* kLivesLabelLives = "VIDAS RESTANTES"; // blipdash
constexpr const char* kUseALife = "Usa una vida y aumenta tu puntuación";

// Pictures, in the game's folder; the logo is the campaign's in the brand look.
constexpr const char* kFolder = "/overlay/3_game_over_count/";
const std::string kPanel = std::string(kFolder) + "paused_base@2x.png";
const std::string kLivesCounter = std::string(kFolder) + "live_counter@2x.png";
const std::string kLogo = std::string(kFolder) + "logo.png";
const std::string kCountdownSheet = std::string(kFolder) + "counter_sprite@2x.png";
const std::string kLifeBig = std::string(kFolder) + "live_big@2x.png";
const std::string kButtonNormal = std::string(kFolder) + "btn_end_normal@2x.png";
const std::string kButtonPressed = std::string(kFolder) + "btn_end_pressed@2x.png";
constexpr const char* kLogoKey = "UIMainMenuSceneLogo_";

// Countdown: 60 frames of 110 x 110 side by side, once over 3000 ms, shown at 0.6.
constexpr int kCountdownFrames = 60;
constexpr float kCountdownFrame = 110, kCountdownScale = 0.6f;
constexpr int kCountdownMs = 3000;

constexpr std::int64_t kCloseMs = 500;

// Layout: the panel (280 x 330 units) centred; rows by their offset from the screen's middle.
constexpr float kPanelW = 280, kPanelH = 330;
constexpr float kRowLives = -122, kRowLogo = -52, kRowText = 12, kRowLife = 58, kRowButton = 120;
constexpr float kLabelX = 0.36f, kCounterX = 0.79f; // of W
constexpr float kCounterW = 76, kCounterH = 34;
constexpr float kLogoW = 150, kLogoH = 44, kLogoX = 0.38f, kSpriteX = 0.76f;
constexpr float kLifeW = 64, kLifeH = 58;
constexpr float kButtonW = 230, kButtonH = 58;
} // namespace

int promptLivesFigure(const SharedState& s) {
    // The prompt's own variant of the home's lives counter choice.
    if (!s.isIAP && s.isDoors && s.isCodes) return s.livesCampaign;
    return s.lives;
}

void UseALifePrompt::create(const engine::SceneEvent&) {
    SharedState& s = app_.state();
    // A sponsored campaign, pictures or not: its offers decide the figure and TAKE_LIFE's isIAPActive.
    if (sponsored())
        if (const CampaignRecord* r = currentRecord()) {
            s.isIAP = r->isPurchaseButton.value_or(false);
            s.isDoors = r->isDoorsButton.value_or(false);
            s.isCodes = r->isCodeButton.value_or(false);
        }
    livesFigure_ = promptLivesFigure(s);
}

void UseALifePrompt::onShowWill() {
    pressed_ = false;
    livesFigure_ = promptLivesFigure(app_.state());
}

void UseALifePrompt::buildView() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight(), mid = H / 2;
    const bool blipdash = gameId() == "blipdash";

    fullScreenRect({0, 0, 0, 1}, 0.75f)->setName("prompt_veil");
    picture(false, "", kPanel, kPanelW, kPanelH, W / 2, mid);

    caption(blipdash ? kLivesLabelLives : kLivesLabelTime, CaptionStyle{font::black, 16, {1, 1, 1, 1}}, W * kLabelX,
            mid + kRowLives);
    picture(false, "", kLivesCounter, kCounterW, kCounterH, W * kCounterX, mid + kRowLives);
    const engine::Color figureColour = gameId() == "munchora" ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 1};
    if (auto t = caption("x" + std::to_string(livesFigure_), CaptionStyle{font::black, 18, figureColour},
                         W * kCounterX + 10, mid + kRowLives))
        t->setName("lives_figure");

    picture(brandLook(), kLogoKey, kLogo, kLogoW, kLogoH, W * kLogoX, mid + kRowLogo);
    buildCountdown(W * kSpriteX, mid + kRowLogo);

    caption(kUseALife, CaptionStyle{font::bold, 16, {1, 1, 1, 1}, kPanelW - 40}, W / 2, mid + kRowText);
    picture(false, "", kLifeBig, kLifeW, kLifeH, W / 2, mid + kRowLife);

    engine::ButtonOptions b;
    b.id = "btn_end_normal";
    b.defaultFile = builtIn(kButtonNormal);
    b.overFile = builtIn(kButtonPressed);
    b.width = kButtonW;
    b.height = kButtonH;
    b.label = kKeepPlaying;
    b.font = font::black;
    b.fontSize = 19;
    b.labelColorDefault = b.labelColorOver = {1, 1, 1, 1};
    b.labelYOffset = -2;
    b.fillDefault = {0.22f, 0.71f, 0.29f, 1}; // drawn when the pictures are missing
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) { press(); };
    button_ = engine::addButton(e, &view(), b, W / 2, mid + kRowButton);

    addBusyVeil();
}

void UseALifePrompt::buildCountdown(float x, float y) {
    engine::Engine& e = app_.engine();
    engine::SheetLayout layout;
    layout.frameW = layout.frameH = kCountdownFrame;
    layout.numFrames = kCountdownFrames;
    layout.sheetW = kCountdownFrame * kCountdownFrames; // its frames are in its own pixels
    layout.sheetH = kCountdownFrame;
    auto sheet = e.loadImageSheet(builtIn(kCountdownSheet), layout);
    if (!sheet) {
        // No picture to play: the countdown still runs its time.
        e.timers().schedule(
            kCountdownMs, [this] { countdownEnd(); }, showing());
        return;
    }
    engine::SpriteSequence run;
    run.name = "normalRun";
    run.start = 1;
    run.count = kCountdownFrames;
    run.time = kCountdownMs;
    run.loopCount = 1;
    countdown_ = e.addSprite(&view(), sheet, {run});
    countdown_->setName("counter_sprite");
    countdown_->setPosition(x, y);
    countdown_->setXScale(kCountdownScale);
    countdown_->setYScale(kCountdownScale);
    countdown_->setSequence("normalRun");
    countdown_->addSpriteListener(
        [this](const engine::SpriteEvent& ev) {
            if (ev.phase == "ended") countdownEnd();
        },
        showing());
    countdown_->play();
}

void UseALifePrompt::press() {
    if (pressed_ || !isUp()) return;
    SharedState& s = app_.state();
    if (BusyVeil* v = busyVeil()) v->show();
    if (countdown_) countdown_->pause();
    // Kept to put back should the life not be taken.
    buyNumBefore_ = s.buyNum;
    buyCountBefore_ = s.buyCount;
    advanceContinueCounter(s.buyNum, s.buyCount);
    pressed_ = true;
    ApiClient& api = app_.api();
    const std::uint64_t serial = api.requestPOST(api::TAKE_LIFE);
    app_.mixpanel().gameEvents("Post Life Use");
    auto taken = [&api, serial] { return api.isTakeLife && api.settled(api::TAKE_LIFE, serial); };
    auto lost = [&api, serial] { return api.isTakeLifeFailed && api.failed(api::TAKE_LIFE, serial); };
    waitFor([taken, lost] { return taken() || lost(); }, [this, taken] { taken() ? lifeTaken() : lifeNotTaken(); });
}

void UseALifePrompt::lifeTaken() {
    app_.mixpanel().gameEvents("Pre Life Use");
    app_.api().isTakeLife = false;
    setCloseOutcome(outcome::returnGame);
    closeSelf("fade", kCloseMs);
}

void UseALifePrompt::lifeNotTaken() {
    // The life was not spent: this press used no continue, and the second chance comes as
    // it would have at the countdown's end.
    SharedState& s = app_.state();
    app_.api().isTakeLifeFailed = false;
    s.buyNum = buyNumBefore_;
    s.buyCount = buyCountBefore_;
    if (BusyVeil* v = busyVeil()) v->hide();
    handOverToSecondChance();
}

void UseALifePrompt::countdownEnd() {
    if (pressed_) return; // a press paused it: the reply decides
    handOverToSecondChance();
}

void UseALifePrompt::handOverToSecondChance() {
    if (!isUp()) return;
    setCloseOutcome("");
    // Whatever `buyCount` holds: the prompt must give way, and the second chance offers the rest.
    openEndOfRoundOverlayWith(app_, scene_id::secondChance, {{"isConnected", true}}, overlay_fade::open);
}

void UseALifePrompt::onHideWill() { pressed_ = false; }

} // namespace plinkora
