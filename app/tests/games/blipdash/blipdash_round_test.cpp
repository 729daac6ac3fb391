// The blipdash round as a player meets it: the drag that never jumps, lifting the finger,
// the explosion and the chooser, the continue with a new player, the resume-loss rule, the
// game values, play again, and nothing left running after the round is gone.
#include "blipdash_fixture.hpp"

#include "engine/group.hpp"

#include <functional>
#include <map>
#include <string>

namespace plinkora {
namespace {

using namespace blipdash;
using testing::BlipdashFixture;
using Type = engine::PlatformEvent::Type;

// Adds one probe to the real round: how many effect channels are sounding. It is read as a
// difference, before and after an action, because earlier sounds may still be playing.
class BlipdashRoundTest : public BlipdashFixture {
  protected:
    int effectsPlaying() {
        int n = 0;
        // Both ends of the range are included, so the last effect channel counts too.
        for (int ch = Sounds::kFirstEffectChannel; ch <= Sounds::kLastEffectChannel; ++ch)
            n += app().audio().playing(ch);
        return n;
    }
};

// The state before any finger is down. Positions are fractions of the view, so the expected values
// are computed from W() and H().
TEST_F(BlipdashRoundTest, ViewAndHudAsTheRoundIsShown) {
    enterBlipdash();
    ASSERT_NE(bd(), nullptr);
    const auto& p = bd()->player();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->x(), 0.5f * W());
    EXPECT_FLOAT_EQ(p->y(), 0.9f * H());
    EXPECT_FLOAT_EQ(p->contentBounds().w, 0.075f * W());
    // The three counters share text, font, size and height and differ only in x, which is checked
    // after the loop.
    for (const auto& t : {bd()->dotsNumber(), bd()->enemiesNumber(), bd()->scoreNumber()}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), "0");
        EXPECT_EQ(t->font(), "Rubrik Bold");
        EXPECT_FLOAT_EQ(t->size(), 18);
        EXPECT_FLOAT_EQ(t->y(), 0.065f * H());
    }
    EXPECT_FLOAT_EQ(bd()->dotsNumber()->x(), 0.3f * W());
    EXPECT_FLOAT_EQ(bd()->enemiesNumber()->x(), 0.5f * W());
    EXPECT_FLOAT_EQ(bd()->scoreNumber()->x(), 0.8f * W());
    ASSERT_TRUE(bd()->instructions()->shown());
    EXPECT_EQ(bd()->instructions()->text()->text(), "No despegues el dedo o perderás :(");
    EXPECT_EQ(state().actualScene, scene_id::blipdashRound);
    EXPECT_TRUE(state().resume);
    // Counting and collisions are live as soon as the round shows, while the dot timer waits for
    // the first touch.
    EXPECT_TRUE(field().countingOn());
    EXPECT_TRUE(field().collisionsActive());
    EXPECT_FALSE(field().dotTimerRunning());
}

TEST_F(BlipdashRoundTest, FallingObjectsDrawAboveThePlayerAndBeneathTheHud) {
    enterBlipdash();
    holdPlayer();
    const engine::DisplayPtr enemy = place(DropKind::enemy, 0.5f * W(), 0.06f * H());
    const engine::DisplayPtr dot = place(DropKind::plus, 0.8f * W(), 0.06f * H());
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(dot, nullptr);
    // Draw order: each object's place in a walk of the round's view; later is drawn on top.
    std::map<std::string, int> order;
    int next = 0;
    // A pre-order walk: a group takes its number before its children, and the children are
    // numbered in list order, so everything inside a later sibling gets higher numbers. The lambda
    // calls itself, which is why it is a std::function captured by reference.
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
        // Unnamed objects use up a number without being recorded, which leaves the order of the
        // named ones intact.
        if (!o.name().empty()) order[o.name()] = next;
        ++next;
        if (const auto* g = dynamic_cast<const engine::Group*>(&o))
            for (const auto& c : g->children())
                walk(*c);
    };
    walk(bd()->view());
    ASSERT_TRUE(order.count("hud_bar"));
    for (const auto& drop : {enemy, dot}) {
        SCOPED_TRACE(drop->name());
        // order.at throws for a name the walk did not meet, so an object missing from the view
        // fails the test instead of comparing as 0.
        EXPECT_LT(order.at("player"), order.at(drop->name()));
        for (const char* hud : {"hud_bar", "hud_dots", "hud_enemies", "hud_score"})
            EXPECT_LT(order.at(drop->name()), order.at(hud)) << hud;
    }
}

TEST_F(BlipdashRoundTest, TheDotKeepsItsOffsetFromTheFingerAndStopsAtTheMargins) {
    enterBlipdash();
    const float x0 = bd()->player()->x(), y0 = bd()->player()->y();
    down(40, 100); // far from the player: the round starts, the player stays
    EXPECT_TRUE(bd()->started());
    EXPECT_EQ(bd()->player()->x(), x0);
    EXPECT_EQ(bd()->player()->y(), y0);
    // The finger goes from 40 to 50, so the player moves 10 from its own place and does not come
    // to the finger.
    move(50, 100);
    EXPECT_FLOAT_EQ(bd()->player()->x(), x0 + 10);
    EXPECT_FLOAT_EQ(bd()->player()->y(), y0);
    // A finger position and the player centre expected for it. The margin is 0.075 W on both axes:
    // on a view 320 wide the centre stops 24 units from an edge, however far outside the finger
    // goes.
    struct Corner {
        float fx, fy, px, py;
    } corners[] = {
        {-500, -900, 0.075f * W(), 0.075f * W()},
        {900, 900, W() - 0.075f * W(), H() - 0.075f * W()},
    };
    for (const Corner& c : corners) {
        move(c.fx, c.fy);
        EXPECT_FLOAT_EQ(bd()->player()->x(), c.px);
        EXPECT_FLOAT_EQ(bd()->player()->y(), c.py);
    }
    // A second finger neither moves the dot nor ends the round.
    touch(engine::TouchPhase::began, 200, 200, 1);
    // This touch has id 1 while the drag belongs to id 0. Ending the round without looking at the
    // id would explode the player here.
    touch(engine::TouchPhase::ended, 200, 200, 1);
    EXPECT_NE(bd()->player(), nullptr);
}

TEST_F(BlipdashRoundTest, LiftingTheFingerLosesTheRoundAndTheChooserComes400msLater) {
    // The lives decide the overlay: none gives secondChance, two give useALife. The cases also
    // cover both ways a touch can finish, since a cancelled touch must lose the round just as a
    // lifted one does.
    struct Case {
        const char* what;
        engine::TouchPhase lift;
        int lives;
        const char* overlay;
    } cases[] = {
        {"lifted, no lives", engine::TouchPhase::ended, 0, scene_id::secondChance},
        {"cancelled, a life", engine::TouchPhase::cancelled, 2, scene_id::useALife},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting afresh keeps the first case's lost round out of the second. The context, the
        // tutorial tick and the lives are all set before the round is entered.
        fresh();
        builtInContext(GameKind::blipdash);
        tickTutorial("1");
        state().lives = c.lives;
        enter(GameKind::blipdash);
        holdPlayer();
        // Read before the touch ends, since player() is null from then on.
        const float x = bd()->player()->x(), y = bd()->player()->y();
        const int sounds = effectsPlaying();
        touch(c.lift, x, y);
        const std::int64_t lost = now();
        EXPECT_EQ(bd()->player(), nullptr);
        EXPECT_FALSE(bd()->takesTouches());
        EXPECT_FALSE(field().collisionsActive());
        EXPECT_FALSE(field().dotTimerRunning());
        EXPECT_EQ(effectsPlaying(), sounds + 1); // the die sound
        // The player is gone by now, so the explosion is looked up by name on the stage. Bursts
        // already detached are ignored.
        engine::DisplayObject* burst = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == "burst" && !o.detachedFromStage()) burst = &o;
        });
        ASSERT_NE(burst, nullptr);
        EXPECT_FLOAT_EQ(burst->x(), x);
        EXPECT_FLOAT_EQ(burst->y(), y);
        // Brackets the 400 ms: nothing is up at 360 and the chooser has come by 440, which leaves
        // room for a clock that moves in whole frames.
        runUntil(lost + 360);
        EXPECT_EQ(overlay(), "");
        ASSERT_TRUE(runUntilOverlay(c.overlay, 200));
        EXPECT_LE(now(), lost + 440);
        EXPECT_EQ(scenes().overlay()->params(),
                  (engine::SceneParams{{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}));
        EXPECT_EQ(values()["Score"], 0);
        EXPECT_NE(values()["Init_Game"], "");
    }
}

// Three endings reach the round in a row: the contact, the lift and a direct endGame(). Only the
// first may act, or there would be a second explosion.
TEST_F(BlipdashRoundTest, LiftAndEnemyInOneFrameGiveOneExplosionAndOneChooser) {
    enterBlipdash();
    holdPlayer();
    const float x = bd()->player()->x(), y = bd()->player()->y();
    bd()->world().setGravity(0, 0);
    // At 30 units above the player's centre the two bodies already overlap, so one frame is enough
    // for the contact.
    field().spawn(DropKind::enemy, x, y - 30);
    app().engine().frame(); // the enemy's contact ends the round
    lift(x, y);
    bd()->endGame();
    int bursts = 0;
    app().engine().visit(
        [&](engine::DisplayObject& o, int) { bursts += o.name() == "burst" && !o.detachedFromStage(); });
    EXPECT_EQ(bursts, 1);
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance));
    // Runs well past the 400 ms hand-over, so that a second one would have had time to show.
    run(1000);
    EXPECT_EQ(overlay(), scene_id::secondChance);
}

TEST_F(BlipdashRoundTest, TouchesDuringTheTutorialDoNothingAndTheLayerFadesAtTheFirstTouch) {
    // The tutorial is not ticked off here, unlike in enterBlipdash(), so the round opens on it.
    builtInContext(GameKind::blipdash);
    enter(GameKind::blipdash);
    ASSERT_TRUE(bd()->tutorialShowing());
    down(100, 300);
    // Outside the tutorial this lift would end the round.
    lift(100, 300);
    EXPECT_FALSE(bd()->started());
    EXPECT_NE(bd()->player(), nullptr);
    EXPECT_FALSE(bd()->instructions()->shown());
    // Leaving the tutorial takes two taps on "connect", each followed by time for the layer to
    // move on.
    ASSERT_TRUE(tapNamed("connect"));
    run(1300);
    ASSERT_TRUE(tapNamed("connect"));
    run(1100);
    ASSERT_FALSE(bd()->tutorialShowing());
    ASSERT_TRUE(bd()->instructions()->shown());
    const auto hand = bd()->instructions()->hand();
    // Kept so that the alpha and the stage state can still be read once the layer has faded.
    const auto text = bd()->instructions()->text();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->sequence(), "demo");
    // The hand's first leg goes from (0.25 W, 0.7 H) to (0.8 W, 0.75 H).
    float farthest = 0, yThere = 0;
    // 48 frames are 1.6 s at 30 frames a second. The greatest x marks the end of the first leg,
    // and y is noted at that same frame.
    for (int f = 0; f < 48; ++f) {
        app().engine().frame();
        if (hand->x() > farthest) {
            farthest = hand->x();
            yThere = hand->y();
        }
    }
    EXPECT_NEAR(farthest, 0.8f * W(), 0.5f);
    EXPECT_NEAR(yThere, 0.75f * H(), 0.5f);
    holdPlayer();
    // shown() turns false at the touch itself, while the fade is still running.
    EXPECT_FALSE(bd()->instructions()->shown());
    run(400);
    // Half faded after 400 ms puts the whole fade near 800 ms; by 840 ms both objects are off the
    // stage.
    EXPECT_NEAR(text->alpha(), 0.5f, 0.06f);
    run(440);
    EXPECT_TRUE(text->detachedFromStage());
    EXPECT_TRUE(bd()->instructions()->hand()->detachedFromStage());
}

TEST_F(BlipdashRoundTest, ContinueGivesANewPlayerAndKeepsScoreAndCounters) {
    builtInContext(GameKind::blipdash);
    tickTutorial("1");
    state().lives = 1;
    enter(GameKind::blipdash);
    holdPlayer();
    run(2100); // four enemies and a dot are falling
    ASSERT_FALSE(field().enemyList().empty());
    field().setScore(12);
    bd()->world().setGravity(0, 0);
    // Half the height is below the counting line, so the next frame counts this enemy and the
    // counter compared after the continue is not a bare 0.
    field().spawn(DropKind::enemy, 40, 0.5f * H());
    lift(bd()->player()->x(), bd()->player()->y());
    ASSERT_TRUE(runUntilOverlay(scene_id::useALife));
    settle();
    ASSERT_TRUE(tapNamed("placeholder_returnGame"));
    ASSERT_TRUE(runUntilOverlay(scene_id::resumeCountdown));
    // Stops 100 ms before the countdown's end, because the continue then clears the field and the
    // texts must be read before that.
    run(2900);
    // What the counters hold as the countdown ends, objects counted behind the overlays too.
    const std::string dots = bd()->dotsNumber()->text(), enemies = bd()->enemiesNumber()->text();
    EXPECT_NE(enemies, "0");
    run(100);
    settle();
    EXPECT_EQ(overlay(), "");
    ASSERT_NE(bd()->player(), nullptr);
    EXPECT_FLOAT_EQ(bd()->player()->x(), 0.5f * W());
    EXPECT_FLOAT_EQ(bd()->player()->y(), 0.9f * H());
    EXPECT_TRUE(field().dotList().empty());
    EXPECT_TRUE(field().enemyList().empty());
    EXPECT_EQ(bd()->scoreNumber()->text(), "12");
    EXPECT_EQ(bd()->dotsNumber()->text(), dots);
    EXPECT_EQ(bd()->enemiesNumber()->text(), enemies);
    // A continue puts the round back to waiting for a touch, but without the instructions of a
    // first start.
    EXPECT_FALSE(bd()->started());
    EXPECT_FALSE(bd()->instructions()->shown());
    // Nothing falls until the next touch; then the enemies after 1000 ms, the dot after 2000.
    run(3000);
    EXPECT_TRUE(field().dotList().empty());
    EXPECT_TRUE(field().enemyList().empty());
    holdPlayer();
    // The spawn timers run from this touch and not from the end of the countdown, so the limits
    // below are measured from here.
    const std::int64_t t0 = now();
    EXPECT_TRUE(bd()->started());
    runUntil(t0 + 960); // the last frame before 1000 ms
    EXPECT_TRUE(field().enemyList().empty());
    runUntil(t0 + 1000);
    EXPECT_EQ(field().enemyList().size(), 4u);
    runUntil(t0 + 1960);
    EXPECT_TRUE(field().dotList().empty());
    runUntil(t0 + 2000);
    EXPECT_EQ(field().dotList().size(), 1u);
}

// The round is lost although no touch has started it. The way out differs from a lift: an alert
// comes first, and its OK leads to the final overlay instead of the chooser.
TEST_F(BlipdashRoundTest, ResumingBeforeTheFirstTouchExplodesThePlayerAndEndsAtTheFinalOverlay) {
    enterBlipdash();
    platformEvent(Type::suspend);
    platformEvent(Type::resume);
    ASSERT_TRUE(alert().has_value());
    EXPECT_EQ(alert()->title, "u.u");
    EXPECT_TRUE(state().isOut);
    EXPECT_EQ(bd()->player(), nullptr);
    app().systemUi().alerts().press("OK");
    ASSERT_TRUE(runUntilOverlay(scene_id::finalGameOver));
    EXPECT_EQ(values()["Init_Game"], "");
    EXPECT_NE(values()["End_Game"], "");
    // rfind from position 0 looks only at the start of the key, so npos means the key does not
    // begin with this prefix. No cash-in took place, so no such key may exist.
    for (const auto& [key, v] : values().items())
        EXPECT_EQ(key.rfind("time_enemies_destroy", 0), std::string::npos) << key;
    EXPECT_EQ(counter("Resume in Game"), 1);
}

TEST_F(BlipdashRoundTest, GameValuesCountTheWholeGameAcrossTheExplosion) {
    enterBlipdash();
    holdPlayer();
    run(2100);
    bd()->world().setGravity(0, 0);
    const float px = bd()->player()->x(), py = bd()->player()->y();
    // Each pass is one cash-in: a frame to count the enemy, a frame for the player to catch the
    // blue dot, then 300 ms for the 250 ms shrink to end. Without that wait the second dot would
    // bounce off and leave just one time value.
    for (int i = 0; i < 2; ++i) {
        field().spawn(DropKind::enemy, 40, 0.5f * H());
        app().engine().frame();
        field().spawn(DropKind::plus, px, py - 30);
        app().engine().frame();
        run(300);
    }
    // A dot that crosses the line while the player explodes still counts.
    lift(px, py);
    field().spawn(DropKind::plus, 200, 0.6f * H());
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance));
    EXPECT_TRUE(values().contains("time_enemies_destroy0"));
    EXPECT_TRUE(values().contains("time_enemies_destroy1"));
    EXPECT_FALSE(values().contains("time_enemies_destroy2"));
    // Compared once the chooser is up, so the stored values must include what was counted after
    // the lift.
    EXPECT_EQ(values()["Total_plus_take"], field().dots());
    EXPECT_GE(field().dots(), 1);
    EXPECT_EQ(values()["Total_plus_obj_in_game"], field().tallies().dotsSpawned);
    EXPECT_EQ(values()["Total_enemies_obj_in_game"], field().tallies().enemiesSpawned);
    EXPECT_EQ(values()["Score"], field().score());
    EXPECT_EQ(state().userData.score, field().score());
}

TEST_F(BlipdashRoundTest, AHalvedScoreIsStoredAndSentAsItShows) {
    enterBlipdash();
    holdPlayer();
    field().setScore(15);
    // playerTouched() applies the pick-up directly, without waiting for a physics contact: 15
    // becomes 7.5.
    field().playerTouched(*field().spawn(DropKind::half, 250, 100));
    lift(bd()->player()->x(), bd()->player()->y());
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance));
    EXPECT_EQ(state().userData.score, 7.5);
    EXPECT_EQ(values()["Score"], 7.5);
}

TEST_F(BlipdashRoundTest, PlayAgainCountsResetOnceAndStartsAFreshRound) {
    enterBlipdash();
    holdPlayer();
    field().setScore(2500);
    // The tick moves the odds to the row of the current score. Only with thresholds off their
    // defaults does the later comparison with OddsThresholds{} prove a reset.
    field().dotTick(); // the 2000-3000 row
    ASSERT_EQ(field().thresholds().plainDot, 81);
    lift(bd()->player()->x(), bd()->player()->y());
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance));
    settle();
    ASSERT_TRUE(tapNamed("placeholder_reboot"));
    settle();
    ASSERT_EQ(scene(), scene_id::blipdashRound);
    EXPECT_EQ(counter("Reset Game"), 1);
    ASSERT_NE(bd(), nullptr);
    // field() looks up the current scene on each call, so these lines read the new round and not
    // the one just left.
    EXPECT_EQ(field().score(), 0);
    EXPECT_EQ(field().thresholds(), OddsThresholds{});
    EXPECT_TRUE(field().dotList().empty());
    EXPECT_EQ(bd()->scoreNumber()->text(), "0");
}

// What the round registered dies with it: timers, the counting line, the power bar and its
// gravity, the explosion's hand-over.
TEST_F(BlipdashRoundTest, DestroyedRoundRegistrationsNeverRun) {
    enterBlipdash();
    holdPlayer();
    field().playerTouched(*field().spawn(DropKind::flash, 250, 100));
    ASSERT_TRUE(field().powerBar().running());
    lift(bd()->player()->x(), bd()->player()->y()); // the explosion runs
    // Holding the bar keeps the object alive after the scene is unloaded, so a leftover timer
    // would show as a changed width.
    const auto bar = field().powerBar().bar();
    const float width = bar->width();
    scenes().unloadScene(scene_id::blipdashRound);
    settle();
    EXPECT_FALSE(state().resume);
    // Longer than both the 4890 ms of a power and the 400 ms of the hand-over, so anything still
    // registered would have fired.
    run(6000);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(bar->width(), width);
    platformEvent(Type::resume);
    EXPECT_FALSE(alert().has_value());
}

} // namespace
} // namespace plinkora
