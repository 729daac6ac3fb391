// The blipdash round's scene: its view and HUD, the drag and the rule that lifting loses,
// the end of a round with its explosion, the continue, and the practice round's variant.
#include "app/games/blipdash/blipdash_round.hpp"

#include "app/core/analytics.hpp"
#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/skin_game.hpp"

#include "engine/log.hpp"

#include <algorithm>

namespace plinkora::blipdash {

namespace {

// Built-in pictures, and the campaign's keys (followed by `campaignID`).
constexpr const char* kPlayerPicture = "images/blipdash/scene/3_game/1.png";
constexpr const char* kPlusPicture = "images/blipdash/scene/3_game/azul@3x.png";
constexpr const char* kEnemyFirstPicture = "images/blipdash/scene/3_game/naranja2@3x.png";
constexpr const char* kEnemySecondPicture = "images/blipdash/scene/3_game/naranja1@3x.png";
constexpr const char* kShieldPicture = "images/blipdash/scene/3_game/shield.png";
constexpr const char* kHalfPicture = "images/blipdash/scene/3_game/half.png";
constexpr const char* kFlashPicture = "images/blipdash/scene/3_game/flash.png";
constexpr const char* kHudPicture = "images/blipdash/scene/3_game/timer_game@2x.png";
constexpr const char* kExplosionSheet = "images/blipdash/anim_objects/explosion@2x.png";
constexpr const char* kBackgroundPicture = "images/blipdash/scene/3_game/background.png";
constexpr const char* kPlayerKey = "obj11_";
constexpr const char* kPlusKey = "obj21_";
constexpr const char* kEnemyFirstKey = "obj31_";
constexpr const char* kEnemySecondKey = "obj41_";
constexpr const char* kShieldKey = "obj51_";
constexpr const char* kFlashKey = "obj61_";
constexpr const char* kHalfKey = "obj71_";
constexpr const char* kHudKey = "UIBarraDeEstado_";
constexpr const char* kExplosionKey = "EndSprite_";
constexpr const char* kBackgroundKey = "UIGameSceneBackground_";
constexpr const char* kNoticeColourKey = "UIThirdColor";

// Layout, as fractions of the content area.
constexpr float kHudW = 0.83f, kHudH = 0.17f, kHudX = 0.58f, kHudY = 0.06f; // W, W, W, H
constexpr float kNumbersY = 0.065f, kNumbersSize = 18;
constexpr float kDotsX = 0.3f, kEnemiesX = 0.5f, kScoreX = 0.8f;

// Game values, their spellings are data.
constexpr const char* kCashInKey = "time_enemies_destroy";

// backdrop effects, brand dot only in a power, brand power-ups, brand notice colour,
// the instruction shadow, the end overlay, continues
const Variant kBlipdash{true, false, true, true, {17.25f, 0.7f, 0, 0}, nullptr, true};
// The values are positional and follow the order of Variant's fields, so a field added in the
// middle of Variant must be added at the same place in both rows.
const Variant kPractice{false, true, false, false, {17, 1, 0.01f, 0.008f}, scene_id::practiceEnd, false};

// Both flags are optional and an unset one counts as false. A campaign without its pictures
// therefore keeps the built-in look, although it may still colour the notice.
bool sponsoredWithPictures(const SharedState& s) { return s.isBrand.value_or(false) && s.isImage.value_or(false); }

// The current game's own bold font wins when the index is set and its entry exists; a missing
// index or entry falls back to the app's bold font.
std::string boldFont(const SharedState& s) {
    if (s.indexGame)
        if (const std::string* f = s.tipografia.bold.at(*s.indexGame)) return *f;
    return font::bold;
}

} // namespace

// Every kind but practice gets the blipdash row. The rows live as long as the program, which lets
// the round keep a reference instead of a copy.
const Variant& variantOf(GameKind kind) { return kind == GameKind::practice ? kPractice : kBlipdash; }

// Resolves each picture once for the whole round. The result depends on the power flags passed in,
// so those must be read from the file store beforehand.
BlipdashLook blipdashLook(App& app, GameKind kind, const BrandPowerFlags& flags) {
    engine::Engine& e = app.engine();
    const SharedState& s = app.state();
    const Variant& v = variantOf(kind);
    const bool brand = sponsoredWithPictures(s);
    // The campaign's key is its prefix followed by the campaign id: with id 12 the player's
    // picture is looked up as "obj11_12". The built-in picture is handed over each time as the
    // fallback.
    const auto pick = [&](bool useCampaign, const char* key, const char* builtIn) {
        return resolvePicture(e, useCampaign ? key + s.campaignID : "", builtIn);
    };
    BlipdashLook l;
    l.player = pick(brand, kPlayerKey, kPlayerPicture);
    l.hudBar = pick(brand, kHudKey, kHudPicture);
    l.explosion = pick(brand, kExplosionKey, kExplosionSheet);
    l.background = pick(brand, kBackgroundKey, kBackgroundPicture);
    DropLook& d = l.drops;
    // In the practice round the plain dot stays built-in while plusDuringPower takes the
    // campaign's picture; in the blipdash round both come from the same key, so a power changes
    // nothing.
    d.plus = pick(brand && !v.brandPlusOnlyDuringPower, kPlusKey, kPlusPicture);
    d.plusDuringPower = pick(brand, kPlusKey, kPlusPicture);
    d.enemyFirst = pick(brand, kEnemyFirstKey, kEnemyFirstPicture);
    d.enemySecond = pick(brand, kEnemySecondKey, kEnemySecondPicture);
    // A power-up needs three things for its campaign picture: a sponsored campaign with pictures,
    // a variant that allows it, and its own flag. One missing file leaves the other two power-ups
    // branded.
    const bool powers = brand && v.brandPowerUps;
    d.shield = pick(powers && flags.shield, kShieldKey, kShieldPicture);
    d.flash = pick(powers && flags.flash, kFlashKey, kFlashPicture);
    d.half = pick(powers && flags.half, kHalfKey, kHalfPicture);
    d.noticeFont = boldFont(s);
    // This asks for the brand flag alone, not for the pictures. Otherwise noticeFill keeps its
    // default.
    if (v.brandNoticeColour && s.isBrand.value_or(false))
        d.noticeFill = getGradientColor(app.files(), s, kNoticeColourKey);
    return l;
}

BlipdashRound::BlipdashRound(App& app, GameKind kind) : RoundScene(app, kind), variant_(variantOf(kind)) {}

std::string BlipdashRound::now() const { return analytics::localDateText(app().engine().clock().wallSeconds()); }

// Must run before buildBackground, which turns brandFlags_ into pictures. In the practice round
// the flags stay false, their default.
void BlipdashRound::onCreate() {
    const SharedState& s = app().state();
    world_.setGravity(0, kGravity);
    world_.start();
    world_.hookInto(app().engine(), scope());
    if (variant_.brandPowerUps) {
        const FileStore& f = app().files();
        brandFlags_.shield = f.doesFileExist(kShieldKey + s.campaignID);
        brandFlags_.flash = f.doesFileExist(kFlashKey + s.campaignID);
        brandFlags_.half = f.doesFileExist(kHalfKey + s.campaignID);
    }
    die_ = app().audio().loadSound(kDieSound);
}

// Resolves the look for both variants before branching, because buildRound and placePlayer read
// look_ later. Moving this call into one branch would leave the other without pictures.
void BlipdashRound::buildBackground() {
    look_ = blipdashLook(app(), game(), brandFlags_);
    if (variant_.backdropEffects) {
        RoundScene::buildBackground();
        return;
    }
    // The practice round: the campaign's picture alone, without its effect.
    engine::Engine& e = app().engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    const Picture& p = look_.background;
    if (auto bg = e.addImage(&view(), p.name, W, H, p.base)) {
        bg->setPosition(W / 2, H / 2);
        bg->setName("round_background");
    }
}

void BlipdashRound::buildRound() {
    engine::Engine& e = app().engine();
    const SharedState& s = app().state();
    const float W = e.viewWidth(), H = e.viewHeight();

    // The background takes the touches: one area over the whole content, beneath the rest.
    auto area = engine::addRect(&view(), W / 2, H / 2, W, H);
    // The area is never drawn, so hit testing is switched on explicitly; it has to receive touches
    // while invisible.
    area->setVisible(false);
    area->setHitTestable(true);
    area->setName("touch_area");
    area->addTouchListener([this](const engine::TouchEvent& ev) { return onTouch(ev); }, scope());
    touchArea_ = area;
    // The falling objects fall beneath the HUD bar and its numbers, above the player.
    dropLayer_ = engine::addGroup(&view());

    if (auto bar = e.addImage(&view(), look_.hudBar.name, kHudW * W, kHudH * W, look_.hudBar.base)) {
        bar->setPosition(kHudX * W, kHudY * H);
        bar->setName("hud_bar");
    }
    const auto number = [&](float x, const char* name) {
        engine::TextOptions o;
        o.text = "0";
        o.font = boldFont(s);
        o.size = kNumbersSize;
        o.align = engine::TextAlign::center;
        engine::TextPtr t = e.addText(&view(), o, x * W, kNumbersY * H);
        if (t) t->setName(name);
        return t;
    };
    hudDots_ = number(kDotsX, "hud_dots");
    hudEnemies_ = number(kEnemiesX, "hud_enemies");
    hudScore_ = number(kScoreX, "hud_score");

    // The field receives the HUD texts and the drop layer here, so both must exist first. The
    // world is shared: the field adds its bodies to the one that holds the player.
    field_ = std::make_unique<DropField>(app(), *this, world_, look_.drops,
                                         DropField::Hud{hudDots_, hudEnemies_, hudScore_}, dropLayer_.get());
    // Comes after the drop layer is made, since the player is inserted just beneath it.
    placePlayer();
    field_->buildFloorAndWalls();
    instructions_ = std::make_unique<InstructionLayer>(e, view(), scope());
    // Over the round, in its view, so it goes with it.
    explosion_ = std::make_unique<HitSprite>(e, view(), scope());
    app().sounds().playBackgroundMusicBlipdash();
    // Counting and collisions are on from the start, but nothing falls yet: the spawn timers wait
    // for the first touch in onTouch.
    field_->setCounting(true);
    field_->collisionsOn(player_, [this] { endGame(); });
}

// Until this step onTouch turns every touch away, so a finger put down early cannot start the
// timers before the instructions are up.
void BlipdashRound::startStep() {
    instructions_->show(boldFont(app().state()), variant_.shadow);
    touchesOn_ = true;
}

// Serves the first build and each continue, so it must not rely on the player being the newest
// object in the view.
void BlipdashRound::placePlayer() {
    engine::Engine& e = app().engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    const float size = kPlayerSize * W;
    player_ = e.addImage(&view(), look_.player.name, size, size, look_.player.base);
    // Without a picture a white disc of the same diameter stands in, so the drag, the body and the
    // explosion still have an object to work on.
    if (!player_) {
        auto dot = engine::addCircle(&view(), 0, 0, size / 2);
        dot->setFill(1, 1, 1);
        player_ = dot;
    }
    // Taking the layer's own index pushes the layer up by one: with the layer at 1, the player
    // gets 1 and the layer 2. On a continue this also keeps the new player beneath the HUD. An
    // index of -1 is raised to 0.
    if (dropLayer_) view().insert(static_cast<std::size_t>(std::max(0, view().indexOf(dropLayer_.get()))), player_);
    player_->setPosition(kStartX * W, kStartY * H);
    player_->setName("player");
    engine::BodyOptions o = engine::BodyOptions::circle(kPlayerRadius * W, engine::BodyType::kinematicBody);
    o.categoryBits = kPlayerCategory;
    o.maskBits = kPlayerMask;
    o.placedByGame = true; // moved by the drag, by velocity, and never asleep
    world_.addBody(player_, o);
}

// Handles one finger from press to release. Once touches are on, it returns true for other fingers
// too, so they are consumed without any effect.
bool BlipdashRound::onTouch(const engine::TouchEvent& ev) {
    if (!touchesOn_) return false;
    engine::Engine& e = app().engine();
    switch (ev.phase) {
    case engine::TouchPhase::began: {
        if (dragging_ || !player_) return true; // one finger at a time
        // True for the first press of a round and again after a continue, as codeGame clears
        // started_. The start date is then rewritten and the timers begin anew.
        if (!started_) {
            startDate_ = now();
            started_ = true;
            field_->startTimers();
            instructions_->remove();
        }
        if (variant_.backdropEffects) background().start();
        touchedOnce_ = true;
        dragging_ = true;
        touchId_ = ev.id;
        // Keeps the distance between finger and player so the player does not jump on a press.
        // Finger at 200 and player at 160 give 40; a move to 230 puts the player at 190.
        offsetX_ = ev.x - player_->x();
        offsetY_ = ev.y - player_->y();
        e.setFocus(touchArea_, ev.id);
        return true;
    }
    case engine::TouchPhase::moved: {
        if (!dragging_ || ev.id != touchId_ || !player_) return true;
        const float W = e.viewWidth(), H = e.viewHeight();
        // The margin is the full player size, applied to the centre. With W = 320 it is 24, so x
        // stays within 24 to 296 and half a player's width remains free at each side.
        const float margin = kPlayerSize * W;
        const float x = std::clamp(ev.x - offsetX_, margin, W - margin);
        const float y = std::clamp(ev.y - offsetY_, margin, H - margin);
        // The old position has to be read before the move, because the sweep tests the whole path
        // between the two points.
        const float x0 = player_->x(), y0 = player_->y();
        player_->setPosition(x, y);
        // The sweep can meet an enemy, which ends the round and clears player_. Nothing after this
        // call may use the player.
        field_->sweepPlayer(x0, y0, x, y);
        return true;
    }
    case engine::TouchPhase::ended:
    case engine::TouchPhase::cancelled:
        // Only the dragging finger counts here: lifting a second finger does not lose the round.
        if (!dragging_ || ev.id != touchId_) return true;
        // Cleared before endGame, so that explodePlayer does not release the focus a second time.
        dragging_ = false;
        e.setFocus(nullptr, ev.id);
        endGame(); // lifting the finger always loses
        return true;
    }
    return true;
}

// A null player_ marks a lost round, so a repeated call returns here and neither the sound nor the
// explosion plays twice.
void BlipdashRound::explodePlayer() {
    if (!player_) return;
    app().sounds().playSound(die_);
    field_->stopDotTimer();
    // The position is copied while the player still exists; the explosion is placed there after
    // the object is gone.
    const float x = player_->x(), y = player_->y();
    touchesOn_ = false;
    // When an enemy ends the round the finger is still down, so its focus is released here. After
    // a lift dragging_ is already false.
    if (dragging_) app().engine().setFocus(nullptr, touchId_);
    dragging_ = false;
    world_.removeBody(*player_);
    player_->removeSelf();
    player_.reset();
    // The rest of the ending hangs on this callback: the score and analytics are written when the
    // explosion reports its end.
    explosion_->play(look_.explosion, x, y, [this] { afterExplosion(); });
}

// Dots stop at once inside explodePlayer, while the enemy timer runs on for a short delay, so
// enemies keep raining behind the explosion.
void BlipdashRound::endGame() {
    explodePlayer();
    endDate_ = now();
    field_->collisionsOff();
    field_->stopEnemyTimerLater();
}

void BlipdashRound::endRoundForResume() {
    explodePlayer();
    endDate_ = now();
    // Before the first touch no timer has been started, so there is nothing to stop. Unlike
    // started_, this flag stays set through a continue.
    if (touchedOnce_) {
        field_->collisionsOff();
        field_->stopEnemyTimerLater();
    }
}

// Reached from both endings. The field still holds its score and tallies here; onDestroy resets
// the score later.
void BlipdashRound::afterExplosion() {
    app().state().userData.score = field_->score();
    setGameValues();
    if (variant_.endOverlay)
        openRoundOverlay(variant_.endOverlay);
    else
        runGameOverChooser();
}

void BlipdashRound::setGameValues() {
    Mixpanel& m = app().mixpanel();
    const DropTallies& t = field_->tallies();
    // Each cash-in gets a numbered key from zero: two of them give "time_enemies_destroy0" and
    // "time_enemies_destroy1". A continue does not clear the tallies, so the numbering runs on.
    for (std::size_t i = 0; i < t.cashInDates.size(); ++i)
        m.gameEventsValue(kCashInKey + std::to_string(i), t.cashInDates[i]);
    m.gameEventsValue("Init_Game", startDate_);
    m.gameEventsValue("Score", field_->score());
    m.gameEventsValue("End_Game", endDate_);
    m.gameEventsValue("Total_plus_obj_in_game", t.dotsSpawned);
    m.gameEventsValue("Total_plus_take", field_->dots());
    m.gameEventsValue("Total_enemies_obj_in_game", t.enemiesSpawned);
}

// Revives a lost round in the same scene. Score, counters and tallies are left as they are; only
// the objects on screen and the player are replaced.
void BlipdashRound::codeGame() {
    if (!variant_.continues) {
        engine::logLine(id() + ": the practice round is never continued");
        return;
    }
    if (player_) return; // the round is not lost
    // The next press then counts as a first one and restarts the timers, which stay idle until the
    // player is held again.
    started_ = false;
    background().stopScroller();
    // Old drops go before the new player appears, or an enemy lying at the start position could
    // end the round at once.
    field_->removeAll();
    placePlayer();
    touchesOn_ = true;
    // Must follow placePlayer: the field has to watch the new player, not the one that exploded.
    field_->collisionsOn(player_, [this] { endGame(); });
}

// The field is missing when the scene ends before buildRound. Otherwise collisions go off first,
// so that clearing the field cannot end the round again, and the world stops after its bodies are
// removed.
void BlipdashRound::onDestroy() {
    if (!field_) return;
    field_->collisionsOff();
    field_->setCounting(false);
    field_->removeAll();
    field_->removeFloorAndWalls();
    field_->setScore(0);
    world_.stop();
}

} // namespace plinkora::blipdash
