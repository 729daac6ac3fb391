// The orbizoom playfield.
#include "app/games/orbizoom/orbizoom_field.hpp"

#include <algorithm>
#include <cmath>

namespace plinkora::orbizoom {

namespace {
// Runs the falling groups of the playfield. Each slot holds a marker, a collectible in the
// marker's lane and one or two hazards in the other lanes; the frame listener moves them down and
// rebuilds a group above the screen when a marker passes the rebuild line. Timers raise the speed
// and request shields. A collision takes the object out of its slot, applies its effect to the
// shared state and reports through the hooks. Slots are numbered from 1, so each access to the
// group list subtracts one.
constexpr const char* kHitCounter = "animDie Arteroid or Good";
} // namespace

const char* laneId(Lane lane) {
    switch (lane) {
    case Lane::Left: return "Left";
    case Lane::Center: return "Center";
    case Lane::Right: return "Right";
    }
    return "Center";
}

// Lane centres as shares of the view width: 48, 160 and 272 for a width of 320.
float laneX(Lane lane, float viewW) {
    switch (lane) {
    case Lane::Left: return 0.15f * viewW;
    case Lane::Center: return 0.5f * viewW;
    case Lane::Right: return 0.85f * viewW;
    }
    return 0.5f * viewW;
}

const char* objectKindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::reference: return "reference";
    case ObjectKind::bonus: return "bonus";
    case ObjectKind::shield: return "shield";
    case ObjectKind::asteroid: return "asteroid";
    case ObjectKind::quasmo: return "quasmo";
    case ObjectKind::tijeras: return "tijeras";
    }
    return "reference";
}

bool isHazard(ObjectKind kind) {
    return kind == ObjectKind::asteroid || kind == ObjectKind::quasmo || kind == ObjectKind::tijeras;
}

// An exact half goes up: 5 becomes 3, while 4 becomes 2.
double halfRoundedUp(double score) { return std::floor(score / 2 + 0.5); }

// The notice reads look_, not the parameter it was moved from, so look_ must be initialised before
// it. The slot list is sized here once, and the loops up to groupCant rely on that size.
OrbizoomField::OrbizoomField(FieldDeps deps, FieldLook look, FieldHooks hooks)
    : deps_(deps), look_(std::move(look)), hooks_(std::move(hooks)),
      groups_(static_cast<std::size_t>(deps.tuning.groupCant)), bar_(deps.engine, deps.view, deps.owner),
      notice_(deps.engine, deps.view, deps.owner, look_.notice), burst_(deps.engine, deps.above, deps.owner) {}

// The timer and frame callbacks use this object, so they are taken off before it goes.
OrbizoomField::~OrbizoomField() {
    stopTimers();
    deps_.engine.removeFrameListener(mover_);
}

// Both ends are included, which is why callers subtract one to get an index.
int OrbizoomField::draw(int lo, int hi) { return static_cast<int>(deps_.engine.random().range(lo, hi)); }

// Starts the speed ramp and the shield period. Call stopTimers before calling it again, because
// the new ids replace the old ones and the earlier timers could no longer be cancelled here.
void OrbizoomField::controlGame() {
    OrbizoomState& s = deps_.state;
    const OrbizoomTuning& t = deps_.tuning;
    engine::Timers& timers = deps_.engine.timers();
    ramp_ = timers.schedule(
        t.levelIncrease,
        [this, &s, &t] {
            s.speed += t.velIncrease;
            s.baseSpeed += t.velIncrease;
            s.quasmoSpeed = s.baseSpeed + kPowerDownBoost;
            hooks_.count("timeDificult++");
        },
        deps_.owner, 0);
    // Only raises a flag, which the next group built turns into a shield. Several ticks before
    // that build still yield one shield.
    shieldPeriod_ = timers.schedule(
        t.timeShieldAppear,
        [this, &s] {
            s.shieldPending = true;
            hooks_.count("timeShieldAppearFun");
        },
        deps_.owner, 0);
}

void OrbizoomField::stopTimers() {
    engine::Timers& timers = deps_.engine.timers();
    timers.cancel(ramp_);
    timers.cancel(shieldPeriod_);
    // This also drops the pending return to baseSpeed, so a speed set by a quasmo stays as it is.
    timers.cancel(quasmoEnd_);
}

bool OrbizoomField::quasmoRunning() const { return deps_.engine.timers().active(quasmoEnd_); }

FallingObject OrbizoomField::place(ObjectKind kind, const Picture& picture, Lane lane, float y, int slot, int name,
                                   bool body) {
    FallingObject o;
    o.type = kind;
    o.group = slot;
    o.name = name;
    o.lane = lane;
    const float side = kObjectSide * W();
    o.image = deps_.engine.addImage(&deps_.objects, picture.name, side, side, picture.base);
    // An object without a picture is still returned, so the other methods test the image before
    // they use it.
    if (!o.image) return o;
    o.image->setPosition(laneX(lane, W()), y);
    // The name joins kind, slot and number, as in "asteroid_2_3" for the first hazard of slot 2.
    o.image->setName(std::string(objectKindName(kind)) + "_" + std::to_string(slot) + "_" + std::to_string(name));
    if (body) {
        engine::BodyOptions b = engine::BodyOptions::circle(static_cast<float>(deps_.tuning.objectsCollisionRadius));
        b.categoryBits = kObjectCategory;
        // The mask names only the ship's category, so falling objects do not collide with one
        // another.
        b.maskBits = kShipCategory;
        b.placedByGame = true; // the mover places it; it must never fall asleep
        deps_.world.addBody(o.image, b);
    }
    return o;
}

// Clearing the handle at the end makes a second drop of the same object do nothing.
void OrbizoomField::drop(FallingObject& o) {
    if (!o.image) return;
    deps_.world.removeBody(*o.image);
    o.image->removeSelf();
    o.image.reset();
}

// The objects are dropped before the slot is overwritten, since the handles needed to remove their
// bodies and pictures go with it.
void OrbizoomField::clearSlot(FallingGroup& g) {
    if (g.reference) drop(*g.reference);
    if (g.collectible) drop(*g.collectible);
    for (FallingObject& h : g.hazards)
        drop(h);
    g = FallingGroup{};
}

// Called once per hazard. When the group counter is a multiple of the period, 0 included, even
// draws give a quasmo in 42 of 100 cases (0.6 x 0.7), tijeras in 18 and an asteroid in 40. At
// other counts it is an asteroid.
std::pair<Picture, ObjectKind> OrbizoomField::isShipOrASteroid() {
    if (deps_.state.groupCounter % kPowerDownPeriod == 0 && draw(1, 10) >= 5)
        return draw(1, 10) <= 7 ? std::pair{look_.quasmo, ObjectKind::quasmo}
                                : std::pair{look_.tijeras, ObjectKind::tijeras};
    return {look_.asteroid[static_cast<std::size_t>(draw(1, 2) - 1)], ObjectKind::asteroid};
}

// Fills one slot at height y, clearing whatever it held. Marker and collectible share a lane that
// gets no hazard, so each group leaves a way through.
void OrbizoomField::createObjects(int slot, float y) {
    FallingGroup& g = groups_[static_cast<std::size_t>(slot - 1)];
    clearSlot(g);
    const Lane markerLane = kLanes[static_cast<std::size_t>(draw(1, 3) - 1)];
    const int hazards = draw(1, 2);

    g.reference = place(ObjectKind::reference, look_.reference, markerLane, y, slot, 1, false);
    if (g.reference->image) g.reference->image->setAlpha(kReferenceAlpha);

    // The bonus picture is drawn even when a pending shield takes the bonus's place.
    const Picture& bonus = look_.bonus[static_cast<std::size_t>(draw(1, 3) - 1)];
    if (deps_.state.shieldPending) {
        // Cleared at once, so that one request gives one shield.
        deps_.state.shieldPending = false;
        g.collectible = place(ObjectKind::shield, look_.shield, markerLane, y, slot, 2, true);
    } else {
        g.collectible = place(ObjectKind::bonus, bonus, markerLane, y, slot, 2, true);
    }

    std::vector<Lane> free;
    for (Lane l : kLanes)
        if (l != markerLane) free.push_back(l);
    // There are at most two hazards and two free lanes, so the draw never meets an empty list.
    // With the marker in the centre, two hazards take left and right.
    for (int h = 0; h < hazards; ++h) {
        const std::size_t pick = static_cast<std::size_t>(draw(1, static_cast<int>(free.size())) - 1);
        const Lane lane = free[pick];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(pick));
        const auto [picture, kind] = isShipOrASteroid();
        g.hazards.push_back(place(kind, picture, lane, y, slot, 3 + h, true));
    }
    // placementOfRebuild measures from this slot when there are three groups.
    lastBuilt_ = slot;
}

// Slot 1 starts on the entry line and each further slot one gap higher: with a gap of 200, slot 3
// starts 400 above the line.
void OrbizoomField::buildGroups() {
    const float entry = static_cast<float>(kEntryLine * H());
    for (int k = 1; k <= deps_.tuning.groupCant; ++k)
        createObjects(k, entry - static_cast<float>((k - 1) * deps_.tuning.gap));
}

float OrbizoomField::placementOfRebuild(int slot) const {
    const float entry = static_cast<float>(kEntryLine * H());
    const float gap = static_cast<float>(deps_.tuning.gap);
    auto markerY = [this](int k) -> std::optional<float> {
        const FallingGroup& g = groups_[static_cast<std::size_t>(k - 1)];
        if (!g.reference || !g.reference->image) return std::nullopt;
        return g.reference->image->y();
    };
    if (deps_.tuning.groupCant == 3) {
        // One gap above the group built just before, that marker not yet moved this frame.
        const auto y = lastBuilt_ > 0 ? markerY(lastBuilt_) : std::nullopt;
        // A marker at -300 with a gap of 200 puts the new group at -500. The entry line serves
        // when there is no marker to measure from.
        return y ? *y - gap : entry;
    }
    // Any other count: above the highest group still falling, never below the entry line,
    // so a rebuilt group neither overlaps another nor appears on the screen.
    std::optional<float> highest;
    for (int k = 1; k <= deps_.tuning.groupCant; ++k) {
        if (k == slot) continue;
        if (const auto y = markerY(k)) highest = highest ? std::min(*highest, *y) : *y;
    }
    // Smaller y is higher. With the entry line at -50 and a gap of 200, a highest marker at 100
    // gives -100, while one at 300 would give 100 and the entry line wins.
    return highest ? std::min(entry, *highest - gap) : entry;
}

void OrbizoomField::changePosAndType(int passedSlot) {
    OrbizoomState& s = deps_.state;
    // Counted before the build, because the choice of hazards reads the counter.
    ++s.groupCounter;
    // Cleared before the placement is worked out, so the marker that has just passed is not
    // measured.
    clearSlot(groups_[static_cast<std::size_t>(passedSlot - 1)]);
    // With three groups the turn names the slot that passed; with any other count the
    // slots can reach the line out of turn, and the one that passed is rebuilt.
    const int slot = deps_.tuning.groupCant == 3 ? s.rebuildTurn : passedSlot;
    createObjects(slot, placementOfRebuild(slot));
    // Turns run from 1 to groupCant and wrap: with three groups, 3 is followed by 1.
    s.rebuildTurn = s.rebuildTurn % deps_.tuning.groupCant + 1;
}

void OrbizoomField::startMover() {
    // Removing the old listener first keeps a repeated start from moving everything twice per
    // frame.
    deps_.engine.removeFrameListener(mover_);
    mover_ = deps_.engine.addFrameListener([this] { moveGroups(); }, deps_.owner);
}

void OrbizoomField::stopMover() {
    deps_.engine.removeFrameListener(mover_);
    mover_ = {};
}

// Moves hazards and collectibles, then rebuilds groups, then moves the markers. The markers come
// last so that a rebuild measures from positions not yet advanced; the old and new markers then
// take the same step and stay one gap apart.
void OrbizoomField::moveGroups() {
    const OrbizoomState& s = deps_.state;
    if (!s.playStarted || s.over) return;
    const float v = static_cast<float>(s.speed);
    for (FallingGroup& g : groups_)
        for (FallingObject& h : g.hazards)
            if (h.image) {
                h.image->setY(h.image->y() + v);
                h.image->setRotation(h.image->rotation() + kTurnDegrees);
            }
    for (FallingGroup& g : groups_)
        if (g.collectible && g.collectible->image) {
            engine::Image& c = *g.collectible->image;
            c.setY(c.y() + v);
            c.setRotation(c.rotation() - kTurnDegrees);
        }
    const float line = static_cast<float>(kRebuildLine * H());
    for (int k = 1; k <= deps_.tuning.groupCant; ++k) {
        const FallingGroup& g = groups_[static_cast<std::size_t>(k - 1)];
        if (g.reference && g.reference->image && g.reference->image->y() >= line) changePosAndType(k);
    }
    for (FallingGroup& g : groups_)
        if (g.reference && g.reference->image) g.reference->image->setY(g.reference->image->y() + v);
}

// Finds the object by its picture and takes it out of its slot before any effect, so a repeated
// event for the same object finds nothing and cannot score or cost a life twice.
void OrbizoomField::onLocalCollision(const engine::CollisionEvent& ev) {
    if (ev.phase != engine::CollisionPhase::began || !ev.other) return;
    // Taken out of its slot's list first; an object already taken counts no more.
    std::optional<FallingObject> hit;
    for (FallingGroup& g : groups_) {
        if (g.collectible && g.collectible->image == ev.other) {
            hit = std::move(g.collectible);
            g.collectible.reset();
            break;
        }
        auto it = std::find_if(g.hazards.begin(), g.hazards.end(),
                               [&](const FallingObject& h) { return h.image == ev.other; });
        if (it != g.hazards.end()) {
            hit = std::move(*it);
            g.hazards.erase(it);
            break;
        }
    }
    if (!hit || !hit->image) return;
    // Read before the drop, which clears the image; the burst is still played at this spot.
    const float x = hit->image->x(), y = hit->image->y();
    const ObjectKind kind = hit->type;
    drop(*hit);

    OrbizoomState& s = deps_.state;
    const OrbizoomTuning& t = deps_.tuning;
    bool vibrates = true;
    FieldSound sound = FieldSound::bad;
    switch (kind) {
    case ObjectKind::asteroid:
        hooks_.count("Collision With Asteroid");
        // A shield spares the life, but the hit is still counted, heard and felt.
        if (!s.shieldOn) {
            s.lives -= 1;
            hooks_.showLives();
        }
        if (s.lives <= 0) hooks_.die(); // shield or not
        sound = FieldSound::crash;
        break;
    case ObjectKind::quasmo:
        hooks_.count("Collision With Quasmo");
        powerDowns(s.quasmoSpeed, false);
        avisoText(look_.quasmoNotice);
        timerPower(t.powerDwnDuration);
        break;
    case ObjectKind::tijeras:
        hooks_.count("Collision With Tijeras");
        powerDowns(s.quasmoSpeed, true);
        avisoText(look_.tijerasNotice);
        break;
    case ObjectKind::bonus:
        hooks_.count("Collision With Bonus");
        s.score += 1;
        hooks_.showScore();
        sound = FieldSound::bonus;
        vibrates = false;
        break;
    case ObjectKind::shield:
        hooks_.count("Collision With Shield");
        // The shield works from this moment until the power bar's callback clears the flag.
        s.shieldOn = true;
        avisoText(look_.shieldNotice);
        timerPower(t.powerUpDuration);
        sound = FieldSound::powerUp;
        break;
    case ObjectKind::reference: return; // markers have no body
    }
    hitSprite(x, y, kind);
    hooks_.sound(sound);
    if (vibrates) hooks_.vibrate();
}

// With scissors the score is halved and the speed argument is not used. Otherwise the speed is
// replaced for powerDwnDuration, and a second hit cancels the earlier end, so the full time starts
// again.
void OrbizoomField::powerDowns(double speed, bool scissors) {
    OrbizoomState& s = deps_.state;
    if (scissors) {
        s.score = halfRoundedUp(s.score);
        hooks_.showScore();
        return;
    }
    s.speed = speed;
    engine::Timers& timers = deps_.engine.timers();
    timers.cancel(quasmoEnd_);
    // baseSpeed is read when the timer fires, so ramp steps taken meanwhile count: from a base of
    // 5, one step of 0.5 makes the speed return to 5.5.
    quasmoEnd_ = timers.schedule(
        deps_.tuning.powerDwnDuration, [&s] { s.speed = s.baseSpeed; }, deps_.owner);
}

// Shield and quasmo share this bar and its callback, so the end of either one clears shieldOn.
void OrbizoomField::timerPower(std::int64_t durationMs) {
    bar_.start(durationMs, [this] { deps_.state.shieldOn = false; });
}

void OrbizoomField::avisoText(const std::string& text) { notice_.show(text); }

void OrbizoomField::hitSprite(float x, float y, ObjectKind kind) {
    burst_.play(kind == ObjectKind::asteroid ? look_.hitAsteroid : look_.hitOther, x, y);
    hooks_.count(kHitCounter);
}

// The slots stay but are empty. With no marker left to reach the rebuild line, the mover builds
// nothing new until createObjects fills them again.
void OrbizoomField::removeObjs() {
    for (FallingGroup& g : groups_)
        clearSlot(g);
    hooks_.count("removeObjs");
}

// Ends only the bar, notice and burst; the timers, the mover and the objects have their own calls,
// stopTimers, stopMover and removeObjs.
void OrbizoomField::takeDown() {
    bar_.cancel();
    notice_.cancel();
    burst_.remove();
}

} // namespace plinkora::orbizoom
