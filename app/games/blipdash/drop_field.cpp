// The drop field: spawning, counting, the cash-in and the power-ups.
#include "app/games/blipdash/drop_field.hpp"

#include "app/core/analytics.hpp"
#include "app/core/app.hpp"
#include "app/core/score_text.hpp"

#include <algorithm>
#include <cmath>

namespace plinkora::blipdash {

namespace {

constexpr float kShrinkScale = 0.1f;
// In view units, not a fraction: with W = 320 the drops appear at x from 25 to 295.
constexpr float kSpawnMargin = 25;
constexpr float kDotSpawnY = -0.5f; // of H
constexpr float kWallGrey = 0.5f;
constexpr float kWallThickness = 25;
// Half the thickness is 12.5, so an offset of 13 puts each wall's inner face 0.5 outside the view.
constexpr float kWallOffset = 13;
// This is the floor's centre. With H = 480 it lies at 491.04 and its top face at 478.54, so drops
// come to rest about level with the bottom edge.
constexpr float kFloorY = 1.023f; // of H
constexpr float kFallDensity = 3, kFallFriction = 0.2f, kFallBounce = 0.3f;

// Which list and entry an object on screen is.
struct DropTag {
    // Also chooses the map: an enemy is looked up in enemies_, every other kind in dots_.
    DropKind kind;
    // Dots and enemies are numbered separately, so an id identifies a drop only together with its
    // kind.
    int id;
};

} // namespace

// Finds the point of the segment nearest to the centre and compares squared distances, so no root
// is needed. From (0,0) to (10,0) with centre (4,3) and r = 5, t is 0.4 and 9 <= 25 gives true.
bool segmentMeetsCircle(float x0, float y0, float x1, float y1, float cx, float cy, float r) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 then tests its single point.
    float t = len2 > 0 ? ((cx - x0) * dx + (cy - y0) * dy) / len2 : 0;
    // Clamping keeps the nearest point on the segment, so a circle on the line beyond either end
    // is not met.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float px = x0 + t * dx - cx, py = y0 + t * dy - cy;
    return px * px + py * py <= r * r;
}

// The notice reads the member look_, not the moved-from parameter. Members are initialised in the
// order of their declaration, so look_ must stay declared before notice_. Both listeners capture
// this and are tied to the owner's scope.
DropField::DropField(App& app, engine::Scene& owner, engine::PhysicsWorld& world, DropLook look, Hud hud,
                     engine::Group* dropLayer)
    : app_(app), owner_(owner), dropLayer_(dropLayer), world_(world), look_(std::move(look)), hud_(std::move(hud)),
      good_(app.audio().loadSound(kGoodSound)), bar_(app.engine(), owner.view(), owner.scope()),
      notice_(app.engine(), owner.view(), owner.scope(),
              PowerNoticeLook{look_.noticeFont, 24, 0.5f, 0.3f, look_.noticeFill, 400}) {
    app_.engine().addFrameListener([this] { countingFrame(); }, owner_.scope());
    world_.addCollisionListener(
        [this](const engine::CollisionEvent& ev) {
            // Only the start of a contact counts; a drop that stays against the player does not
            // trigger again and again.
            if (ev.phase != engine::CollisionPhase::began || !collisionsOn_) return;
            const auto player = player_.lock();
            if (!player) return;
            // The player can be either side of the pair, so both orders are checked and the other
            // object is passed on.
            if (ev.target == player && ev.other)
                playerTouched(*ev.other);
            else if (ev.other == player && ev.target)
                playerTouched(*ev.target);
        },
        owner_.scope());
}

// Adds three kinematic pieces, which gravity does not move: they hold the pile of drops inside the
// view. A second call without removeFloorAndWalls would add another set.
void DropField::buildFloorAndWalls() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    struct Piece {
        const char* name;
        float x, y, w, h;
    };
    const Piece pieces[] = {
        {"floor", 0.5f * W, kFloorY * H, W, kWallThickness},
        {"wallLeft", -kWallOffset, 0.5f * H, kWallThickness, H},
        {"wallRight", W + kWallOffset, 0.5f * H, kWallThickness, H},
    };
    for (const Piece& p : pieces) {
        auto rect = engine::addRect(&view(), p.x, p.y, p.w, p.h);
        rect->setFill(kWallGrey, kWallGrey, kWallGrey);
        rect->setName(p.name);
        engine::BodyOptions o = engine::BodyOptions::rectangle(p.w, p.h, engine::BodyType::kinematicBody);
        o.categoryBits = kWallCategory;
        o.maskBits = kWallMask;
        world_.addBody(rect, o);
        walls_.push_back(rect);
    }
}

void DropField::removeFloorAndWalls() {
    for (auto& w : walls_) {
        world_.removeBody(*w);
        w->removeSelf();
    }
    walls_.clear();
}

// The player is held weakly, so the field does not keep an exploded one alive. Each continue calls
// this again with the new player.
void DropField::collisionsOn(engine::DisplayPtr player, std::function<void()> endGame) {
    player_ = player;
    endGame_ = std::move(endGame);
    collisionsOn_ = true;
}

// The listener stays registered and merely ignores contacts; sweepPlayer checks the same flag.
void DropField::collisionsOff() { collisionsOn_ = false; }

void DropField::startTimers() {
    engine::Timers& t = app_.engine().timers();
    // A delayed stop from the lost round may still be pending. Left alone, it would cancel the new
    // enemy timer shortly after a continue.
    t.cancel(enemyStop_);
    t.cancel(dotTimer_);
    t.cancel(enemyTimer_);
    dotTimer_ = t.schedule(
        kDotPeriodMs, [this] { dotTick(); }, owner_.scope(), 0);
    enemyTimer_ = t.schedule(
        kEnemyPeriodMs, [this] { enemyTick(); }, owner_.scope(), 0);
}

void DropField::stopDotTimer() {
    app_.engine().timers().cancel(dotTimer_);
    dotTimer_ = {};
}

// With no enemy timer, or with a stop already held, nothing is scheduled, so repeated calls at the
// end of a round do not stack up.
void DropField::stopEnemyTimerLater() {
    engine::Timers& t = app_.engine().timers();
    if (!enemyTimer_ || enemyStop_) return;
    enemyStop_ = t.schedule(
        kEnemyStopDelayMs,
        [this] {
            app_.engine().timers().cancel(enemyTimer_);
            enemyTimer_ = {};
            enemyStop_ = {};
        },
        owner_.scope());
}

bool DropField::dotTimerRunning() const { return app_.engine().timers().active(dotTimer_); }
bool DropField::enemyTimerRunning() const { return app_.engine().timers().active(enemyTimer_); }

// Drops vanish at once, without shrinking. Score, counters and tallies are not touched, which is
// what lets a continue carry them over.
void DropField::removeAll() {
    for (auto* list : {&dots_, &enemies_}) {
        for (auto& [id, d] : *list) {
            world_.removeBody(*d.object);
            d.object->removeSelf();
        }
        list->clear();
    }
    // Its counted enemies are gone without finishing their shrink: the cash-in ends here, or
    // the counting line would stay off for the rest of the round.
    if (cashIn_) endCashIn();
}

// Power-ups live in dots_ beside the plain dots, so this one map is enough to search.
bool DropField::powerUpInPlay() const {
    for (const auto& [id, d] : dots_)
        if (isPowerUp(d.kind)) return true;
    return false;
}

void DropField::dotTick() {
    engine::Random& rng = app_.engine().random();
    // The odds follow the current score, so they are brought up to date before each draw.
    updateThresholds(thresholds_, score_);
    const int draw = static_cast<int>(rng.range(0, thresholds_.top));
    DropKind kind = kindOfDraw(thresholds_, draw);
    // At most one power-up in play, and none while a shield or flash runs.
    if (powerRunning() || powerUpInPlay()) kind = DropKind::plus;
    const float W = app_.engine().viewWidth(), H = app_.engine().viewHeight();
    const float x = static_cast<float>(
        rng.range(static_cast<std::int64_t>(kSpawnMargin), static_cast<std::int64_t>(W - kSpawnMargin)));
    spawn(kind, x, kDotSpawnY * H);
}

void DropField::enemyTick() {
    engine::Random& rng = app_.engine().random();
    const float W = app_.engine().viewWidth(), H = app_.engine().viewHeight();
    for (int i = 0; i < kEnemiesPerTick; ++i) {
        const float x = static_cast<float>(
            rng.range(static_cast<std::int64_t>(kSpawnMargin), static_cast<std::int64_t>(W - kSpawnMargin)));
        // Enemies are scattered over one screen height above the view, so a tick's enemies arrive
        // spread out rather than in a row. Rounding up keeps the bound within the height: -568.5
        // becomes -568.
        const float y = static_cast<float>(rng.range(static_cast<std::int64_t>(std::ceil(-H)), 0));
        const int look = static_cast<int>(rng.range(1, 2));
        spawn(DropKind::enemy, x, y, look);
    }
}

// Builds a drop in three linked parts: the display object, its physics body and the map entry. The
// look matters for enemies alone, where 2 selects the second picture.
engine::DisplayPtr DropField::spawn(DropKind kind, float x, float y, int look) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth();
    const Picture* picture = &look_.plus;
    switch (kind) {
    case DropKind::plus: picture = powerRunning() ? &look_.plusDuringPower : &look_.plus; break;
    case DropKind::shield: picture = &look_.shield; break;
    case DropKind::half: picture = &look_.half; break;
    case DropKind::flash: picture = &look_.flash; break;
    case DropKind::enemy: picture = look == 2 ? &look_.enemySecond : &look_.enemyFirst; break;
    }
    const float size = kDropSize * W;
    engine::DisplayPtr object = e.addImage(&dropLayer(), picture->name, size, size, picture->base);
    if (!object) {
        // The picture is missing (logged): a plain disc keeps the round playable.
        auto disc = engine::addCircle(&dropLayer(), 0, 0, size / 2);
        disc->setFill(kind == DropKind::enemy ? engine::Color{1, 0.54f, 0.12f} : engine::Color{0.2f, 0.6f, 1});
        object = disc;
    }
    object->setPosition(x, y);
    const bool enemy = kind == DropKind::enemy;
    // Ids only grow and are not reused, so a late callback for a removed drop cannot hit a newer
    // one.
    const int id = enemy ? nextEnemyId_++ : nextDotId_++;
    object->setName(std::string(dropName(kind)) + "_" + std::to_string(id));
    // The way back from a contact to the map entry; dropOf reads it.
    object->userData = DropTag{kind, id};

    engine::BodyOptions o = engine::BodyOptions::circle(kDropRadius * W);
    o.density = kFallDensity;
    o.friction = kFallFriction;
    o.bounce = kFallBounce;
    o.categoryBits = kDropCategory;
    o.maskBits = kDropMask;
    // The faces stay readable as the dots roll and pile up.
    o.keepsUpright = true;
    world_.addBody(object, o);

    (enemy ? enemies_ : dots_)[id] = Drop{kind, id, false, false, object};
    (enemy ? tallies_.enemiesSpawned : tallies_.dotsSpawned) += 1;
    return object;
}

// Returns null for walls and the player, which carry no tag, and for drops already removed. The
// pointer comparison confirms that the entry still belongs to this very object.
const DropField::Drop* DropField::dropOf(const engine::DisplayObject& object) const {
    const auto* tag = std::any_cast<DropTag>(&object.userData);
    if (!tag) return nullptr;
    const auto& list = tag->kind == DropKind::enemy ? enemies_ : dots_;
    auto it = list.find(tag->id);
    return it != list.end() && it->second.object.get() == &object ? &it->second : nullptr;
}

// Tests where a drop is, not whether it crossed the line just now. Drops that pass during a
// cash-in are therefore counted on the first frame after it, and one that bounces back up is not
// counted twice.
void DropField::countingFrame() {
    if (!countingOn_) return;
    const float line = kCountingLine * app_.engine().viewHeight();
    for (auto& [id, d] : enemies_) {
        if (d.counted || d.object->y() < line) continue;
        d.counted = true;
        ++enemiesCounter_;
    }
    // Power-ups that reach the line raise the dots' counter too, as they share this map.
    for (auto& [id, d] : dots_) {
        if (d.counted || d.object->y() < line) continue;
        d.counted = true;
        ++dotsCounter_;
    }
    showCounters();
}

// A fast drag can jump over a drop between two physics steps. This tests the straight path of the
// player against each drop, taken as standing still, with the two radii added into one reach.
void DropField::sweepPlayer(float x0, float y0, float x1, float y1) {
    if (!collisionsOn_ || (x0 == x1 && y0 == y1)) return;
    const float reach = (kPlayerRadius + kDropRadius) * app_.engine().viewWidth();
    // Matches are gathered first because playerTouched can erase from the maps being walked. The
    // shared pointers keep the objects alive until their turn.
    std::vector<engine::DisplayPtr> met;
    for (const auto* list : {&enemies_, &dots_}) {
        for (const auto& [id, d] : *list) {
            const float cx = d.object->x(), cy = d.object->y();
            // A drop already within reach at the start of the move is left to the world's own
            // contact events.
            const bool touchingBefore = (cx - x0) * (cx - x0) + (cy - y0) * (cy - y0) <= reach * reach;
            if (!touchingBefore && segmentMeetsCircle(x0, y0, x1, y1, cx, cy, reach)) met.push_back(d.object);
        }
    }
    // In the order met along the path, so an enemy first on the way ends the round first.
    std::sort(met.begin(), met.end(), [&](const engine::DisplayPtr& a, const engine::DisplayPtr& b) {
        // The projection onto the path gives the order without a division. Moving from x = 0 to
        // 100, drops at 30 and 70 yield 3000 and 7000.
        const auto along = [&](const engine::DisplayPtr& o) {
            return (o->x() - x0) * (x1 - x0) + (o->y() - y0) * (y1 - y0);
        };
        return along(a) < along(b);
    });
    for (const auto& o : met) {
        // Checked before each one, since the touch just handled may have ended the round. A drop
        // removed meanwhile is skipped by dropOf.
        if (!collisionsOn_ || player_.expired()) return;
        playerTouched(*o);
    }
}

void DropField::playerTouched(engine::DisplayObject& object) {
    const Drop* found = dropOf(object);
    if (!found) return;
    // A copy, because picking up erases the map entry and a pointer to it would dangle while the
    // kind is still needed.
    const Drop drop = *found;
    switch (drop.kind) {
    case DropKind::plus:
        if (!cashIn_) cashIn(drop.id);
        return; // during a cash-in the dot bounces off and stays
    case DropKind::enemy:
        if (power_ != Power::shield && endGame_) endGame_();
        return;
    case DropKind::shield:
    case DropKind::half:
    case DropKind::flash: pickUp(drop); return;
    }
}

// Pays dots times enemies past the line, then clears both counters. With 3 dots and 5 enemies the
// score rises by 15; if either is 0 it does not change. The touched dot goes at once, and adds
// nothing itself unless it was already counted.
void DropField::cashIn(int dotId) {
    remove(dots_, dotId);
    shrinkCountedDots();
    tallies_.cashInDates.push_back(analytics::localDateText(app_.engine().clock().wallSeconds()));
    app_.sounds().playSound(good_);
    // Counting pauses until the last counted enemy has shrunk away; cashIn_ blocks a second payout
    // meanwhile.
    countingOn_ = false;
    cashIn_ = true;
    cashInLeft_ = 0;
    std::vector<int> counted;
    // Enemies already shrinking must be left out: shrinkAway would return without calling back,
    // and the cash-in would never reach zero.
    for (const auto& [id, d] : enemies_)
        if (d.counted && !d.shrinking) counted.push_back(id);
    for (int id : counted) {
        ++cashInLeft_;
        shrinkAway(enemies_, id, [this] {
            if (--cashInLeft_ == 0 && cashIn_) endCashIn();
        });
    }
    // With no counted enemies no callback will come, so the cash-in ends here. Counting resumes,
    // but no frame runs before the counters are cleared below.
    if (cashInLeft_ == 0) endCashIn();
    score_ += static_cast<double>(dotsCounter_) * static_cast<double>(enemiesCounter_);
    showScore();
    dotsCounter_ = 0;
    enemiesCounter_ = 0;
    showCounters();
}

void DropField::endCashIn() {
    cashIn_ = false;
    cashInLeft_ = 0;
    countingOn_ = true;
}

// Counted dots shrink away, but dotsCounter_ keeps its value, so they still count in the next
// cash-in.
void DropField::pickUp(const Drop& drop) {
    remove(dots_, drop.id);
    shrinkCountedDots();
    switch (drop.kind) {
    case DropKind::shield: startPower(Power::shield); break;
    case DropKind::flash: startPower(Power::flash); break;
    // Acts at once and needs no bar: a score of 15 becomes 7.5. Resetting the power to none cuts
    // no other short, because dotTick spawns no power-up while one is in play or running.
    case DropKind::half:
        power_ = Power::half;
        notice_.show(kHalfNotice);
        setScore(score_ * 0.5);
        app_.sounds().vibrate();
        power_ = Power::none;
        break;
    default: break;
    }
}

// The bar is the clock of a shield or flash: endPower runs when it finishes. Flash alone changes
// the gravity.
void DropField::startPower(Power p) {
    power_ = p;
    app_.sounds().vibrate();
    bar_.start(kPowerBarMs, [this] { endPower(); });
    notice_.show(p == Power::flash ? kFlashNotice : kShieldNotice);
    if (p == Power::flash) world_.setGravity(0, kFlashGravity);
}

void DropField::endPower() {
    // The power must be read before it is cleared, or flash gravity would stay on.
    if (power_ == Power::flash) world_.setGravity(0, kGravity);
    power_ = Power::none;
    app_.sounds().vibrate();
}

void DropField::shrinkCountedDots() {
    std::vector<int> counted;
    for (const auto& [id, d] : dots_)
        if (d.counted) counted.push_back(id);
    for (int id : counted)
        shrinkAway(dots_, id);
}

// The drop stays in its map, with its body, until the transition completes. If the id is unknown
// or already shrinking, done is not called, so callers that wait for it must filter first.
void DropField::shrinkAway(std::map<int, Drop>& list, int id, std::function<void()> done) {
    auto it = list.find(id);
    if (it == list.end() || it->second.shrinking) return;
    it->second.shrinking = true;
    engine::TransitionParams p;
    p.time = kShrinkMs;
    p.xScale = kShrinkScale;
    p.yScale = kShrinkScale;
    std::map<int, Drop>* which = &list;
    const engine::DisplayObject* object = it->second.object.get();
    p.onComplete = [this, which, id, object, done = std::move(done)](engine::DisplayObject&) {
        auto found = which->find(id);
        // The drop may have been removed while shrinking, so id and object are both checked before
        // removing; done runs either way.
        if (found != which->end() && found->second.object.get() == object) remove(*which, id);
        if (done) done();
    };
    app_.engine().transitions().to(it->second.object, std::move(p), owner_.scope());
}

void DropField::remove(std::map<int, Drop>& list, int id) {
    auto it = list.find(id);
    if (it == list.end()) return;
    // Keeps the object alive past the erase, which drops the map's reference, so the body and the
    // display object can still be taken down.
    const engine::DisplayPtr object = it->second.object;
    list.erase(it);
    world_.removeBody(*object);
    object->removeSelf();
}

void DropField::setScore(double s) {
    score_ = s;
    showScore();
}

void DropField::showScore() {
    // The HUD text may be null when it could not be created; the score itself still counts.
    if (hud_.score) hud_.score->setText(scoreText(score_));
}

void DropField::showCounters() {
    if (hud_.dots) hud_.dots->setText(std::to_string(dotsCounter_));
    if (hud_.enemies) hud_.enemies->setText(std::to_string(enemiesCounter_));
}

} // namespace plinkora::blipdash
