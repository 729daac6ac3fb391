// Timers, transitions, per-frame listeners and frame phases on the virtual clock.
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include "engine_test/log_capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Easing;
using engine::Engine;
using engine::EngineConfig;
using engine::TransitionParams;

// Checks that time-driven callbacks land on exact virtual milliseconds, by stepping a headless
// engine with runFrames() or advance() and comparing what the callbacks recorded with fixed
// values. A test registers callbacks that capture its locals by reference, runs frames, then reads
// those locals. Registrations are tied to a Scope, whose end drops them. The expected times rest
// on frame k falling at k * 1000 / 30 ms, rounded, so a change of frame rate or rounding shifts
// nearly all the numbers here.
EngineConfig headless() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// Rounding is applied to the total and not added up frame by frame: 33.3, 66.7, 100 and 133.3 give
// 33, 67, 100 and 133. Thirty frames therefore make exactly 1000 ms, where thirty steps of 33
// would give 990.
TEST(FrameClock, FrameKHappensAtRoundedMilliseconds) {
    engine::Scope owner;
    Engine e(headless());
    std::vector<std::int64_t> seen;
    e.addFrameListener([&] { seen.push_back(e.clock().now()); }, owner);
    e.runFrames(4);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{33, 67, 100, 133}));
    e.runFrames(26);
    EXPECT_EQ(e.clock().now(), 1000);
    // advance() runs whole frames until at least that much time has passed.
    e.advance(50);
    // From 1000, one frame reaches 1033, only 33 ms on, so a second is run to 1067. That makes 4 +
    // 26 + 2 = 32 frames.
    EXPECT_EQ(e.clock().now(), 1067);
    EXPECT_EQ(e.frameCount(), 32);
}

// Honest waits: while the app waits on the outside world, a headless frame waits for real
// time; otherwise the virtual clock races ahead. Bounds are one-sided, so a busy machine
// cannot fail them.
TEST(FrameClock, KeepsToRealTimeOnlyWhileAWaitOnTheOutsideHolds) {
    using Steady = std::chrono::steady_clock;
    // Measures on the steady clock, which changes to the system time cannot disturb. The cast
    // drops the fraction, so 400.9 ms reads as 400.
    const auto realMsOf = [](const std::function<void()>& run) {
        const auto start = Steady::now();
        run();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
    };
    engine::Scope owner;
    EngineConfig config = headless();
    config.paceToRealTime = true;
    Engine e(config);
    bool inFlight = false;
    // The predicate reads inFlight by reference, so flipping the local switches pacing on and off
    // without registering again.
    e.addRealTimeWait([&] { return inFlight; }, owner);

    EXPECT_LT(realMsOf([&] { e.advance(20000); }), 10000); // nothing in flight: as fast as it can
    inFlight = true;
    const std::int64_t appBefore = e.clock().now();
    const auto paced = realMsOf([&] { e.advance(400); });
    // The extra 1 makes up for the fraction realMsOf cuts off; without it a run that kept pace
    // could seem up to a millisecond short.
    EXPECT_GE(paced + 1, e.clock().now() - appBefore); // app time did not outrun real time
    // The wait ends with the reply: the clock races again at once.
    inFlight = false;
    EXPECT_LT(realMsOf([&] { e.advance(20000); }), 10000);

    // Without the setting (the tests' engines) nothing is paced.
    Engine unpaced(headless());
    // This wait never ends, so the run can finish quickly only if paceToRealTime, left unset here,
    // decides whether waits are looked at for pacing.
    unpaced.addRealTimeWait([] { return true; }, owner);
    EXPECT_LT(realMsOf([&] { unpaced.advance(20000); }), 10000);
}

// A reply that comes in part-way through a frame's wait ends the wait: a download each
// frame on loopback does not cost a whole frame of real time apiece.
TEST(FrameClock, AWaitEndsWhenTheReplyIsIn) {
    using Steady = std::chrono::steady_clock;
    engine::Scope owner;
    EngineConfig config = headless();
    config.paceToRealTime = true;
    Engine e(config);
    // Counts the looks within one frame. The network hook sets it back to 0 each frame, so the
    // predicate answers true, true, false and every frame has a fresh wait to sit through.
    int asked = 0;
    // Each frame sends a request whose reply is in by the wait's third look.
    e.addFrameHook(
        engine::FramePhase::network, [&] { asked = 0; }, owner);
    e.addRealTimeWait([&] { return ++asked < 3; }, owner);
    const auto start = Steady::now();
    e.advance(20000);
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
    EXPECT_LT(realMs, 10000); // paced by whole frames it would take 20 s
}

// Each callback adds one letter, so the string is the order of the phases: network, input, timers,
// transitions, frame listeners, physics, render. The hooks are registered in a different order on
// purpose: registration order would put P first.
TEST(FrameClock, PhasesRunInOrder) {
    engine::Scope owner;
    Engine e(headless());
    std::string order;
    using P = engine::FramePhase;
    e.addFrameHook(
        P::physics, [&] { order += "P"; }, owner);
    e.addFrameHook(
        P::network, [&] { order += "N"; }, owner);
    e.addFrameHook(
        P::render, [&] { order += "R"; }, owner);
    e.addFrameHook(
        P::input, [&] { order += "I"; }, owner);
    e.addFrameListener([&] { order += "E"; }, owner);
    // A delay of 0 is due on the very next frame, which puts the timer in the same single frame as
    // the hooks.
    e.timers().schedule(
        0, [&] { order += "T"; }, owner);
    auto box = engine::addRect(&e.stage(), 0, 0, 1, 1);
    TransitionParams p;
    p.time = 10;
    p.x = 5;
    // With no delay set, the start callback also falls in the first frame, and marks where
    // transitions are stepped.
    p.onStart = [&](engine::DisplayObject&) { order += "X"; };
    e.transitions().to(box, p, owner);
    e.frame();
    EXPECT_EQ(order, "NITXEPR");
}

TEST(Timers, FireOnTheirFramesWithCounts) {
    // One row: a timer's delay and iteration count (0 repeats forever), how many frames to run,
    // and the clock readings at which it must fire.
    struct Case {
        std::int64_t delay;
        int iterations;
        int frames;
        std::vector<std::int64_t> expectedTimes;
    };
    // In the 50 ms row the due times are 50, 100, 150 and 200, and each fires on the first frame
    // at or after it: 67, 100, 167, 200. Counting the next 50 ms from the actual firing at 67
    // would give 117 and push the second one to 133.
    const std::vector<Case> cases = {
        {1000, 1, 60, {1000}},
        {1000, 3, 150, {1000, 2000, 3000}},
        {100, 0, 12, {100, 200, 300, 400}}, // forever; 12 frames = 400 ms
        {50, 0, 6, {67, 100, 167, 200}},    // at most once a frame, no drift
        {0, 2, 5, {33, 67}},
        {150, 1, 3, {}}, // not yet due after 100 ms
    };
    for (const auto& c : cases) {
        // A new engine for each row starts the clock at 0, so the expected times can be absolute.
        Engine e(headless());
        engine::Scope owner;
        std::vector<std::int64_t> times;
        std::vector<int> counts;
        e.timers().schedule(
            c.delay,
            [&](const engine::TimerEvent& ev) {
                times.push_back(e.clock().now());
                // The count is 1 on the first firing, which the loop below checks against the
                // index plus one.
                counts.push_back(ev.count);
            },
            owner, c.iterations);
        e.runFrames(c.frames);
        EXPECT_EQ(times, c.expectedTimes) << "delay " << c.delay << " x" << c.iterations;
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], static_cast<int>(i) + 1);
    }
}

TEST(Timers, CancelIsSafeTwiceAfterTheEndAndFromInside) {
    engine::Scope owner;
    Engine e(headless());
    auto& t = e.timers();
    int a = 0, b = 0;
    auto ida = t.schedule(
        100, [&] { ++a; }, owner, 1);
    e.advance(200);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(t.active(ida));
    t.cancel(ida); // finished
    t.cancel(ida);

    // Declared ahead of schedule() because the callback captures it by reference. The id is
    // assigned before a frame can run the callback, so the callback sees its own timer's id.
    engine::TimerId idb;
    idb = t.schedule(
        100,
        [&] {
            ++b;
            t.cancel(idb);
            t.cancel(idb);
        },
        owner, 0);
    e.advance(1000);
    // The timer repeats forever and had 1000 ms to run, so a single firing shows that a cancel
    // from inside stops the repeats as well.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(t.count(), 0u);

    int c = 0;
    auto idc = t.schedule(
        100, [&] { ++c; }, owner, 0);
    // The clock stands at 1200, so the timer is due at 1300 and 1400. Advancing 250 ms ends on the
    // frame at 1467, before the third firing at 1500, hence the count of 2 below.
    e.advance(250);
    t.cancel(idc);
    e.advance(1000);
    EXPECT_EQ(c, 2);
}

TEST(Timers, PauseKeepsTheRemainingTime) {
    engine::Scope owner;
    Engine e(headless());
    std::vector<std::int64_t> at;
    auto id = e.timers().schedule(
        300, [&] { at.push_back(e.clock().now()); }, owner, 1);
    // 100 ms is exactly three frames, so no rounding enters the remaining time.
    e.advance(100); // 100 elapsed, 200 remain
    e.timers().pause(id);
    EXPECT_TRUE(e.timers().paused(id));
    e.advance(1000); // paused: nothing
    EXPECT_TRUE(at.empty());
    e.timers().resume(id); // now 1100: due at 1300
    e.advance(400);
    EXPECT_EQ(at, (std::vector<std::int64_t>{1300}));
}

// A timer added while timers are being run must not join that same pass, or a zero-delay timer
// that adds another could keep one frame going forever. The outer one fires at 33 and the inner at
// 67. The third frame adds nothing, so a schedule() without an iteration count fires once.
TEST(Timers, TimerAddedByATimerWaitsForTheNextFrame) {
    engine::Scope owner;
    Engine e(headless());
    std::vector<std::int64_t> at;
    e.timers().schedule(
        33,
        [&] {
            at.push_back(e.clock().now());
            e.timers().schedule(
                0, [&] { at.push_back(e.clock().now()); }, owner);
        },
        owner);
    e.runFrames(3);
    EXPECT_EQ(at, (std::vector<std::int64_t>{33, 67}));
}

TEST(Transitions, ReachExactEndValuesAndCallBackOnce) {
    engine::Scope owner;
    Engine e(headless());
    // The easings share one engine, so each round starts at a later clock time; delays must count
    // from the call to to(), not from zero.
    for (Easing easing : {Easing::linear, Easing::outExpo, Easing::inOutQuad, Easing::inCubic, Easing::inOutSine}) {
        auto r = engine::addRect(&e.stage(), 10, 20, 30, 40);
        int starts = 0, completes = 0;
        TransitionParams p;
        p.time = 250;
        p.delay = 100;
        p.easing = easing;
        // The fractional targets here, such as 123.25 and 0.25, are exact in binary floating
        // point, so the checks can use plain equality. They hold only if the last step stores the
        // target itself and not an interpolated value close to it.
        p.x = 123.25f;
        p.y = -7;
        p.alpha = 0.25f;
        p.xScale = 2;
        p.yScale = 0.5f;
        p.rotation = 90;
        p.width = 64;
        // A target of zero must count as given. If 0 were taken for "not set", the height would
        // stay at 40.
        p.height = 0;
        p.onStart = [&](engine::DisplayObject&) { ++starts; };
        p.onComplete = [&](engine::DisplayObject& o) {
            ++completes;
            EXPECT_EQ(o.x(), 123.25f); // already at the end when called
        };
        e.transitions().to(r, p, owner);
        // Two frames are about 67 ms, still inside the 100 ms delay: the start callback must wait
        // and x must keep its old value.
        e.runFrames(2);
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(r->x(), 10);
        e.advance(1000);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(r->x(), 123.25f);
        EXPECT_EQ(r->y(), -7);
        EXPECT_EQ(r->alpha(), 0.25f);
        EXPECT_EQ(r->xScale(), 2);
        EXPECT_EQ(r->yScale(), 0.5f);
        EXPECT_EQ(r->rotation(), 90);
        EXPECT_EQ(r->width(), 64);
        EXPECT_EQ(r->height(), 0);
        r->removeSelf();
    }
    EXPECT_EQ(e.transitions().count(), 0u);
}

TEST(Transitions, LinearMidpointAndFrom) {
    engine::Scope owner;
    Engine e(headless());
    auto r = engine::addRect(&e.stage(), 0, 0, 10, 10);
    TransitionParams p;
    p.time = 1000;
    p.x = 300;
    e.transitions().to(r, p, owner);
    // 500 ms is exactly fifteen frames, half of the 1000 ms, so a linear move from 0 to 300 stands
    // at 150.
    e.advance(500);
    EXPECT_NEAR(r->x(), 150, 0.01);

    auto f = engine::addRect(&e.stage(), 50, 0, 10, 10);
    TransitionParams q;
    q.time = 100;
    q.alpha = 0;
    q.y = 200;
    q.delay = 100;
    e.transitions().from(f, q, owner); // shown at the given values at once, also during the delay
    EXPECT_EQ(f->alpha(), 0);
    EXPECT_EQ(f->y(), 200);
    // Still within the 100 ms delay, so the given alpha has to hold and not begin to drift back.
    e.advance(67);
    EXPECT_EQ(f->alpha(), 0);
    e.advance(300);
    // The end values are those the object had before from() was called: alpha 1 and y 0. They have
    // to be read before the given values overwrite them.
    EXPECT_EQ(f->alpha(), 1);
    EXPECT_EQ(f->y(), 0);
}

TEST(Transitions, EasingCurvesHitTheirEnds) {
    // Walks the enum by number, so it covers the values from 0 up to inOutSine. An easing placed
    // after inOutSine would go unchecked until this bound is moved.
    for (int i = 0; i <= static_cast<int>(Easing::inOutSine); ++i) {
        auto ez = static_cast<Easing>(i);
        EXPECT_EQ(engine::ease(ez, 0), 0) << i;
        EXPECT_EQ(engine::ease(ez, 1), 1) << i;
        float mid = engine::ease(ez, 0.5f);
        EXPECT_GT(mid, 0) << i;
        EXPECT_LT(mid, 1) << i;
    }
    // The usual curve 1 - 2^(-10t) gives 0.75 at 0.2. At 1 it gives only about 0.999, so the exact
    // end demanded above does not come from that formula alone.
    EXPECT_GT(engine::ease(Easing::outExpo, 0.2f), 0.7f); // fast start, slow end
    EXPECT_LT(engine::ease(Easing::inQuad, 0.5f), 0.5f);
}

TEST(Transitions, CancelOneAllOfAnObjectAndAll) {
    engine::Scope owner;
    Engine e(headless());
    auto a = engine::addRect(&e.stage(), 0, 0, 10, 10);
    auto b = engine::addRect(&e.stage(), 0, 0, 10, 10);
    int completes = 0;
    // Builds a 100 ms move in x that counts its completion. The count is shared by all the moves
    // made here, so its total tells how many of them ran to their end.
    auto mk = [&](float x) {
        TransitionParams p;
        p.time = 100;
        p.x = x;
        p.onComplete = [&](engine::DisplayObject&) { ++completes; };
        return p;
    };
    auto t1 = e.transitions().to(a, mk(10), owner);
    TransitionParams alphaOnly;
    alphaOnly.time = 100;
    alphaOnly.alpha = 0.5f;
    e.transitions().to(a, alphaOnly, owner); // a second one on the same object
    e.transitions().to(b, mk(20), owner);
    e.transitions().cancel(t1);
    e.transitions().cancel(t1);
    e.advance(200);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(a->alpha(), 0.5f);
    EXPECT_EQ(b->x(), 20);
    // Only b's move counts: a's was cancelled, and the alpha change carries no completion
    // callback. That the alpha still arrived shows that cancelling by id leaves other transitions
    // on the same object alone.
    EXPECT_EQ(completes, 1);

    e.transitions().to(a, mk(30), owner);
    e.transitions().to(b, mk(30), owner);
    e.transitions().cancelAll(a.get());
    e.advance(200);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), 30);

    e.transitions().to(a, mk(40), owner);
    e.transitions().to(b, mk(40), owner);
    e.transitions().cancelAll();
    e.advance(200);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), 30);
    // One more than before, from b's move to 30. The moves to 40 were cancelled before a frame
    // ran, so they neither moved anything nor completed.
    EXPECT_EQ(completes, 2);
}

TEST(Transitions, CancelAndRemovalFromInsideTheirOwnCallbacks) {
    engine::Scope owner;
    Engine e(headless());
    int completes = 0;
    auto done = [&](engine::DisplayObject&) { ++completes; };
    auto params = [&](float x, std::int64_t time = 100) {
        TransitionParams p;
        p.time = time;
        p.x = x;
        p.onComplete = done;
        return p;
    };

    // Cancelled by its own start: nothing moves, no completion.
    auto a = engine::addRect(&e.stage(), 0, 0, 10, 10);
    // Filled in by the return value of to() and read by the start callback, which works because
    // the callback runs during a later frame and not inside to().
    engine::TransitionId selfId;
    TransitionParams pa = params(50);
    pa.onStart = [&](engine::DisplayObject&) {
        e.transitions().cancel(selfId);
        e.transitions().cancel(selfId);
    };
    selfId = e.transitions().to(a, pa, owner);

    // Its object removed by its own start: dropped without a completion.
    auto b = engine::addRect(&e.stage(), 0, 0, 10, 10);
    TransitionParams pb = params(50);
    pb.onStart = [](engine::DisplayObject& o) { o.removeSelf(); };
    e.transitions().to(b, pb, owner);

    // A completion that cancels everything, its own finished transition included, stops
    // a longer one still running on another object.
    auto c = engine::addRect(&e.stage(), 0, 0, 10, 10);
    auto d = engine::addRect(&e.stage(), 0, 0, 10, 10);
    engine::TransitionId cId;
    TransitionParams pc = params(30);
    pc.onComplete = [&](engine::DisplayObject& o) {
        ++completes;
        e.transitions().cancel(cId);
        e.transitions().cancelAll(&o);
        // c ends at 100 ms while d needs 300, so d is stopped part-way. The 500 ms run below would
        // have taken it to 60.
        e.transitions().cancelAll();
    };
    cId = e.transitions().to(c, pc, owner);
    e.transitions().to(d, params(60, 300), owner);

    e.advance(500);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), 0);
    EXPECT_TRUE(b->removed());
    EXPECT_EQ(c->x(), 30);
    EXPECT_GT(d->x(), 0);
    EXPECT_LT(d->x(), 60);
    // Only c's completion is counted. The transitions on a and b would have added to it through
    // the shared callback had they not been dropped at their start.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(e.transitions().count(), 0u);
}

TEST(Transitions, ChainedFromCompletionAndRemovedTargets) {
    engine::Scope owner;
    Engine e(headless());
    auto r = engine::addRect(&e.stage(), 0, 0, 10, 10);
    int completes = 0;
    TransitionParams p;
    p.time = 100;
    p.x = 100;
    p.onComplete = [&](engine::DisplayObject&) {
        ++completes;
        TransitionParams back;
        back.time = 100;
        back.x = 0;
        back.onComplete = [&](engine::DisplayObject& o) {
            ++completes;
            o.removeSelf();
            o.removeSelf();
        };
        // Starts a new transition on the same object from inside the completion. The one that is
        // ending must not take the new one down with it, and the new one begins at x = 100, where
        // the first left it.
        e.transitions().to(r, back, owner);
    };
    e.transitions().to(r, p, owner);
    e.advance(500);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(r->x(), 0);
    EXPECT_TRUE(r->removed());

    // A removed object (or one whose group was removed) stops, without callbacks.
    auto g = engine::addGroup(&e.stage());
    auto child = engine::addRect(g.get(), 0, 0, 10, 10);
    TransitionParams q;
    q.time = 100;
    q.x = 50;
    q.onComplete = [&](engine::DisplayObject&) { ++completes; };
    e.transitions().to(child, q, owner);
    // One frame lets the child set off, about a third of its 100 ms, so the removal hits a running
    // transition and not a waiting one.
    e.frame();
    g->removeSelf();
    e.advance(300);
    EXPECT_EQ(completes, 2);
    EXPECT_LT(child->x(), 50);
    EXPECT_EQ(e.transitions().count(), 0u);
}

TEST(EnterFrame, AddedListenersStartNextFrameAndMayRemoveThemselves) {
    engine::Scope owner;
    Engine e(headless());
    std::vector<std::string> log;
    engine::ListenerId self;
    self = e.addFrameListener(
        [&] {
            log.push_back("a");
            e.removeFrameListener(self);
            // Runs after the listener has removed itself and still uses its captures, so the
            // function being called has to stay alive until it returns.
            e.addFrameListener([&] { log.push_back("b"); }, owner);
        },
        owner);
    e.runFrames(3);
    // The first frame logs only "a", since b was added during it; the next two log "b". An "a" on
    // the second frame would mean the removal had failed.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
}

TEST(Scope, EndingDropsEverythingItRegistered) {
    engine::Scope owner;
    Engine e(headless());
    auto r = engine::addRect(&e.stage(), 0, 0, 10, 10);
    int timer = 0, frame = 0, done = 0, hook = 0, platform = 0, touch = 0;
    {
        engine::Scope s;
        e.timers().schedule(
            100, [&] { ++timer; }, s, 0);
        e.addFrameListener([&] { ++frame; }, s);
        e.addFrameHook(
            engine::FramePhase::physics, [&] { ++hook; }, s);
        e.addPlatformListener([&](const engine::PlatformEvent&) { return ++platform > 0; }, s);
        r->addTouchListener([&](const engine::TouchEvent&) { return ++touch > 0; }, s);
        TransitionParams p;
        p.time = 1000;
        p.x = 100;
        p.onComplete = [&](engine::DisplayObject&) { ++done; };
        e.transitions().to(r, p, s);
        // bind() wraps a function so that calling it after the scope has ended does nothing. If
        // the late call got through, done would become 100.
        auto late = s.bind(std::function<void(int)>([&](int v) { done += v; }));
        e.advance(200);
        EXPECT_GT(timer, 0);
        EXPECT_GT(frame, 0);
        s.end();
        late(100); // a completion arriving after the owner is gone
    }
    // Counts are taken after the end and compared again after 2000 ms more, by which time the 1000
    // ms transition would also have completed and raised done.
    int t0 = timer, f0 = frame, h0 = hook;
    e.advance(2000);
    EXPECT_FALSE(e.injectPlatformEvent({engine::PlatformEvent::Type::suspend, "", "", ""}));
    EXPECT_FALSE(e.injectTouch(engine::TouchPhase::began, 0, 0));
    EXPECT_EQ(timer, t0);
    EXPECT_EQ(frame, f0);
    EXPECT_EQ(hook, h0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(platform, 0);
    EXPECT_EQ(touch, 0);
    EXPECT_LT(r->x(), 100);
}

TEST(Scope, OutlivingTheEngineIsHarmless) {
    // Declared outside the block so that the engine is destroyed first while the scope still holds
    // its registrations.
    engine::Scope s;
    {
        Engine e(headless());
        e.timers().schedule(
            100, [] {}, s, 0);
        e.addFrameListener([] {}, s);
        auto r = engine::addRect(&e.stage(), 0, 0, 1, 1);
        e.transitions().to(r, TransitionParams{}, s);
    }
    s.end(); // must not reach the destroyed engine (the sanitizers catch it)
}

TEST(Listeners, AThrowingCallbackIsLoggedAndTheLoopGoesOn) {
    engine::Scope owner;
    Engine e(headless());
    std::vector<std::string> lines;
    auto log = std::make_unique<engine::testing::LogCapture>(true);
    int after = 0;
    e.timers().schedule(
        0, [] { throw std::runtime_error("boom"); }, owner);
    e.addFrameListener([&] { ++after; }, owner);
    // Timers run before frame listeners, so the throw comes first in frame one. A count of 2 shows
    // that the rest of that same frame still ran.
    e.runFrames(2);
    lines = log->lines;
    log.reset();
    EXPECT_EQ(after, 2);
    // A fatal check, because the next line indexes the first element. A single line also shows
    // that the timer was not fired again on the second frame.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

} // namespace
