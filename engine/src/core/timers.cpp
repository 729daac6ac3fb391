// Timers and transitions on the engine clock.
#include "engine/timers.hpp"
#include "engine/transitions.hpp"

#include "engine/clock.hpp"
#include "engine/display_object.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include <cmath>
#include <exception>
#include <vector>

namespace engine {

namespace {
// Runs a game callback so that nothing it throws leaves update(): the failure is logged and the
// loop goes on to the next timer or transition. Whatever the callback changed before it threw
// stays changed.
template <class F> void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        logLine(std::string("[engine] ") + what + " failed: " + e.what());
    } catch (...) {
        logLine(std::string("[engine] ") + what + " failed");
    }
}
} // namespace

// ---- Timers ----

Timers::Timers(const Clock& clock) : clock_(clock), alive_(std::make_shared<bool>(true)) {}
Timers::~Timers() = default;

// Stores the timer under a fresh id and ties it to the owner's end. An iteration count of 0
// repeats until cancelled, while a negative count is turned into a single shot. A negative delay
// becomes 0, which makes the timer due at the next update().
TimerId Timers::schedule(std::int64_t delayMs, std::function<void(const TimerEvent&)> fn, Scope& owner,
                         int iterations) {
    if (delayMs < 0) delayMs = 0;
    if (iterations < 0) iterations = 1;
    std::uint64_t id = nextId_++;
    Timer t;
    t.delay = delayMs;
    t.due = clock_.now() + delayMs;
    t.iterations = iterations;
    t.fn = std::move(fn);
    timers_.emplace(id, std::move(t));
    // The scope may end after this object is gone, so the hook holds a weak reference to alive_
    // and touches `this` only while that flag exists. Cancelling an id that has already finished
    // does nothing.
    owner.onEnd([w = std::weak_ptr<bool>(alive_), this, id] {
        if (!w.expired()) cancel(TimerId{id});
    });
    return TimerId{id};
}

TimerId Timers::schedule(std::int64_t delayMs, std::function<void()> fn, Scope& owner, int iterations) {
    // The wrapper handed on is itself never empty, so the test in update() cannot catch an empty
    // fn here; the wrapper has to check for it.
    return schedule(
        delayMs,
        [fn = std::move(fn)](const TimerEvent&) {
            if (fn) fn();
        },
        owner, iterations);
}

void Timers::cancel(TimerId id) { timers_.erase(id.value); }

// Keeps the time left rather than the due time, so the length of the pause does not matter. A
// timer due at 6000 and paused at 5400 keeps 600; resumed at 9000 it is due at 9600. The early
// return on a second pause protects the first `remaining` from being overwritten.
void Timers::pause(TimerId id) {
    auto it = timers_.find(id.value);
    if (it == timers_.end() || it->second.paused) return;
    it->second.paused = true;
    // A timer already overdue when paused keeps 0, not a negative rest, so it fires at the first
    // update() after resume().
    it->second.remaining = std::max<std::int64_t>(0, it->second.due - clock_.now());
}

void Timers::resume(TimerId id) {
    auto it = timers_.find(id.value);
    if (it == timers_.end() || !it->second.paused) return;
    it->second.paused = false;
    it->second.due = clock_.now() + it->second.remaining;
}

bool Timers::active(TimerId id) const { return timers_.count(id.value) != 0; }

bool Timers::paused(TimerId id) const {
    auto it = timers_.find(id.value);
    return it != timers_.end() && it->second.paused;
}

// Works in two passes, because callbacks may add or cancel timers and so change timers_ while it
// would be iterated. Each due timer fires at most once per call, however late the frame is.
void Timers::update() {
    const std::int64_t now = clock_.now();
    std::vector<std::uint64_t> due;
    for (auto& [id, t] : timers_) {
        if (!t.paused && t.due <= now) due.push_back(id);
    }
    // Timers added by a callback wait for the next frame: only the ids due above fire.
    for (std::uint64_t id : due) {
        auto it = timers_.find(id);
        // An earlier callback in this same pass may have cancelled or paused this timer, so it is
        // looked up and tested again.
        if (it == timers_.end() || it->second.paused) continue;
        Timer& t = it->second;
        t.fired++;
        TimerEvent ev{TimerId{id}, t.fired};
        bool last = t.iterations != 0 && t.fired >= t.iterations;
        // The callback runs from a local function object. If it cancels its own timer, the map
        // entry is destroyed but the code being run is not. On the last firing the stored function
        // can be moved, since its entry goes next.
        auto fn = last ? std::move(t.fn) : t.fn;
        if (last) {
            // Erased before the call, so active() is already false inside the final callback. `t`
            // dangles from here on, which is why the event and `last` are worked out first.
            timers_.erase(it);
        } else {
            // Counts from the old due time, not from now, so late frames do not add up to drift.
            // With a delay of 100 and due at 1000, a frame at 1030 sets the next firing to 1100. A
            // timer several periods behind catches up by one firing per update().
            t.due += t.delay;
        }
        guarded("timer", [&] {
            if (fn) fn(ev);
        });
    }
}

// ---- Easing ----

float ease(Easing e, float t) {
    constexpr float kPi = 3.14159265358979323846f;
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
    case Easing::linear: return t;
    case Easing::inQuad: return t * t;
    case Easing::outQuad: return t * (2 - t);
    // Both halves meet at 0.5: the second one gives -1 + (4 - 1) * 0.5 = 0.5 at t = 0.5, so there
    // is no jump at the switch.
    case Easing::inOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Easing::inCubic: return t * t * t;
    case Easing::outCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Easing::inOutCubic: return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
    case Easing::inQuart: return t * t * t * t;
    case Easing::outQuart: {
        float u = t - 1;
        return 1 - u * u * u * u;
    }
    case Easing::inOutQuart: {
        float u = t - 1;
        // The power is even, so the sign of u drops out. At t = 0.75, u is -0.25 and the result is
        // 1 - 8 * 0.00390625 = 0.96875.
        return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
    }
    case Easing::inExpo: return std::pow(2.0f, 10 * (t - 1));
    case Easing::outExpo: return 1 - std::pow(2.0f, -10 * t);
    case Easing::inOutExpo:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    case Easing::inSine: return 1 - std::cos(t * kPi / 2);
    case Easing::outSine: return std::sin(t * kPi / 2);
    case Easing::inOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    }
    return t;
}

// ---- Transitions ----

namespace {
using Getter = float (*)(const DisplayObject&);
using Setter = void (*)(DisplayObject&, float);
struct Prop {
    std::optional<float> TransitionParams::*param;
    Getter get;
    Setter set;
};
// One row per property that can be animated. The row index is also the index into fromEnd,
// startVals and endVals, so a new property needs only a new row here.
const Prop kProps[] = {
    {&TransitionParams::x, [](const DisplayObject& o) { return o.x(); }, [](DisplayObject& o, float v) { o.setX(v); }},
    {&TransitionParams::y, [](const DisplayObject& o) { return o.y(); }, [](DisplayObject& o, float v) { o.setY(v); }},
    {&TransitionParams::xScale, [](const DisplayObject& o) { return o.xScale(); },
     [](DisplayObject& o, float v) { o.setXScale(v); }},
    {&TransitionParams::yScale, [](const DisplayObject& o) { return o.yScale(); },
     [](DisplayObject& o, float v) { o.setYScale(v); }},
    {&TransitionParams::rotation, [](const DisplayObject& o) { return o.rotation(); },
     [](DisplayObject& o, float v) { o.setRotation(v); }},
    {&TransitionParams::alpha, [](const DisplayObject& o) { return o.alpha(); },
     [](DisplayObject& o, float v) { o.setAlpha(v); }},
    {&TransitionParams::width, [](const DisplayObject& o) { return o.width(); },
     [](DisplayObject& o, float v) { o.setWidth(v); }},
    {&TransitionParams::height, [](const DisplayObject& o) { return o.height(); },
     [](DisplayObject& o, float v) { o.setHeight(v); }},
};
} // namespace

Transitions::Transitions(const Clock& clock) : clock_(clock), alive_(std::make_shared<bool>(true)) {}
Transitions::~Transitions() = default;

TransitionId Transitions::to(const std::shared_ptr<DisplayObject>& obj, TransitionParams p, Scope& owner) {
    return add(obj, std::move(p), false, owner);
}

TransitionId Transitions::from(const std::shared_ptr<DisplayObject>& obj, TransitionParams p, Scope& owner) {
    return add(obj, std::move(p), true, owner);
}

// Shared by to() and from(). A null object yields a default id and stores nothing. Start values
// are not read here but when the delay has run out, so a delayed to() begins from wherever the
// object is by then.
TransitionId Transitions::add(const std::shared_ptr<DisplayObject>& obj, TransitionParams p, bool reverse,
                              Scope& owner) {
    if (!obj) return TransitionId{};
    if (p.time < 0) p.time = 0;
    if (p.delay < 0) p.delay = 0;
    std::uint64_t id = nextId_++;
    Item it{obj, obj.get(), std::move(p), reverse, 0, false, {}, {}, {}};
    it.begin = clock_.now() + it.p.delay;
    // from() has to save the present values as its targets before it overwrites them. The given
    // values are applied at once, even when there is a delay, so the object does not show its old
    // state while it waits.
    if (reverse) {
        for (const Prop& pr : kProps) {
            const auto& given = it.p.*pr.param;
            it.fromEnd.push_back(given ? std::optional<float>(pr.get(*obj)) : std::nullopt);
            if (given) pr.set(*obj, *given);
        }
    }
    items_.emplace(id, std::move(it));
    owner.onEnd([w = std::weak_ptr<bool>(alive_), this, id] {
        if (!w.expired()) cancel(TransitionId{id});
    });
    return TransitionId{id};
}

void Transitions::cancel(TransitionId id) { items_.erase(id.value); }

void Transitions::cancelAll(const DisplayObject* obj) {
    // Compares the raw address, so nothing needs locking and an expired object can still be
    // matched.
    std::erase_if(items_, [obj](const auto& kv) { return kv.second.raw == obj; });
}

void Transitions::cancelAll() { items_.clear(); }

bool Transitions::active(TransitionId id) const { return items_.count(id.value) != 0; }

// Walks a snapshot of ids and looks each one up again, since onStart and onComplete may add,
// cancel or clear transitions. Those added by a callback are first handled in the next call.
void Transitions::update() {
    const std::int64_t now = clock_.now();
    std::vector<std::uint64_t> ids;
    ids.reserve(items_.size());
    for (auto& kv : items_)
        ids.push_back(kv.first);
    for (std::uint64_t id : ids) {
        auto found = items_.find(id);
        if (found == items_.end()) continue;
        Item& item = found->second;
        auto obj = item.obj.lock();
        // A released or detached object ends its transition silently: onComplete is not called.
        // This comes before the delay test, so waiting transitions are dropped too.
        if (!obj || obj->detachedFromStage()) {
            items_.erase(found);
            continue;
        }
        if (now < item.begin) continue;
        if (!item.started) {
            item.started = true;
            // Start and end per property, kept parallel to kProps.
            item.startVals.clear();
            item.endVals.clear();
            for (const Prop& pr : kProps) {
                const auto& given = item.p.*pr.param;
                if (!given) {
                    item.startVals.push_back(std::nullopt);
                    item.endVals.push_back(std::nullopt);
                    continue;
                }
                float current = pr.get(*obj);
                if (item.reverse) {
                    item.startVals.push_back(*given);
                    // startVals has just grown, so its size minus one is the index of the current
                    // property in fromEnd.
                    item.endVals.push_back(item.fromEnd[item.startVals.size() - 1]);
                } else {
                    item.startVals.push_back(current);
                    item.endVals.push_back(*given);
                }
            }
            if (item.p.onStart) {
                // A copy is run because the callback may cancel this very transition and destroy
                // the stored function with it.
                auto cb = item.p.onStart;
                guarded("transition start", [&] { cb(*obj); });
                // After the callback `item` and `found` may dangle, so the entry is looked up
                // again. If the object was detached meanwhile, nothing is written to it, and the
                // next update() drops the entry.
                found = items_.find(id);
                if (found == items_.end() || obj->detachedFromStage()) continue;
            }
        }
        Item& cur = found->second;
        // A duration of 0 finishes on the first frame after the delay and avoids a division by
        // zero. With begin 1000, time 400 and now 1100, t is 0.25; outQuad makes that 0.4375, so x
        // going from 100 to 200 is set to 143.75.
        float t = cur.p.time > 0 ? static_cast<float>(now - cur.begin) / static_cast<float>(cur.p.time) : 1.0f;
        bool done = t >= 1.0f;
        float e = done ? 1.0f : ease(cur.p.easing, t);
        for (std::size_t i = 0; i < std::size(kProps); ++i) {
            if (!cur.startVals[i]) continue;
            // The last frame writes the stored end value itself, so the object lands on it without
            // rounding error.
            float v = done ? *cur.endVals[i] : *cur.startVals[i] + (*cur.endVals[i] - *cur.startVals[i]) * e;
            kProps[i].set(*obj, v);
        }
        if (done) {
            auto cb = std::move(cur.p.onComplete);
            // Removed before onComplete runs, so the callback sees the transition as inactive and
            // can start a new one on the same object.
            items_.erase(found);
            if (cb) guarded("transition complete", [&] { cb(*obj); });
        }
    }
}

} // namespace engine
