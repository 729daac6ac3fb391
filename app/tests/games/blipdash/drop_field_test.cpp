// The drop field on a real round: the seeded spawns, which bodies touch which, the contact
// rules, the counting line, the cash-in, the power-ups and the pace of the fall.
#include "blipdash_fixture.hpp"

#include "engine/physics.hpp"

#include <cmath>

namespace plinkora {
namespace {

using namespace blipdash;
using engine::TouchPhase;
using testing::BlipdashFixture;

// Uses the fixture as it is. Tests of the field alone enter practice, where the round takes
// touches at once; those that need the lives or the chooser enter the built-in round.
class DropFieldTest : public BlipdashFixture {};

// The dot timer draws the kind from the whole range, whatever it then spawns, and then x.
TEST_F(DropFieldTest, DotTicksFollowTheOddsWithTheSeededGenerator) {
    enterPractice();
    holdPlayer();
    bd()->world().setGravity(0, 0);
    // A power-up lying in the list and a flash in progress each force the next spawn to a plain
    // dot. Only the free draw follows the odds.
    struct Case {
        const char* what;
        bool powerUpResting; // a power-up lies in the dot list
        bool flashRunning;
    } cases[] = {{"free draw", false, false}, {"a power-up in play", true, false}, {"a flash running", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field().removeAll();
        // This shield is spawned but not touched, so it stays in the dot list for the whole case.
        if (c.powerUpResting) field().spawn(DropKind::shield, 40, 100);
        if (c.flashRunning) {
            field().playerTouched(*field().spawn(DropKind::flash, 40, 100));
            ASSERT_EQ(field().power(), Power::flash);
        }
        // Seeded after the case's own spawns, so whatever they drew cannot shift the sequence.
        // From here the app's generator and the reference must be asked for the same ranges in the
        // same order.
        app().engine().random().seed(7);
        engine::Random reference(7);
        for (int tick = 0; tick < 300; ++tick) {
            // Both draws are made on each tick, also when the kind is forced to a plain dot.
            // Skipping the unused one would put every later x out of step.
            const int draw = static_cast<int>(reference.range(0, 100));
            const float x = static_cast<float>(reference.range(25, 295));
            // The score is still 0, so the default thresholds apply to a free draw.
            const DropKind expected = c.powerUpResting || c.flashRunning ? DropKind::plus : kindOfDraw({}, draw);
            const int before = field().tallies().dotsSpawned;
            field().dotTick();
            ASSERT_EQ(field().tallies().dotsSpawned, before + 1);
            // The entries are kept in order of their ids, so the last one is the dot just spawned.
            const auto& last = *field().dotList().rbegin();
            EXPECT_EQ(last.second.kind, expected) << "tick " << tick;
            EXPECT_EQ(last.second.object->x(), x);
            EXPECT_EQ(last.second.object->y(), -0.5f * H());
            // Keep at most the case's own power-up, so the next draw is free again.
            if (!c.powerUpResting && isPowerUp(last.second.kind)) field().removeAll();
        }
    }
}

TEST_F(DropFieldTest, EnemyTicksBringFourStaggeredAboveTheTop) {
    enterPractice();
    app().engine().random().seed(3);
    // Mirrors the app's generator. An enemy takes three draws, x, then y, then the picture, and
    // the loop below repeats them in that order, enemy by enemy.
    engine::Random reference(3);
    field().enemyTick();
    ASSERT_EQ(field().enemyList().size(), 4u);
    for (const auto& [id, e] : field().enemyList()) {
        EXPECT_EQ(e.object->x(), static_cast<float>(reference.range(25, 295)));
        // The height is drawn from the 568 units above the top edge, so the four arrive staggered
        // and not as a row.
        EXPECT_EQ(e.object->y(), static_cast<float>(reference.range(-568, 0)));
        // A draw of 2 gives the naranja1 picture and a draw of 1 gives naranja2.
        const bool second = reference.range(1, 2) == 2;
        EXPECT_EQ(e.object->name(), "enemy_" + std::to_string(id));
        const auto* picture = dynamic_cast<const engine::Image*>(e.object.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->source().find(second ? "naranja1" : "naranja2"), std::string::npos) << picture->source();
    }
    EXPECT_EQ(field().tallies().enemiesSpawned, 4);
}

// The round's filters against the physics engine: each pair overlapping, one step.
TEST(DropFilters, WhichBodiesTouchWhich) {
    // The filter bits and the body type of one side of a pair; both have a say in whether two
    // bodies touch.
    struct Body {
        std::uint16_t category, mask;
        engine::BodyType type;
    };
    const Body drop{kDropCategory, kDropMask, engine::BodyType::dynamicBody};
    const Body player{kPlayerCategory, kPlayerMask, engine::BodyType::kinematicBody};
    const Body wall{kWallCategory, kWallMask, engine::BodyType::kinematicBody};
    // The last case gives the player a dynamic partner that accepts every category. A dynamic drop
    // does touch the kinematic player, so the missing contact there comes from the player's mask
    // and not from the body types.
    struct Case {
        const char* what;
        Body a, b;
        bool touch;
    } cases[] = {
        {"falling object and falling object", drop, drop, true},
        {"falling object and player", drop, player, true},
        {"falling object and floor or wall", drop, wall, true},
        {"player and floor or wall", player, wall, false},
        {"player and a dynamic body in its own category", player, {1, 0xFFFF, engine::BodyType::dynamicBody}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each pair, so no body or listener from the previous case can add a
        // contact.
        engine::PhysicsWorld world;
        engine::Scope scope;
        world.setGravity(0, 0);
        world.start();
        // The centres are 10 apart and the circles below have a radius of 12, so the bodies
        // overlap by 14 from the start and a single step must report them.
        auto a = engine::addRect(nullptr, 100, 100, 20, 20);
        auto b = engine::addRect(nullptr, 110, 100, 20, 20);
        for (auto [o, body] : {std::pair{a, c.a}, std::pair{b, c.b}}) {
            engine::BodyOptions opt = engine::BodyOptions::circle(12, body.type);
            opt.categoryBits = body.category;
            opt.maskBits = body.mask;
            ASSERT_TRUE(world.addBody(o, opt));
        }
        int contacts = 0;
        world.addCollisionListener(
            [&](const engine::CollisionEvent& ev) { contacts += ev.phase == engine::CollisionPhase::began; }, scope);
        world.step();
        // Asks only whether there was a contact, not how many were reported.
        EXPECT_EQ(contacts > 0, c.touch);
    }
}

TEST_F(DropFieldTest, ContactOutcomesByKindAndState) {
    // What a contact leaves behind: a lost round, a cash-in, an object taken off the field, or no
    // effect with the object still there.
    enum class Outcome { roundEnds, cashIn, pickedUp, nothing };
    // shield and cashInRunning are set up before the contact; powerAfter is the power expected
    // once it is over. A half is picked up but leaves no power running.
    struct Case {
        const char* what;
        DropKind kind;
        bool shield;
        bool cashInRunning;
        Outcome outcome;
        Power powerAfter;
    } cases[] = {
        {"enemy", DropKind::enemy, false, false, Outcome::roundEnds, Power::none},
        {"enemy under a shield", DropKind::enemy, true, false, Outcome::nothing, Power::shield},
        {"blue dot", DropKind::plus, false, false, Outcome::cashIn, Power::none},
        {"blue dot during a cash-in", DropKind::plus, false, true, Outcome::nothing, Power::none},
        {"shield", DropKind::shield, false, false, Outcome::pickedUp, Power::shield},
        {"shield during a cash-in", DropKind::shield, false, true, Outcome::pickedUp, Power::shield},
        {"flash", DropKind::flash, false, false, Outcome::pickedUp, Power::flash},
        {"half", DropKind::half, false, false, Outcome::pickedUp, Power::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        enterPractice();
        holdPlayer();
        const float px = bd()->player()->x(), py = bd()->player()->y();
        // Picked up by a direct call, so the shield is already active when the tested object
        // arrives.
        if (c.shield) field().playerTouched(*place(DropKind::shield, px, py - 30));
        if (c.cashInRunning) {
            // A counted enemy still shrinking keeps the cash-in running.
            place(DropKind::enemy, 40, 0.5f * H());
            // This frame lets the counting line take the enemy in. Without a counted enemy the
            // cash-in would be over at once and the assertion below would fail.
            app().engine().frame();
            field().playerTouched(*place(DropKind::plus, px, py - 30));
            ASSERT_TRUE(field().cashInRunning());
        }
        app().engine().frame();
        // The pointer keeps the object alive after the field has dropped it, so dropOf() can still
        // be asked about it. The three frames around this line take about 100 ms, which is inside
        // the 250 ms shrink of a running cash-in.
        const auto object = place(c.kind, px, py - 30); // overlapping the player
        app().engine().frame();
        app().engine().frame();
        const bool stays = field().dropOf(*object) != nullptr;
        switch (c.outcome) {
        // The enemy that ends the round is not removed; only the player goes.
        case Outcome::roundEnds:
            EXPECT_EQ(bd()->player(), nullptr);
            EXPECT_TRUE(stays);
            break;
        case Outcome::cashIn:
            EXPECT_FALSE(stays);
            // One recorded date shows that the contact started exactly one cash-in, even though no
            // enemy had been counted.
            EXPECT_EQ(field().tallies().cashInDates.size(), 1u);
            break;
        case Outcome::pickedUp: EXPECT_FALSE(stays); break;
        case Outcome::nothing: EXPECT_TRUE(stays); break;
        }
        if (c.outcome != Outcome::roundEnds) {
            EXPECT_NE(bd()->player(), nullptr);
        }
        EXPECT_EQ(field().power(), c.powerAfter);
    }
}

TEST_F(DropFieldTest, CountingLineCountsEachObjectOnceBelowThreeTenthsOfTheHeight) {
    enterPractice();
    holdPlayer();
    const float line = kCountingLine * H();
    // One unit above the line is not counted, while the next object, exactly on it, is. With the
    // flash further down that makes one enemy and one dot.
    const auto above = place(DropKind::enemy, 40, line - 1);
    const auto at = place(DropKind::enemy, 100, line);
    const auto power = place(DropKind::flash, 220, line + 50); // a power-up counts as a dot
    app().engine().frame();
    EXPECT_EQ(field().enemies(), 1);
    EXPECT_EQ(field().dots(), 1);
    EXPECT_EQ(bd()->enemiesNumber()->text(), "1");
    EXPECT_EQ(bd()->dotsNumber()->text(), "1");
    // Back above the line and down again: still counted once.
    at->setY(line - 40);
    app().engine().frame();
    at->setY(line + 10);
    above->setY(line + 10);
    app().engine().frame();
    EXPECT_EQ(field().enemies(), 2);
    (void)power;
}

TEST_F(DropFieldTest, CashInMultipliesTheCountersAndPausesCountingWhileItsEnemiesShrink) {
    enterPractice();
    holdPlayer();
    // The player above the line, so the dot it catches there was never counted.
    const float px = bd()->player()->x(), py = 80;
    // holdPlayer() put the finger on the player's centre, so moving the finger here brings the
    // player's centre to the same point.
    move(px, py);
    const float low = 0.5f * H();
    // Three dots and seven enemies below the line are the factors of the score: 3 x 7 = 21. The
    // differing numbers show that both counters are used.
    for (float x : {30.0f, 50.0f, 70.0f})
        place(DropKind::plus, x, low);
    for (float x : {20.0f, 50.0f, 80.0f, 110.0f, 220.0f, 250.0f, 280.0f})
        place(DropKind::enemy, x, low + 60);
    app().engine().frame();
    ASSERT_EQ(field().dots(), 3);
    ASSERT_EQ(field().enemies(), 7);
    // The body follows at 60 units a step. From 0.9 of a height of 568, about 511, up to 80 is 431
    // units, which takes 8 steps.
    for (int i = 0; i < 8; ++i) // the player's body catches up with the drag
        app().engine().frame();
    const auto dot = place(DropKind::plus, px, py + 30);
    app().engine().frame();
    EXPECT_EQ(field().dropOf(*dot), nullptr);
    EXPECT_EQ(field().score(), 21);
    EXPECT_EQ(bd()->scoreNumber()->text(), "21");
    EXPECT_EQ(bd()->dotsNumber()->text(), "0");
    EXPECT_EQ(bd()->enemiesNumber()->text(), "0");
    // Counting is off for as long as the cash-in runs, so the shrinking objects and any newcomers
    // leave the zeroed counters alone.
    EXPECT_TRUE(field().cashInRunning());
    EXPECT_FALSE(field().countingOn());
    // A second blue dot within the shrink bounces off and stays.
    const auto second = place(DropKind::plus, px, py + 30);
    app().engine().frame();
    EXPECT_NE(field().dropOf(*second), nullptr);
    // The counted ones shrink to 0.1 over 250 ms, then counting comes back.
    run(kShrinkMs + 40);
    EXPECT_TRUE(field().enemyList().empty());
    EXPECT_EQ(field().dotList().size(), 1u); // the bounced dot
    EXPECT_FALSE(field().cashInRunning());
    EXPECT_TRUE(field().countingOn());
    // With no counted enemy the score stays and counting goes on at once.
    field().playerTouched(*second);
    EXPECT_EQ(field().score(), 21);
    EXPECT_TRUE(field().countingOn());
    // The cash-in that earned nothing is recorded as well, while the dot that bounced off in
    // between is not.
    EXPECT_EQ(field().tallies().cashInDates.size(), 2u);
}

TEST_F(DropFieldTest, PowerUpsClearCountedDotsButKeepTheCounters) {
    enterPractice();
    holdPlayer();
    place(DropKind::plus, 40, 0.5f * H());
    place(DropKind::enemy, 120, 0.5f * H());
    app().engine().frame();
    // The pick-up shrinks the counted dot away and leaves the enemy, but both counters stay at 1.
    field().playerTouched(*place(DropKind::shield, 250, 100));
    run(kShrinkMs + 40);
    EXPECT_TRUE(field().dotList().empty());
    EXPECT_EQ(field().enemyList().size(), 1u);
    EXPECT_EQ(bd()->dotsNumber()->text(), "1");
    EXPECT_EQ(bd()->enemiesNumber()->text(), "1");
    // The next cash-in still multiplies them.
    field().playerTouched(*place(DropKind::plus, 200, 100));
    // 1 x 1 is added although the counted dot is long gone: a cash-in works from the counters and
    // not from the objects still on the field.
    EXPECT_EQ(field().score(), 1);
}

TEST_F(DropFieldTest, HalfHalvesWithoutRoundingAndTheHudShowsTheFraction) {
    enterPractice();
    holdPlayer();
    // The baseline for the buzzes: each half adds one and, as no power runs, there is none for an
    // ending.
    const int buzzes = app().haptics().vibrateCount();
    field().setScore(15);
    field().playerTouched(*place(DropKind::half, 200, 100));
    // 15 / 2 = 7.5 and then 3.75. Both are exact in binary, so they can be compared for equality.
    EXPECT_EQ(field().score(), 7.5);
    EXPECT_EQ(bd()->scoreNumber()->text(), "7.5");
    EXPECT_EQ(field().power(), Power::none);
    EXPECT_FALSE(field().powerBar().running());
    ASSERT_TRUE(field().powerNotice().showing());
    EXPECT_EQ(field().powerNotice().text()->text(), kHalfNotice);
    field().playerTouched(*place(DropKind::half, 200, 100));
    EXPECT_EQ(bd()->scoreNumber()->text(), "3.75");
    EXPECT_EQ(app().haptics().vibrateCount(), buzzes + 2);
}

TEST_F(DropFieldTest, ShieldAndFlashLast4890msAndOutliveTheRound) {
    // The two timed powers. A shield leaves the gravity as it is; a flash raises it until the
    // power ends.
    struct Case {
        DropKind kind;
        Power power;
        const char* notice;
        float gravity;
    } cases[] = {{DropKind::shield, Power::shield, kShieldNotice, kGravity},
                 {DropKind::flash, Power::flash, kFlashNotice, kFlashGravity}};
    for (const Case& c : cases) {
        SCOPED_TRACE(dropName(c.kind));
        fresh();
        builtInContext(GameKind::blipdash);
        tickTutorial("1");
        // With no lives the lost round leads to the secondChance overlay awaited below.
        state().lives = 0;
        enter(GameKind::blipdash);
        holdPlayer();
        engine::PhysicsWorld& world = bd()->world();
        EXPECT_EQ(world.gravityY(), kGravity);
        const int buzzes = app().haptics().vibrateCount();
        // spawn() and not place(), because place() sets the gravity to 0 and the gravity is what
        // this test watches.
        field().playerTouched(*field().spawn(c.kind, 200, 100));
        const std::int64_t picked = now();
        EXPECT_EQ(field().power(), c.power);
        EXPECT_EQ(world.gravityY(), c.gravity);
        EXPECT_EQ(app().haptics().vibrateCount(), buzzes + 1);
        ASSERT_TRUE(field().powerBar().running());
        const auto bar = field().powerBar().bar();
        // At pick-up the bar has its full width, 0.85 W starting at 0.08 W.
        EXPECT_FLOAT_EQ(bar->contentBounds().x, 0.08f * W());
        EXPECT_FLOAT_EQ(bar->contentBounds().w, 0.85f * W());
        EXPECT_EQ(field().powerNotice().text()->text(), c.notice);
        // Only blue dots while it runs.
        for (int i = 0; i < 40; ++i)
            field().dotTick();
        // 40 ticks with free odds could bring other kinds; with a power running they all have to
        // be blue dots.
        for (const auto& [id, d] : field().dotList())
            EXPECT_EQ(d.kind, DropKind::plus);
        // The round ends; the power runs on behind the overlay.
        lift(bd()->player()->x(), bd()->player()->y());
        ASSERT_TRUE(runUntilOverlay(scene_id::secondChance));
        // The power is still on 4850 ms after the pick-up and off at 4900, which brackets the 4890
        // ms. Time spent behind the overlay counts like any other.
        runUntil(picked + 4850);
        EXPECT_EQ(field().power(), c.power);
        EXPECT_EQ(world.gravityY(), c.gravity);
        runUntil(picked + 4900);
        EXPECT_EQ(field().power(), Power::none);
        EXPECT_EQ(world.gravityY(), kGravity);
        EXPECT_FALSE(field().powerBar().running());
        // One buzz at the pick-up and one at the end of the power.
        EXPECT_EQ(app().haptics().vibrateCount(), buzzes + 2);
    }
}

TEST_F(DropFieldTest, ANewNoticeReplacesTheRunningOne) {
    enterPractice();
    holdPlayer();
    field().playerTouched(*place(DropKind::half, 200, 100));
    run(500);
    // Kept so that the old text can be checked after the notice has moved on to a new one.
    const auto first = field().powerNotice().text();
    field().playerTouched(*place(DropKind::flash, 200, 100));
    EXPECT_TRUE(first->detachedFromStage());
    EXPECT_EQ(field().powerNotice().text()->text(), kFlashNotice);
    // The new text starts from scale 0 and does not take over the size the old one had reached.
    EXPECT_EQ(field().powerNotice().text()->xScale(), 0);
    run(1600 + 40);
    EXPECT_FALSE(field().powerNotice().showing());
}

// A dot from -0.5 H reaches the counting line and the floor at the round's pace; faster in
// a flash. Frame by frame, as the round steps its world.
TEST_F(DropFieldTest, FallTimesAtNormalAndFlashGravity) {
    // The gravity is set directly, without a flash, so no power can run out and change it in the
    // middle of the fall.
    struct Case {
        float gravity;
        double line, floor; // seconds
    } cases[] = {{kGravity, 2.2, 3.0}, {kFlashGravity, 1.8, 2.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravity);
        fresh();
        enterPractice();
        bd()->world().setGravity(0, c.gravity);
        const auto dot = field().spawn(DropKind::plus, 40, -0.5f * H());
        // The dot's centre when it touches the floor: the floor's top edge less the dot's radius.
        const float rest = 1.023f * H() - 12.5f - kDropRadius * W();
        const std::int64_t f0 = app().engine().frameCount();
        std::optional<double> line, floor;
        float lastY = dot->y();
        double lastT = 0;
        // At most 150 frames, which is 5 s at 30 frames a second, so a dot that fails to land ends
        // the loop and is caught by the assertion after it.
        for (int f = 1; f <= 150 && !floor; ++f) {
            app().engine().frame();
            const double t = static_cast<double>(app().engine().frameCount() - f0) / 30.0;
            if (!line && dot->y() >= kCountingLine * H()) line = t;
            // It lands on the floor where its fall turns into the bounce.
            if (dot->y() < lastY) {
                // The frame before the first upward move was the lowest one, so its time and
                // height are taken. The tolerance of 4 covers a landing that falls between two
                // frames.
                floor = lastT;
                EXPECT_NEAR(lastY, rest, 4);
            }
            lastY = dot->y();
            lastT = t;
        }
        // Both times must be present before they are read below.
        ASSERT_TRUE(line && floor);
        EXPECT_EQ(dot->rotation(), 0); // its face stays upright as it lands
        EXPECT_NEAR(*line, c.line, 0.1);
        EXPECT_NEAR(*floor, c.floor, 0.1);
    }
}

// The player crosses an enemy in one frame, from well above it to well below: the round ends.
TEST_F(DropFieldTest, AFastSwipeAcrossAnEnemyWithinOneFrameEndsTheRound) {
    // In the two crossing cases the finger passes y = 300 within a single move. The third stops at
    // 250, 50 units short, and must leave the round running.
    struct Case {
        const char* what;
        float fromY, toY; // the finger, with the enemy at 300
        bool ends;
    } cases[] = {
        {"across it downwards", 150, 450, true},
        {"across it upwards", 450, 150, true},
        {"short of it", 150, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        enterPractice();
        const float x = bd()->player()->x();
        bd()->world().setGravity(0, 0);
        down(x, bd()->player()->y());
        move(x, c.fromY);
        // From about 511 to 150 is 361 units, or 7 steps, so 12 leave some to spare.
        for (int i = 0; i < 12; ++i) // the body catches up with the drag at 60 units a step
            app().engine().frame();
        // Spawned only now, because on its way up to 150 the player passes y = 300 and would have
        // met the enemy there.
        const auto enemy = field().spawn(DropKind::enemy, x, 300);
        app().engine().frame();
        ASSERT_NE(bd()->player(), nullptr);
        move(x, c.toY); // one move event: 300 units in one frame
        // Checked before any frame has run: the move itself has to notice the enemy on its path,
        // since a physics step would see only where the player ends up.
        EXPECT_EQ(bd()->player() == nullptr, c.ends);
        app().engine().frame();
        // The frame after it must not change the outcome, so the short swipe still leaves the
        // player alive.
        EXPECT_EQ(bd()->player() == nullptr, c.ends);
        EXPECT_NE(field().dropOf(*enemy), nullptr);
    }
}

TEST_F(DropFieldTest, ContinueRemovesEverythingAndEndsARunningCashIn) {
    builtInContext(GameKind::blipdash);
    tickTutorial("1");
    state().lives = 0;
    enter(GameKind::blipdash);
    holdPlayer();
    // Below the counting line, so the frame counts it and the blue dot then has an enemy to
    // shrink.
    place(DropKind::enemy, 40, 0.5f * H());
    app().engine().frame();
    field().playerTouched(*place(DropKind::plus, 200, 100));
    ASSERT_TRUE(field().cashInRunning());
    // Called with no frame in between, so the enemy is still shrinking. Clearing the lists is not
    // enough: the cash-in has to end here as well, or counting would stay paused.
    field().removeAll();
    EXPECT_TRUE(field().dotList().empty());
    EXPECT_TRUE(field().enemyList().empty());
    EXPECT_FALSE(field().cashInRunning());
    EXPECT_TRUE(field().countingOn());
}

} // namespace
} // namespace plinkora
