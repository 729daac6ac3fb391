// Hit testing, bubbling, capture and the modal blocker.
#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Engine;
using engine::TouchEvent;
using engine::TouchPhase;

// Injects touches at content coordinates into an engine with an empty default stage, and checks
// which object is hit and which listeners run. The fixture gives each test its own engine, scope
// and log; listen() adds a listener that writes to the log and either takes the touch or lets it
// pass to the parent. Tests build a small tree, call injectTouch() or hitTest(), then compare the
// log or the returned object. Positions given to shapes are their centres, which the chosen points
// depend on. The scope is declared after the engine, so it ends first.
struct TouchFixture : ::testing::Test {
    Engine e{engine::EngineConfig{}};
    engine::Scope owner;
    std::vector<std::string> log;
    // A listener that records "<name>:<phase>" and takes the touch when `take`.
    void listen(const std::shared_ptr<engine::DisplayObject>& o, bool take) {
        o->addTouchListener(
            [this, take](const TouchEvent& ev) {
                log.push_back(ev.target->name() + ":" + engine::touchPhaseName(ev.phase));
                return take;
            },
            owner);
    }
};

TEST_F(TouchFixture, TopmostListenerUnderThePointWinsAndNonListenersAreTransparent) {
    auto back = engine::addRect(&e.stage(), 100, 100, 200, 200);
    back->setName("back");
    auto front = engine::addRect(&e.stage(), 100, 100, 50, 50);
    front->setName("front");
    auto label = engine::addRect(&e.stage(), 100, 100, 50, 50); // no listener, on top
    label->setName("label");
    listen(back, true);
    listen(front, true);
    struct Case {
        float x, y;
        std::string expected;
    };
    // Centred on 100, the front square covers 75 to 125 and the back one 0 to 200. So 100 meets
    // both, 180 only the back, and 300 neither.
    for (const Case& c : std::vector<Case>{{100, 100, "front:began"}, {180, 180, "back:began"}, {300, 300, ""}}) {
        log.clear();
        bool taken = e.injectTouch(TouchPhase::began, c.x, c.y);
        // Ends the touch so that the next row starts afresh. It may log a line of its own, which
        // is why only the first entry is compared.
        e.injectTouch(TouchPhase::cancelled, c.x, c.y);
        EXPECT_EQ(log.empty() ? "" : log.front(), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(taken, !c.expected.empty());
    }
}

TEST_F(TouchFixture, VisibilityRulesAndHitTestable) {
    auto r = engine::addRect(&e.stage(), 50, 50, 40, 40);
    r->setName("r");
    listen(r, true);
    // One row: the object's own visibility, alpha and hit-testable flag, whether its group is
    // visible, and whether the point should hit.
    struct Case {
        bool visible;
        float alpha;
        bool hitTestable;
        bool groupVisible;
        bool hit;
    };
    auto g = engine::addGroup(&e.stage());
    // Moves the rectangle from the stage into the group. The group sits at the origin, so the
    // point to test stays 50, 50.
    g->insert(r);
    // Alpha hides an object from touches only at exactly 0, as 0.01 is still hit. The hit-testable
    // flag overrides the object's own invisibility or zero alpha. A hidden group hides its child
    // even when the child itself is fully visible.
    for (const Case& c : std::vector<Case>{{true, 1, false, true, true},
                                           {false, 1, false, true, false},
                                           {true, 0, false, true, false},
                                           {true, 0.01f, false, true, true},
                                           {false, 1, true, true, true},
                                           {true, 0, true, true, true},
                                           {true, 1, false, false, false}}) {
        r->setVisible(c.visible);
        r->setAlpha(c.alpha);
        r->setHitTestable(c.hitTestable);
        g->setVisible(c.groupVisible);
        EXPECT_EQ(e.hitTest(50, 50) == r.get(), c.hit)
            << c.visible << " " << c.alpha << " " << c.hitTestable << " " << c.groupVisible;
    }
}

TEST_F(TouchFixture, BubblesToParentsUntilTaken) {
    auto outer = engine::addGroup(&e.stage());
    outer->setName("outer");
    auto inner = engine::addGroup(outer.get());
    inner->setName("inner");
    inner->setPosition(100, 100); // nested offsets: the button sits at 110, 120 in content
    auto button = engine::addRect(inner.get(), 10, 20, 20, 20);
    button->setName("button");
    listen(button, false);
    listen(inner, false);
    listen(outer, true);
    EXPECT_EQ(e.hitTest(110, 120), button.get());
    EXPECT_TRUE(e.injectTouch(TouchPhase::began, 110, 120));
    // The names differ from line to line, so the event's target is the object whose listener is
    // running, not the one first hit.
    EXPECT_EQ(log, (std::vector<std::string>{"button:began", "inner:began", "outer:began"}));
    // A group is touched only where one of its children is.
    EXPECT_EQ(e.hitTest(10, 20), nullptr);
}

TEST_F(TouchFixture, CaptureSendsTheRestOfTheTouchToOneObject) {
    // Hides the fixture's scope of the same name. The listener below captures locals of this test
    // by reference, so it must be dropped when the test body ends, before the fixture goes.
    engine::Scope owner;
    auto a = engine::addRect(&e.stage(), 50, 50, 40, 40);
    a->setName("a");
    auto b = engine::addRect(&e.stage(), 200, 50, 40, 40);
    b->setName("b");
    a->addTouchListener(
        [&](const TouchEvent& ev) {
            // Logs the current x and the x where the touch began; the second must stay at 50 while
            // the first moves to 200.
            log.push_back("a:" + std::string(engine::touchPhaseName(ev.phase)) + "@" + std::to_string(int(ev.x)) + "/" +
                          std::to_string(int(ev.xStart)));
            // From here the touch belongs to a, so the later phases at x = 200 reach it although
            // they lie over b.
            if (ev.phase == TouchPhase::began) e.setFocus(a->shared_from_this());
            return true;
        },
        owner);
    listen(b, true);
    e.injectTouch(TouchPhase::began, 50, 50);
    e.injectTouch(TouchPhase::moved, 200, 50);
    e.injectTouch(TouchPhase::ended, 200, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began@50/50", "a:moved@200/50", "a:ended@200/50"}));
    EXPECT_EQ(e.focus(), nullptr); // released at the end of the touch
    log.clear();
    // The same point as before now reaches b, which shows that the capture did not outlast its
    // touch.
    e.injectTouch(TouchPhase::began, 200, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"b:began"}));
}

TEST_F(TouchFixture, ModalBlockerTakesEveryTouchBeneathIt) {
    auto under = engine::addRect(&e.stage(), 50, 50, 40, 40);
    under->setName("under");
    listen(under, true);
    auto overlay = engine::addGroup(&e.stage());
    auto ok = engine::addRect(overlay.get(), 200, 200, 40, 40);
    ok->setName("ok");
    listen(ok, true);
    auto toast = engine::addRect(&e.topLayer(), 160, 400, 40, 40);
    toast->setName("toast");
    listen(toast, true);
    // Touches within the overlay still reach its children, and the top layer stays above the
    // blocker. Anything else is reported as taken without its listener running, so "under" is
    // absent from the log.
    e.setModalBlocker(overlay);
    EXPECT_TRUE(e.injectTouch(TouchPhase::began, 50, 50)); // taken by the blocker
    EXPECT_TRUE(e.injectTouch(TouchPhase::began, 200, 200));
    EXPECT_TRUE(e.injectTouch(TouchPhase::began, 160, 400));
    EXPECT_EQ(log, (std::vector<std::string>{"ok:began", "toast:began"}));
    e.clearModalBlocker();
    log.clear();
    e.injectTouch(TouchPhase::began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"under:began"}));
}

TEST_F(TouchFixture, RemovalInsideAListenerIsSafe) {
    engine::Scope owner;
    auto g = engine::addGroup(&e.stage());
    auto r = engine::addRect(g.get(), 50, 50, 40, 40);
    // Watches the rectangle's lifetime without prolonging it. With r reset below, only the
    // engine's side keeps the object alive until its own listener removes it.
    std::weak_ptr<engine::DisplayObject> weak = r;
    int calls = 0;
    r->addTouchListener(
        [&](const TouchEvent& ev) {
            ++calls;
            ev.target->removeSelf();
            ev.target->removeSelf();
            g->removeSelf();
            return false; // bubbling continues through the now-removed parents safely
        },
        owner);
    g->addTouchListener(
        [&](const TouchEvent&) {
            ++calls;
            return true;
        },
        owner);
    r.reset();
    EXPECT_TRUE(e.injectTouch(TouchPhase::began, 50, 50));
    // The group's listener still runs although the group was removed a moment earlier, so bubbling
    // must hold on to the parents and not look them up in the changed tree.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(weak.expired()); // freed once the dispatch let go of it
    EXPECT_FALSE(e.injectTouch(TouchPhase::began, 50, 50));
}

TEST_F(TouchFixture, RotatedAndScaledObjectsHitByTheirShape) {
    auto bar = engine::addRect(&e.stage(), 160, 200, 100, 10);
    bar->setRotation(90); // now 10 wide, 100 tall
    bar->setName("bar");
    listen(bar, true);
    auto dot = engine::addCircle(&e.stage(), 50, 400, 20);
    dot->setName("dot");
    listen(dot, true);
    struct Case {
        float x, y;
        engine::DisplayObject* hit;
    };
    // Turned by 90 degrees, the bar spans x 155 to 165 and y 150 to 250. The point 200, 200 lies
    // in its unturned shape, so it would hit if rotation were ignored. For the circle of radius
    // 20, the point 66, 416 is 16 off both ways, about 22.6 from the centre, and 68, 400 is 18
    // away.
    for (const Case& c : std::vector<Case>{{160, 160, bar.get()},
                                           {200, 200, nullptr},
                                           {50, 400, dot.get()},
                                           {66, 416, nullptr}, // inside the bounding box, outside the circle
                                           {68, 400, dot.get()}}) {
        EXPECT_EQ(e.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST_F(TouchFixture, ClippingGroupsHideTouchesOutsideTheirArea) {
    auto box = engine::addContainer(&e.stage(), 100, 100);
    box->setPosition(160, 160); // clips to 110..210
    // Placed at the container's centre, it reaches from 10 to 310 across. The point at x = 250 is
    // therefore inside the rectangle and misses only because of the clip.
    auto wide = engine::addRect(box.get(), 0, 0, 300, 20);
    wide->setName("wide");
    listen(wide, true);
    EXPECT_EQ(e.hitTest(200, 160), wide.get());
    EXPECT_EQ(e.hitTest(250, 160), nullptr);
}

} // namespace
