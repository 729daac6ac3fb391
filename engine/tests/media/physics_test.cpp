// The physics world: filters, event timing and removal during delivery, gravity and
// scale, game-placed and simulated bodies, sensors, bodies going with their objects.
#include "engine/group.hpp"
#include "engine/physics.hpp"
#include "engine/scope.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::BodyOptions;
using engine::BodyType;
using engine::CollisionEvent;
using engine::CollisionPhase;
using engine::PhysicsWorld;

// The smallest object that can carry a body: it draws nothing, and its name is what identifies it
// in the recorded event lines.
class Dot : public engine::DisplayObject {
  public:
    explicit Dot(std::string n = {}) : DisplayObject(engine::Kind::circle) { setName(std::move(n)); }
    void draw(engine::detail::DrawContext&, const engine::Affine&, float) override {}
};

// The object has no parent and the returned pointer is its only owner, which the tests on object
// lifetime depend on.
std::shared_ptr<Dot> dot(const std::string& name, float x, float y) {
    auto d = std::make_shared<Dot>(name);
    d->setPosition(x, y);
    return d;
}

// The options are taken by value and returned, so a factory call can be wrapped in place without
// touching anyone else's copy.
BodyOptions filtered(BodyOptions o, std::uint16_t category, std::uint16_t mask) {
    o.categoryBits = category;
    o.maskBits = mask;
    return o;
}

// "began a b" / "ended a b" lines as a world listener sees them, names sorted.
struct Recorder {
    std::vector<std::string> lines;
    void operator()(const CollisionEvent& e) {
        // Which of the two objects is the target is not something the tests rely on, so the names
        // are sorted: a pair of player and ball is always written "ball player".
        std::string a = e.target->name(), b = e.other->name();
        if (b < a) std::swap(a, b);
        lines.push_back(std::string(engine::collisionPhaseName(e.phase)) + " " + a + " " + b);
    }
};

// The base of most tests here: a started world with its default gravity and one listener for all
// collisions, which writes into `rec`. Steps are taken by hand, each a thirtieth of a second, so
// the results do not depend on real time.
struct World : ::testing::Test {
    PhysicsWorld world;
    // It is declared after the world and so destroyed before it, which ends the listener while the
    // world still exists.
    engine::Scope owner;
    Recorder rec;
    void SetUp() override {
        world.start();
        world.addCollisionListener([this](const CollisionEvent& e) { rec(e); }, owner);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.step();
    }
};

// ---- Filters ----

struct FilterCase {
    const char* what;
    // A pair collides only if each mask contains the other's category. Player (1/2) and floor
    // (1/6) fail because 2 & 1 is 0. In the one-sided case 1 & 1 passes but 1 & 2 does not, and a
    // single refusal is enough.
    std::uint16_t catA, maskA, catB, maskB;
    bool collide;
};

TEST_F(World, CategoryAndMaskDecideWhoCollides) {
    const FilterCase cases[] = {
        {"falling with falling (2/3 each)", 2, 3, 2, 3, true},
        {"falling with player (2/3, 1/2)", 2, 3, 1, 2, true},
        {"ship with hazard (1/2, 2/1)", 1, 2, 2, 1, true},
        {"hazard with hazard (2/1 each)", 2, 1, 2, 1, false},
        {"player with floor (1/2, 1/6)", 1, 2, 1, 6, false},
        {"only one side accepts the other", 1, 1, 2, 1, false},
        {"default filters", 0x0001, 0xFFFF, 0x0001, 0xFFFF, true},
    };
    // Without gravity, the push of a collision is the only thing that can change the gap between
    // the two dots.
    world.setGravity(0, 0);
    float y = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.lines.clear();
        auto a = dot("a", 100, y), b = dot("b", 112, y); // radii 10: overlapping by 8
        ASSERT_TRUE(world.addBody(a, filtered(BodyOptions::circle(10), c.catA, c.maskA)));
        ASSERT_TRUE(world.addBody(b, filtered(BodyOptions::circle(10), c.catB, c.maskB)));
        steps(10);
        EXPECT_EQ(rec.lines, c.collide ? std::vector<std::string>{"began a b"} : std::vector<std::string>{});
        // A pair that collides is pushed apart; one that does not passes through untouched.
        float gap = b->x() - a->x();
        if (c.collide) {
            // Two circles of radius 10 just touch at a distance of 20. The half unit of slack
            // allows for the small overlap a solver may leave.
            EXPECT_GT(gap, 19.5f);
        } else {
            EXPECT_FLOAT_EQ(gap, 12.0f);
        }
        // The pair is removed and the next one is placed 100 units lower, so no case can touch the
        // bodies of another.
        world.removeBody(*a);
        world.removeBody(*b);
        y += 100;
    }
}

// ---- Event timing ----

TEST_F(World, EventsArriveAfterTheStepWithObjectsAlreadyMoved) {
    // This scope hides the fixture's one. The listener below captures locals by reference, so it
    // has to end with the test body and not with the fixture.
    engine::Scope owner;
    auto floor = dot("floor", 160, 200);
    auto ball = dot("ball", 160, 100);
    ASSERT_TRUE(world.addBody(floor, BodyOptions::rectangle(300, 20, BodyType::staticBody)));
    ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(10)));

    bool began = false, addedInside = false;
    float ballYAtEvent = 0;
    auto late = dot("late", 20, 20);
    world.addCollisionListener(
        ball,
        [&](const CollisionEvent& e) {
            if (e.phase != CollisionPhase::began) return;
            began = true;
            EXPECT_EQ(e.target, ball);
            EXPECT_EQ(e.other, floor);
            ballYAtEvent = ball->y();
            // A world still inside its step would refuse both.
            addedInside = world.addBody(late, BodyOptions::circle(5));
            world.removeBody(*floor);
        },
        owner);
    // The floor's top is at 190, so the ball of radius 10 touches it at about 180, after a fall of
    // some 80 units. That takes well under a second, and the limit of 120 steps only stops a
    // broken world from looping for ever.
    for (int step = 0; !began && step < 120; ++step)
        world.step();
    ASSERT_TRUE(began);
    EXPECT_FLOAT_EQ(ballYAtEvent, ball->y()); // synced before delivery, not mid-step
    EXPECT_GT(ball->y(), 170.0f);
    EXPECT_TRUE(addedInside);
    EXPECT_TRUE(world.hasBody(*late));
    EXPECT_FALSE(world.hasBody(*floor));
    EXPECT_TRUE(rec.lines.empty()); // the floor went before the world listener's turn
    float y = ball->y();
    steps(30);
    EXPECT_GT(ball->y(), y + 50); // nothing holds the ball any more
}

// ---- Removal during delivery ----

enum class Removal { removeSelf, removeBody };

TEST_F(World, RemovingAnObjectInsideAnEventCutsOffItsLaterEvents) {
    engine::Scope owner;
    // The first mode takes the object itself away and its body must follow. The second removes
    // just the body and leaves the object alone. Both must have the same effect on the events
    // still waiting.
    const Removal modes[] = {Removal::removeSelf, Removal::removeBody};
    world.setGravity(0, 0);
    for (Removal mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        rec.lines.clear();
        // The bomb overlaps both b and c; b and c overlap each other too.
        auto bomb = dot("bomb", 100, 100), b = dot("b", 100, 115), c = dot("c", 112, 108);
        ASSERT_TRUE(world.addBody(bomb, BodyOptions::circle(10)));
        ASSERT_TRUE(world.addBody(b, BodyOptions::circle(10)));
        ASSERT_TRUE(world.addBody(c, BodyOptions::circle(10)));
        // The bomb is 15 units from b and about 14.4 from c, both less than the 20 at which they
        // touch. Two contacts therefore begin in the same step, and without the cut-off its
        // listener would be called twice.
        int bombCalls = 0;
        world.addCollisionListener(
            bomb,
            [&, mode](const CollisionEvent& e) {
                ++bombCalls;
                if (mode == Removal::removeSelf) e.target->removeSelf();
                if (mode == Removal::removeBody) world.removeBody(*e.target);
            },
            owner);
        world.step();
        EXPECT_EQ(bombCalls, 1);
        // The bomb's own listener runs before the world's, so not even the contact that
        // removed it reaches the world listener.
        EXPECT_EQ(rec.lines, std::vector<std::string>{"began b c"});
        EXPECT_EQ(world.bodyCount(), 2u);
        EXPECT_FALSE(world.hasBody(*bomb));
        // Further steps show that the end of the old contacts is not reported to the removed bomb
        // either.
        steps(5);
        EXPECT_EQ(bombCalls, 1);
        // Stopping drops b and c, so the second mode starts in an empty world. The fixture's
        // listener must survive this, as the same recorded line is expected again.
        world.stop();
        world.start();
    }
}

TEST(PhysicsWorldLife, AListenerMayDestroyTheWorldMidDelivery) {
    // It is declared before the world and so outlives it. When it ends, it still holds a listener
    // of a world that is already gone, and that must do no harm.
    engine::Scope owner;
    auto owned = std::make_unique<PhysicsWorld>();
    owned->start();
    owned->setGravity(0, 0);
    // Each dot overlaps the two others, so three contacts begin in one step. A count of 1 shows
    // that the rest of the delivery is abandoned once the world has been destroyed.
    auto a = dot("a", 100, 100), b = dot("b", 105, 100), c = dot("c", 95, 100);
    for (auto& d : {a, b, c})
        ASSERT_TRUE(owned->addBody(d, BodyOptions::circle(10)));
    int calls = 0;
    owned->addCollisionListener(
        [&](const CollisionEvent&) {
            ++calls;
            owned.reset(); // the scene that owns it ends from inside its own collision
        },
        owner);
    owned->step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(World, BodiesGoWithTheirObjects) {
    world.setGravity(0, 0);
    auto view = engine::addGroup();
    auto inGroup = dot("inGroup", 100, 100);
    view->insert(inGroup);
    auto removed = dot("removed", 200, 100);
    auto released = dot("released", 300, 100);
    // The list holds copies of the pointers, but they are gone when the loop ends. The reset of
    // `released` below therefore drops the test's last reference, and the body must not keep the
    // object alive.
    for (auto& d : {inGroup, removed, released})
        ASSERT_TRUE(world.addBody(d, BodyOptions::circle(10)));
    ASSERT_EQ(world.bodyCount(), 3u);

    view->removeSelf(); // the scene's view goes, and its children with it
    removed->removeSelf();
    released.reset();
    // The count is read after a step, so the world may clear away bodies of vanished objects then
    // and need not do it at once.
    world.step();
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_FALSE(world.hasBody(*inGroup));
    EXPECT_FALSE(world.hasBody(*removed));
}

TEST_F(World, StopRemovesBodiesAndPauseFreezesThem) {
    auto ball = dot("ball", 100, 0);
    ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(10)));
    // Pausing keeps the body: the steps do nothing, and after start() the ball falls again without
    // being added anew. Stopping removes it, so after the next start the ball stays where it was.
    world.pause();
    steps(10);
    EXPECT_FLOAT_EQ(ball->y(), 0.0f);
    world.start();
    steps(10);
    EXPECT_GT(ball->y(), 0.0f);
    world.stop();
    EXPECT_EQ(world.bodyCount(), 0u);
    float y = ball->y();
    world.start();
    steps(10);
    EXPECT_FLOAT_EQ(ball->y(), y);
}

TEST_F(World, BodiesWithoutAShapeAreRefused) {
    // NaN compares false with everything, so a check written as "size <= 0" would let it through.
    // That is why it is listed beside zero and the negative sizes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BodyOptions bad[] = {BodyOptions::circle(0), BodyOptions::circle(-3), BodyOptions::circle(nan),
                               BodyOptions::rectangle(0, 10), BodyOptions::rectangle(10, -1)};
    auto d = dot("d", 10, 10);
    for (const auto& o : bad)
        EXPECT_FALSE(world.addBody(d, o));
    EXPECT_FALSE(world.addBody(nullptr, BodyOptions::circle(5)));
    EXPECT_EQ(world.bodyCount(), 0u);
}

// ---- Gravity and scale ----

TEST_F(World, GravityIsInMetresPerSecondSquaredAtThirtyUnitsPerMetre) {
    // Semi-implicit Euler over n steps of 1/30 s: g * dt² * n(n+1)/2 metres.
    const float gravities[] = {6.0f, 9.8f};
    for (float g : gravities) {
        SCOPED_TRACE(g);
        world.setGravity(0, g);
        auto ball = dot("ball", 100, 0);
        ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(5)));
        steps(30);
        // With 30 steps the sum is 465, so a gravity of 6 gives a fall of 93 units and 9.8 gives
        // 151.9. A plain g * t² / 2 would give only 90 and 147, outside the tolerance.
        float expected = g * (1.0f / 900.0f) * (30.0f * 31.0f / 2.0f) * PhysicsWorld::kUnitsPerMetre;
        EXPECT_NEAR(ball->y(), expected, 0.05f);
        world.removeBody(*ball);
    }
}

TEST_F(World, GravityChangedDuringPlayReachesRestingBodies) {
    world.setGravity(0, 6);
    auto floor = dot("floor", 160, 200);
    auto ball = dot("ball", 160, 170);
    // A kinematic floor is not moved by gravity, so turning it round later lifts only the ball.
    // Zero bounce on both lets the ball settle quickly at 180, the floor's top at 190 less its
    // radius.
    BodyOptions flat = BodyOptions::rectangle(300, 20, BodyType::kinematicBody);
    flat.bounce = 0;
    ASSERT_TRUE(world.addBody(floor, flat));
    BodyOptions still = BodyOptions::circle(10);
    still.bounce = 0;
    ASSERT_TRUE(world.addBody(ball, still));
    steps(150); // lands and falls asleep
    float rest = ball->y();
    EXPECT_NEAR(rest, 180.0f, 1.0f);
    world.setGravity(0, -9.8f);
    steps(10);
    // Ten steps at 9.8 upwards come to about 18 units. If the ball stayed asleep through the
    // change, it would not move at all.
    EXPECT_LT(ball->y(), rest - 10);
    EXPECT_FLOAT_EQ(world.gravityY(), -9.8f);
}

// ---- Placed and simulated bodies ----

TEST_F(World, AGamePlacedKinematicBodyFollowsItsObjectAndPushes) {
    world.setGravity(0, 0);
    auto player = dot("player", 100, 100);
    auto ball = dot("ball", 140, 100);
    BodyOptions p = BodyOptions::circle(10, BodyType::kinematicBody);
    // With this flag the object leads and the body follows, the reverse of a simulated body.
    p.placedByGame = true;
    ASSERT_TRUE(world.addBody(player, p));
    ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(10)));
    steps(60); // idle long enough for a sleeping body to fall asleep
    // The player moves 3 units a step from 100, and at the seventh step, at 121, it overlaps the
    // ball at 140. The body must reach the world with a speed and not just a new place, or the
    // ball would be shoved aside without rolling on.
    for (int i = 1; i <= 20; ++i) {
        player->setX(100 + 3.0f * i);
        world.step();
        EXPECT_FLOAT_EQ(player->x(), 100 + 3.0f * i); // the game's place is never overwritten
    }
    ASSERT_FALSE(rec.lines.empty());
    EXPECT_EQ(rec.lines.front(), "began ball player");
    EXPECT_GT(ball->x(), player->x() + 19.0f); // pushed ahead of the player, not overlapped
    // A push gives momentum: the ball rolls on after the player has stopped.
    float x = ball->x();
    steps(10);
    EXPECT_GT(ball->x(), x + 10.0f);
}

TEST_F(World, AGamePlacedBodyNeverSleepsThroughAContact) {
    world.setGravity(0, 0);
    auto ship = dot("ship", 160, 400);
    // The filters accept each other, 1/2 against 2/1, so a missing event could only come from the
    // rock having fallen asleep.
    ASSERT_TRUE(world.addBody(ship, filtered(BodyOptions::circle(25, BodyType::staticBody), 1, 2)));
    auto rock = dot("rock", 160, 100);
    BodyOptions r = filtered(BodyOptions::circle(25), 2, 1);
    r.placedByGame = true;
    ASSERT_TRUE(world.addBody(rock, r));
    steps(90); // three seconds idle
    // At 390 the rock is 10 units from the ship, far inside the 50 at which they touch; at 600 it
    // is 200 away. One step has to be enough to notice each jump, and the overlap must not push
    // the rock off its place.
    rock->setY(390);
    world.step();
    ASSERT_EQ(rec.lines, std::vector<std::string>{"began rock ship"});
    EXPECT_FLOAT_EQ(rock->y(), 390.0f);
    rock->setY(600);
    world.step();
    EXPECT_EQ(rec.lines.back(), "ended rock ship");
}

TEST_F(World, SimulatedBodiesMoveTheirObjectsAngleIncluded) {
    world.setGravity(0, 9.8f);
    auto ramp = dot("ramp", 160, 200);
    ramp->setRotation(20); // clockwise on screen: the right end is lower
    ASSERT_TRUE(world.addBody(ramp, BodyOptions::rectangle(300, 10, BodyType::staticBody)));
    auto ball = dot("ball", 100, 160);
    ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(10)));
    // The tilted ramp reaches only to about x = 301, so the crate at 500 meets nothing and shows
    // that a starting angle passes to the body and back unchanged.
    auto crate = dot("crate", 500, 0);
    crate->setRotation(45);
    ASSERT_TRUE(world.addBody(crate, BodyOptions::rectangle(10, 10)));
    steps(45);
    EXPECT_GT(ball->x(), 110.0f);                 // rolls down to the right...
    EXPECT_GT(ball->rotation(), 30.0f);           // ...turning clockwise
    EXPECT_NEAR(crate->rotation(), 45.0f, 0.01f); // free fall keeps its angle
    EXPECT_GT(crate->y(), 0.0f);
}

TEST_F(World, AnUprightObjectRollsLikeAnyOtherButKeepsItsAngle) {
    world.setGravity(0, 9.8f);
    std::shared_ptr<Dot> ramps[2], balls[2];
    for (int i = 0; i < 2; ++i) {
        // The two setups are the same but for a shift of 400 units, which keeps them from meeting
        // and is taken off again when the heights are compared.
        const float y = 200.0f + 400.0f * static_cast<float>(i);
        ramps[i] = dot("ramp" + std::to_string(i), 160, y);
        ramps[i]->setRotation(20);
        ASSERT_TRUE(world.addBody(ramps[i], BodyOptions::rectangle(300, 10, BodyType::staticBody)));
        balls[i] = dot("ball" + std::to_string(i), 100, y - 40);
        BodyOptions b = BodyOptions::circle(10);
        b.keepsUpright = i == 1;
        ASSERT_TRUE(world.addBody(balls[i], b));
    }
    steps(45);
    EXPECT_GT(balls[0]->rotation(), 30.0f);
    EXPECT_EQ(balls[1]->rotation(), 0.0f);
    // Equal positions show that the upright ball's body still turns and only its object's angle is
    // left alone. A body barred from turning would slide down the ramp instead and end up
    // elsewhere.
    EXPECT_NEAR(balls[1]->x(), balls[0]->x(), 0.01f); // the same roll
    EXPECT_NEAR(balls[1]->y() - 400.0f, balls[0]->y(), 0.01f);
}

TEST_F(World, MovingASimulatedObjectMovesItsBody) {
    world.setGravity(0, 0);
    auto ball = dot("ball", 100, 100);
    ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(10)));
    auto wall = dot("wall", 300, 100);
    ASSERT_TRUE(world.addBody(wall, BodyOptions::rectangle(20, 200, BodyType::staticBody)));
    // These steps let the world place the ball once, so that the jump below is a real change made
    // by the game and not its starting position.
    steps(2);
    ball->setPosition(295, 100); // the game teleports it into the wall
    // The wall covers 290 to 310, so the ball at 295 is inside it. The contact appears only if the
    // world takes over the object's new place before it steps.
    world.step();
    EXPECT_EQ(rec.lines, std::vector<std::string>{"began ball wall"});
}

TEST_F(World, SensorsReportButNeverPush) {
    auto gate = dot("gate", 100, 150);
    BodyOptions g = BodyOptions::rectangle(100, 20, BodyType::staticBody);
    g.sensor = true;
    ASSERT_TRUE(world.addBody(gate, g));
    // The gate reaches from x = 50 to 150, so the twin at 300 misses it. Both start at the same
    // height, and equal heights after two seconds prove that passing through the gate cost the
    // ball nothing.
    auto ball = dot("ball", 100, 0), twin = dot("twin", 300, 0); // the twin falls freely
    ASSERT_TRUE(world.addBody(ball, BodyOptions::circle(10)));
    ASSERT_TRUE(world.addBody(twin, BodyOptions::circle(10)));
    steps(60);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"began ball gate", "ended ball gate"}));
    EXPECT_FLOAT_EQ(ball->y(), twin->y());
}

TEST_F(World, AScopeEndRemovesItsListeners) {
    engine::Scope owner;
    world.setGravity(0, 0);
    auto a = dot("a", 100, 100), b = dot("b", 105, 100);
    int calls = 0;
    {
        engine::Scope scene;
        world.addCollisionListener(
            a, [&](const CollisionEvent&) { ++calls; }, scene);
        world.addCollisionListener([&](const CollisionEvent&) { ++calls; }, scene);
    }
    // The bodies are added after the scene has ended, so neither of its listeners may hear the
    // contact. The single line from the fixture's listener shows that the contact did happen.
    ASSERT_TRUE(world.addBody(a, BodyOptions::circle(10)));
    ASSERT_TRUE(world.addBody(b, BodyOptions::circle(10)));
    world.step();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rec.lines.size(), 1u);
}

} // namespace
