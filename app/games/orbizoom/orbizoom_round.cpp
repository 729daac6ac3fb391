// The orbizoom round: its view, the way into play, lane control, the background scroll, the
// ship's death and the game over, the continue by re-entry and the way out.
#include "app/games/orbizoom/orbizoom_round.hpp"

#include "app/core/app.hpp"
#include "app/core/skin_game.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/json_util.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <string>

namespace plinkora::orbizoom {

namespace {

// Built-in pictures.
constexpr const char* kSceneFolder = "images/orbizoom/scene/3_game/";
// The same file as the strip's first built-in picture, fondo1.png, here stretched to a lane's
// width and the full height.
constexpr const char* kLaneZone = "images/orbizoom/scene/3_game/fondo1.png";
constexpr const char* kPanel = "images/orbizoom/scene/3_game/timer_game@2x.png";
constexpr const char* kShip = "images/orbizoom/objects/nave@2x.png";
constexpr const char* kBonuses[] = {"images/orbizoom/objects/milk.png", "images/orbizoom/objects/helado.png",
                                    "images/orbizoom/objects/queso.png"};
constexpr const char* kShield = "images/orbizoom/objects/shield.png";
constexpr const char* kAsteroids[] = {"images/orbizoom/objects/asteroid_1.png",
                                      "images/orbizoom/objects/asteroid_2.png"};
constexpr const char* kQuasmo = "images/orbizoom/objects/powerdown_1.png";
constexpr const char* kTijeras = "images/orbizoom/objects/powerdown_2.png";
constexpr const char* kSmoke = "images/orbizoom/anim_objects/humo.png";
constexpr const char* kStars = "images/orbizoom/anim_objects/estrellas.png";
constexpr const char* kFire = "images/orbizoom/anim_objects/fuego.png";

// A sponsored campaign's pictures: the key, then the campaign id.
constexpr const char* kShipKey = "obj1_";
// Paired by index with kBonuses, as kAsteroidKeys is with kAsteroids: makeField() walks both lists
// together, so a reordering or a new entry has to be made in both.
constexpr const char* kBonusKeys[] = {"obj2_", "obj3_", "obj4_"};
constexpr const char* kShieldKey = "obj5_";
constexpr const char* kAsteroidKeys[] = {"obj6_", "obj7_"};
constexpr const char* kQuasmoKey = "obj8_";
constexpr const char* kTijerasKey = "obj9_";
constexpr const char* kPanelKey = "UIBarraDeEstado_";
// One campaign sheet serves three effects: both hit bursts in makeField() and, when `isImage` is
// set, the ship's explosion. The built-in game has a separate sheet for each.
constexpr const char* kBurstKey = "EndSprite_";
// Unlike the other keys, the picture's number goes between this and the campaign id: picture 2 has
// "fondo_2_" and then the id.
constexpr const char* kBackgroundKey = "fondo_";

// The power notices of the built-in game.
constexpr const char* kQuasmoNotice = "ESQUIVALOS!!!";
constexpr const char* kTijerasNotice = "TIJERAZO!!!";
constexpr const char* kShieldNotice = "INVENCIBLE!!!";
constexpr const char* kNoticeFont = "Rubrik-Bold";

// Layout, as fractions of the content width (W) and height (H).
constexpr float kZoneW = 0.33f;                     // of W, each zone H high
// The height is also a fraction of the width, so the panel keeps its proportions on any screen:
// 208 by 48 when W is 320.
constexpr float kPanelW = 0.65f, kPanelH = 0.15f;   // both of W
constexpr float kPanelX = 0.658f, kPanelY = 0.06f;  // of W, of H
constexpr float kScoreX = 0.65f, kScoreY = 0.078f;  // of W, of H
constexpr float kLivesX = 0.405f, kLivesY = 0.065f; // of W, of H
constexpr float kHudSize = 18;
constexpr float kShipSide = 0.25f, kShipY = 0.92f; // of W, of H
constexpr float kCountdownSize = 110;
constexpr std::int64_t kCountdownStepMs = 1000;
// startCountdown() handles each step by its number, so changing this count means changing its
// switch and the opening "3" as well.
constexpr int kCountdownSteps = 3;
constexpr double kBuiltInContinueLives = 3;

// Game counters; their spellings are data.
constexpr const char* kMoveCounters[] = {"Move Player Left", "Move Player Center", "Move Player Rigth"};

// Null unless the game is branded and `positionTable` is a valid place counted from 1: with four
// campaigns, 4 gives the record at index 3, while 0 and 5 give null. The record is not copied; the
// pointer leads into the shared list and must not be kept past a change to that list.
const CampaignRecord* currentCampaign(const SharedState& s) {
    if (!s.isBrand.value_or(false) || !s.positionTable) return nullptr;
    const auto& list = s.json.campaign;
    if (*s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > list.size()) return nullptr;
    return &list[static_cast<std::size_t>(*s.positionTable - 1)];
}

// The skin's bold face for the game being played.
std::string skinBold(const SharedState& s) {
    // With no game index set, orbizoom's own is used; a skin without a bold face for it gives an
    // empty font name.
    if (const std::string* bold = s.tipografia.bold.at(s.indexGame.value_or(kSkinOrbizoom))) return *bold;
    return {};
}

} // namespace

OrbizoomRound::OrbizoomRound(App& app) : RoundScene(app, GameKind::orbizoom) {}

OrbizoomRound::~OrbizoomRound() = default;

void OrbizoomRound::count(const char* key) { app().mixpanel().gameEvents(key); }

void OrbizoomRound::onCreate() {
    // Nothing here falls: the mover places every object, the world only reports contacts.
    world_.setGravity(0, 0);
    world_.start();
    world_.hookInto(app().engine(), scope());
    // The tuning has to be read first, since the fresh state on the next line is made from it.
    tuning_ = orbizoomTuning(currentCampaign(app().state()));
    state_ = OrbizoomState::fresh(tuning_);
    engine::Audio& audio = app().audio();
    bonusSound_ = audio.loadSound(kBonusSound);
    badSound_ = audio.loadSound(kBadSound);
    crashSound_ = audio.loadSound(kCrashSound);
    powerUpSound_ = audio.loadSound(kPowerUpSound);
}

// The lane zones lie under the scrolling strip, which takes no touches, so a touch reaches
// the zone beneath it.
void OrbizoomRound::buildBackground() {
    buildLaneZones();
    buildBackgrounds();
    // Two strip pictures or more join edge to edge and always cover the screen; when they are
    // the app's own (opaque) pictures the zones beneath are never seen: they keep taking
    // touches without being drawn. A campaign's pictures may let them show through.
    const bool covered =
        backgrounds_.size() >= 2 && builtInStrip_ &&
        std::all_of(backgrounds_.begin(), backgrounds_.end(), [](const auto& b) { return b != nullptr; });
    if (!covered) return;
    // A zone whose picture failed to load is null and is skipped here, as everywhere else in the
    // round.
    for (const engine::ImagePtr& z : zones_)
        if (z) {
            z->setVisible(false);
            z->setHitTestable(true);
        }
}

// Each zone is centred on its lane. At 0.33 W wide the left one ends at 0.315 W and the centre one
// starts at 0.335 W, so the zones never overlap and a touch belongs to one lane at most.
void OrbizoomRound::buildLaneZones() {
    engine::Engine& e = app().engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    for (std::size_t i = 0; i < kLanes.size(); ++i) {
        zones_[i] = e.addImage(&view(), kLaneZone, kZoneW * W, H);
        if (!zones_[i]) continue;
        zones_[i]->setPosition(laneX(kLanes[i], W), 0.5f * H);
        zones_[i]->setName(laneId(kLanes[i]));
    }
}

void OrbizoomRound::buildBackgrounds() {
    engine::Engine& e = app().engine();
    const SharedState& s = app().state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const CampaignRecord* campaign = currentCampaign(s);
    const bool brand = s.isBrand.value_or(false);
    // A branded game without a valid campaign record gets no strip at all; buildBackground() then
    // leaves the lane zones visible.
    const int n = brand ? (campaign ? std::max(0, campaign->numOfBackgrounds) : 0) : kBuiltInBackgrounds;
    for (int k = 1; k <= n; ++k) {
        // A missing campaign layer shows the built-in strip's picture of that place.
        const std::string builtIn =
            kSceneFolder + std::string("fondo") + std::to_string((k - 1) % kBuiltInBackgrounds + 1) + ".png";
        // The empty key stands for "no campaign picture" in the built-in game.
        const std::string key = brand ? kBackgroundKey + std::to_string(k) + "_" + s.campaignID : "";
        const Picture picture = resolvePicture(e, key, builtIn);
        // One picture from outside the app's resources turns the flag off for good, and with it
        // the hiding of the zones.
        builtInStrip_ = builtInStrip_ && picture.base == engine::ImageBase::resource;
        engine::ImagePtr img = e.addImage(&view(), picture.name, W, H, picture.base);
        if (img) {
            // Picture 1 fills the screen and each later one sits a full height above the one
            // before: with H at 480 the centres are 240, -240, -720 and so on.
            img->setPosition(0.5f * W, H * (0.5f - static_cast<float>(k - 1)));
            img->setName("background_" + std::to_string(k));
        }
        // A picture that failed to load still takes its place as null, because moveUpBack() works
        // out the strip's length from the number of entries.
        backgrounds_.push_back(img);
    }
}

// The order matters: the field keeps a reference to the objects' group, so the group must exist
// before makeField(), and it is added after the ship so that the groups are drawn over it. The
// texts are filled last, once a continue has put its score and lives into the state.
void OrbizoomRound::buildRound() {
    count("CreateScene");
    buildScorePanel();
    buildShip();
    objects_ = engine::addGroup(&view()); // the groups fall above the ship, under the bar and the notice
    makeField();
    if (roundParams().isCode.value_or(false)) {
        state_.score = roundParams().score.value_or(0);
        continueLives();
    }
    showScore();
    showLives();
}

// The lives of a continue: a pending code value when positive (then spent), else the
// campaign's `sharesReward`, or 3 for the built-in game.
void OrbizoomRound::continueLives() {
    SharedState& s = app().state();
    // The value is zeroed once used, so it pays for one continue only: a value of 2 gives 2 lives
    // now, and the next continue falls through to the line below this block.
    if (s.var && *s.var > 0) {
        state_.lives = *s.var;
        s.var = 0;
        return;
    }
    // A branded game without a valid record also gets the built-in 3.
    state_.lives = currentCampaign(s) ? tuning_.sharesReward : kBuiltInContinueLives;
}

void OrbizoomRound::buildScorePanel() {
    engine::Engine& e = app().engine();
    const SharedState& s = app().state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const bool brand = s.isBrand.value_or(false);
    panel_ = addPicture(e, &view(), brand ? kPanelKey + s.campaignID : "", kPanel, kPanelW * W, kPanelH * W);
    if (panel_) {
        panel_->setPosition(kPanelX * W, kPanelY * H);
        panel_->setName("score_panel");
    }
    engine::TextOptions o;
    o.font = skinBold(s);
    o.size = kHudSize;
    o.align = engine::TextAlign::center;
    // Both texts are made from these same options and start at "0"; buildRound() puts in the real
    // numbers afterwards.
    o.text = std::string("0"); // assigning the bare literal trips GCC 12's false -Wrestrict at -O2
    scoreText_ = e.addText(&view(), o, kScoreX * W, kScoreY * H);
    if (scoreText_) scoreText_->setName("score");
    livesText_ = e.addText(&view(), o, kLivesX * W, kLivesY * H);
    if (livesText_) livesText_->setName("lives");
}

void OrbizoomRound::buildShip() {
    engine::Engine& e = app().engine();
    const SharedState& s = app().state();
    const float W = e.viewWidth(), H = e.viewHeight();
    ship_ = addPicture(e, &view(), s.isBrand.value_or(false) ? kShipKey + s.campaignID : "", kShip, kShipSide * W,
                       kShipSide * W);
    // Set before the null check, so the lane is valid even when the ship's picture fails to load.
    shipLane_ = Lane::Center;
    if (!ship_) return;
    ship_->setPosition(laneX(Lane::Center, W), kShipY * H);
    ship_->setName("player");
    engine::BodyOptions b =
        engine::BodyOptions::circle(static_cast<float>(tuning_.playerCollisionRadius), engine::BodyType::staticBody);
    // Ship and falling objects have separate categories, and the ship's mask admits only the
    // objects' one.
    b.categoryBits = OrbizoomField::kShipCategory;
    b.maskBits = OrbizoomField::kObjectCategory;
    b.placedByGame = true; // the lane slide moves it
    world_.addBody(ship_, b);
    // The field does not exist yet at this point. The handler looks up `field_` at the moment of
    // contact, so makeField() has to run before the world reports one.
    shipContacts_ = world_.addCollisionListener(
        ship_, [this](const engine::CollisionEvent& ev) { field_->onLocalCollision(ev); }, scope());
}

void OrbizoomRound::makeField() {
    engine::Engine& e = app().engine();
    const SharedState& s = app().state();
    const bool brand = s.isBrand.value_or(false);
    const std::string& id = s.campaignID;
    // The references captured here are used only while this method runs; the hooks below outlive
    // it and therefore capture `this` alone.
    auto pic = [&](const char* key, const char* builtIn) { return resolvePicture(e, brand ? key + id : "", builtIn); };
    FieldLook look;
    for (std::size_t i = 0; i < 3; ++i)
        look.bonus[i] = pic(kBonusKeys[i], kBonuses[i]);
    look.shield = pic(kShieldKey, kShield);
    for (std::size_t i = 0; i < 2; ++i)
        look.asteroid[i] = pic(kAsteroidKeys[i], kAsteroids[i]);
    look.quasmo = pic(kQuasmoKey, kQuasmo);
    look.tijeras = pic(kTijerasKey, kTijeras);
    // Bypasses the campaign lookup, so the marker keeps the built-in picture in a branded game
    // too.
    look.reference = {kShield, engine::ImageBase::resource};
    look.hitAsteroid = pic(kBurstKey, kSmoke);
    look.hitOther = pic(kBurstKey, kStars);
    const CampaignRecord* campaign = currentCampaign(s);
    // Each notice falls back by itself: a campaign that sets only one text keeps the built-in
    // wording for the other two.
    auto text = [&](const OptText GameTexts::*member, const char* builtIn) {
        return campaign && campaign->game_texts.*member ? *(campaign->game_texts.*member) : std::string(builtIn);
    };
    look.quasmoNotice = text(&GameTexts::pwrDwnRayo, kQuasmoNotice);
    look.tijerasNotice = text(&GameTexts::pwrDwnTijeras, kTijerasNotice);
    look.shieldNotice = text(&GameTexts::pwrUpEscudo, kShieldNotice);
    look.notice.font = kNoticeFont;
    // Without a brand the fill stays at the notice look's default.
    if (brand) look.notice.fill = getGradientColor(app().files(), s, skin::UIThirdColor);

    FieldHooks hooks;
    hooks.count = [this](const char* key) { count(key); };
    hooks.sound = [this](FieldSound which) {
        switch (which) {
        case FieldSound::bonus: app().sounds().playSound(bonusSound_); break;
        case FieldSound::bad: app().sounds().playSound(badSound_); break;
        case FieldSound::crash: app().sounds().playSound(crashSound_); break;
        case FieldSound::powerUp: app().sounds().playSound(powerUpSound_); break;
        }
    };
    hooks.vibrate = [this] { app().sounds().vibrate(); };
    hooks.showScore = [this] { showScore(); };
    hooks.showLives = [this] { showLives(); };
    // The ship's pointer is cleared on death, so a second call, for instance from another hazard,
    // does nothing.
    hooks.die = [this] {
        if (ship_) animDiePlayerFunction(ship_->x(), ship_->y());
    };
    // Separate from the field's own burst, so a hit effect and the ship's explosion do not share
    // one sprite.
    explosion_ = std::make_unique<HitSprite>(e, e.topLayer(), scope());
    // The field holds references to the round's world, tuning and state, not copies. These members
    // are declared before `field_` and so are destroyed after it; keep that order.
    field_ =
        std::make_unique<OrbizoomField>(FieldDeps{e, *objects_, view(), e.topLayer(), scope(), world_, tuning_, state_},
                                        std::move(look), std::move(hooks));
}

void OrbizoomRound::showScore() {
    if (scoreText_) scoreText_->setText(engine::numberText(state_.score));
}

void OrbizoomRound::showLives() {
    if (livesText_) livesText_->setText(engine::numberText(state_.lives));
}

void OrbizoomRound::startStep() {
    if (roundParams().isCode.value_or(false)) {
        startGameOrbizoom(); // the resume countdown came before the re-entry
        return;
    }
    startCountdown();
}

// Shows "3" at once, "2" after one second and "1" after two. The start sequence is launched
// together with the "1", not after it, so play begins `iniTime` after that moment; the third step
// only takes the number away.
void OrbizoomRound::startCountdown() {
    engine::Engine& e = app().engine();
    const SharedState& s = app().state();
    engine::TextOptions o;
    o.font = skinBold(s);
    o.size = kCountdownSize;
    o.align = engine::TextAlign::center;
    o.text = std::string("3");
    // Drawn above the scene.
    countdown_ = e.addText(&e.topLayer(), o, 0.5f * e.viewWidth(), 0.5f * e.viewHeight());
    if (countdown_) countdown_->setName("countdown");
    countdownTimer_ = e.timers().schedule(
        kCountdownStepMs,
        [this](const engine::TimerEvent& ev) {
            switch (ev.count) {
            case 1:
                if (countdown_) countdown_->setText("2");
                break;
            case 2:
                if (countdown_) countdown_->setText("1");
                startGameOrbizoom();
                break;
            default:
                if (countdown_) countdown_->removeSelf();
                countdown_.reset();
                break;
            }
        },
        scope(), kCountdownSteps);
}

// The speed ramp and the shield offer already run during the `iniTime` wait, before any group
// exists.
void OrbizoomRound::startGameOrbizoom() {
    field_->controlGame();
    playDelay_ = app().engine().timers().schedule(
        tuning_.iniTime, [this] { beginPlay(); }, scope());
}

void OrbizoomRound::beginPlay() {
    engine::Engine& e = app().engine();
    count("StartGame");
    // Touches are ignored while this is false, and countsAsLive() depends on it too.
    state_.playStarted = true;
    state_.over = false;
    for (std::size_t i = 0; i < kLanes.size(); ++i) {
        if (!zones_[i]) continue;
        const Lane lane = kLanes[i];
        zoneTouches_[i] = zones_[i]->addTouchListener(
            [this, lane](const engine::TouchEvent& ev) { return listenerTouchBackgrounds(lane, ev); }, scope());
    }
    scroll_ = e.addFrameListener([this] { moveUpBack(); }, scope());
    app().sounds().playBackgroundMusicOrbizoom();
    // The groups are built before the mover starts, so its first frame already has them in place.
    field_->buildGroups();
    field_->startMover();
}

// Returns true in every case, so a touch that moves nothing is still taken. A touch during a slide
// is dropped, not queued.
bool OrbizoomRound::listenerTouchBackgrounds(Lane zone, const engine::TouchEvent& ev) {
    if (ev.phase != engine::TouchPhase::began) return true;
    if (!state_.playStarted || state_.over || state_.laneMoving || !ship_) return true;
    // The ship crosses from one side to the other only through the centre.
    if (zone != Lane::Center && shipLane_ != Lane::Center) return true;
    // Updated when the slide starts, not when it ends; `laneMoving` blocks further touches until
    // the ship arrives. From the left lane, a touch on the right is ignored: the player touches
    // the centre, waits for the slide, then touches the right.
    shipLane_ = zone;
    state_.laneMoving = true;
    count(kMoveCounters[static_cast<std::size_t>(zone)]);
    engine::TransitionParams p;
    p.time = tuning_.transitionTime;
    p.easing = engine::Easing::linear;
    p.x = laneX(zone, app().engine().viewWidth());
    p.onComplete = [this](engine::DisplayObject&) { state_.laneMoving = false; };
    app().engine().transitions().to(ship_, std::move(p), scope());
    return true;
}

void OrbizoomRound::moveUpBack() {
    const float H = app().engine().viewHeight();
    const float n = static_cast<float>(backgrounds_.size());
    const float bottom = 1.5f * H;
    // A picture that has fully left at the bottom goes back to the top of the strip, n heights up.
    // With H at 480 and 5 pictures, one at 720 moves to -1680, one height above the next at -1200.
    // Any overshoot is carried over (721 gives -1679), which keeps the edges joined.
    for (const engine::ImagePtr& b : backgrounds_)
        if (b && b->y() >= bottom) b->setY(-H * (n - 1.5f) + (b->y() - bottom));
    for (const engine::ImagePtr& b : backgrounds_)
        if (b) b->setY(b->y() + kBackgroundSpeed);
}

// The position comes in by value because the ship is removed before the explosion plays. Clearing
// `ship_` is what marks the death: it stops lane touches, further deaths and countsAsLive(). The
// background keeps scrolling until gameOver(), which runs when the explosion ends, or at once if
// the tuning turns it off.
void OrbizoomRound::animDiePlayerFunction(float x, float y) {
    if (!ship_) return;
    count("AnimPlayerDie");
    world_.removeCollisionListener(shipContacts_);
    world_.removeBody(*ship_);
    ship_->removeSelf();
    ship_.reset();
    if (!tuning_.gameOverExplosion) {
        gameOver();
        return;
    }
    const SharedState& s = app().state();
    const bool campaignSheet = s.isBrand.value_or(false) && s.isImage.value_or(false);
    const Picture sheet = resolvePicture(app().engine(), campaignSheet ? kBurstKey + s.campaignID : "", kFire);
    explosion_->play(sheet, x, y, [this] { gameOver(); });
}

void OrbizoomRound::gameOver() {
    // Keeps the chooser from being run twice for one round.
    if (state_.over) return;
    count("GameOver Scene");
    app().engine().removeFrameListener(scroll_);
    scroll_ = {};
    state_.over = true;
    // The final score must be in the shared state before the chooser runs.
    app().state().userData.score = state_.score;
    runGameOverChooser();
}

// True from beginPlay() until the ship's death; already false while the explosion plays.
bool OrbizoomRound::countsAsLive() const { return ship_ && state_.playStarted; }

// Ends the round through the ordinary death sequence, so the score is stored and the chooser runs
// as after a crash.
void OrbizoomRound::endRoundForResume() {
    if (ship_) animDiePlayerFunction(ship_->x(), ship_->y());
}

void OrbizoomRound::codeGame() {
    count("codeGame");
    // Only the score is handed on; the re-entered round sets its lives anew in continueLives().
    continueByReentry(state_.score);
}

void OrbizoomRound::onDestroy() {
    engine::Engine& e = app().engine();
    state_.playStarted = false;
    // The field is null if the scene goes before buildRound() has made it, hence the checks.
    if (field_) field_->stopTimers();
    for (std::size_t i = 0; i < zones_.size(); ++i)
        if (zones_[i]) zones_[i]->removeTouchListener(zoneTouches_[i]);
    // Cancelling both timers keeps a round left during the countdown or the `iniTime` wait from
    // starting play after its removal.
    e.timers().cancel(countdownTimer_);
    e.timers().cancel(playDelay_);
    e.removeFrameListener(scroll_);
    if (field_) {
        // The mover stops before the objects it moves are removed.
        field_->stopMover();
        field_->removeObjs();
        field_->takeDown();
    }
    // What the round drew above the scene goes with it.
    if (countdown_) countdown_->removeSelf();
    countdown_.reset();
    if (explosion_) explosion_->remove();
    // Stopped last, after the field has removed its objects.
    world_.stop();
}

} // namespace plinkora::orbizoom
