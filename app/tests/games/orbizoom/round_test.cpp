// The orbizoom round on a whole App: the way into play and its timing, the lanes, the
// backgrounds, the death sequence with and without the explosion, the continue by entering
// the scene again, the resume-loss rule, the sponsored look and what its removal leaves.
#include "app/tests/games/round/round_fixture.hpp"

#include "app/games/orbizoom/orbizoom_round.hpp"

#include "engine/json_util.hpp"

namespace plinkora::orbizoom {
namespace {

using Type = engine::PlatformEvent::Type;

// Shared driver for the round's tests. Time passes only as the tests run frames, so a moment such
// as "2999 ms after the show" can be reached exactly. Tests enter a scene, advance to a moment,
// then read the round's state, its images and the named counters. Some situations are forced by
// writing straight into `state()` or by calling the field's collision handler, which avoids
// waiting for chance to bring them about.
class Orbizoom : public plinkora::testing::RoundFixture {
  protected:
    // Done in the constructor because GoogleTest runs it before SetUp, so the flag is already in
    // place there.
    Orbizoom() { placeholderOrbizoom_ = false; }

    // Gives null when the current scene is of another type. The pointer belongs to one entry of
    // the scene: after a continue, a replay or `fresh()` it has to be fetched again.
    OrbizoomRound* round() { return dynamic_cast<OrbizoomRound*>(scenes().currentScene()); }
    // Runs every frame due at or before `t`.
    void runTo(std::int64_t t) {
        // Frame n is due at n * 1000 / 30 ms, rounded, and the test looks at the next frame before
        // running it. With t = 1000, frame 30 (due at 1000) runs and frame 31 (due at 1033) does
        // not; with t = 999 the last one run is frame 29, due at 967. `t` is an absolute time, so
        // callers add their own start to it.
        while (std::llround(static_cast<double>(app().engine().frameCount() + 1) * 1000.0 / 30) <= t)
            app().engine().frame();
    }
    // A built-in round with its tutorial ticked, entered; returns the time its show ran.
    std::int64_t enterBuiltIn() {
        // The context comes first, then the tick under the built-in game's key "2"; sponsored
        // tests tick "101" instead. Without the tick the entry would stop at the tutorial and no
        // countdown would start.
        builtInContext(GameKind::orbizoom);
        tickTutorial("2");
        const std::int64_t shown = now();
        enter(GameKind::orbizoom);
        return shown;
    }
    // Enters and runs until play has started.
    void play() {
        // Play begins 3000 ms after the show: 2000 ms until the countdown's "1", then the built-in
        // start delay of 1000 ms. A failed ASSERT here leaves only this helper, not the test that
        // called it.
        const std::int64_t shown = enterBuiltIn();
        runTo(shown + 3000);
        ASSERT_NE(round(), nullptr);
        ASSERT_TRUE(round()->state().playStarted);
    }
    // Touches the middle of a lane at half the screen height and returns whether the touch was
    // taken, which is not the same as the ship moving. A "began" is followed by its "ended", so no
    // finger stays down for the next touch; other phases are sent alone.
    bool touchLane(Lane lane, engine::TouchPhase phase = engine::TouchPhase::began) {
        const float x = laneX(lane, app().engine().viewWidth()), y = 0.5f * app().engine().viewHeight();
        const bool taken = app().engine().injectTouch(phase, x, y);
        if (phase == engine::TouchPhase::began) app().engine().injectTouch(engine::TouchPhase::ended, x, y);
        return taken;
    }
    // An asteroid still falling, the lowest group's first.
    FallingObject firstAsteroid() {
        for (const FallingGroup& g : round()->field()->groups())
            for (const FallingObject& h : g.hazards)
                if (h.type == ObjectKind::asteroid) return h;
        // A function that returns a value cannot use ASSERT, so the failure is recorded and an
        // empty object without an image goes back to the caller.
        ADD_FAILURE() << "no asteroid falling";
        return {};
    }
    // The ship meets an asteroid now.
    void hitByAsteroid() {
        // Calls the collision handler directly, without a frame passing, so the clock still shows
        // the moment of contact afterwards. It needs a live ship and at least one asteroid in the
        // groups.
        const FallingObject a = firstAsteroid();
        round()->field()->onLocalCollision({engine::CollisionPhase::began, round()->ship(), a.image});
    }
    // Looks at direct children of the top layer only. A child can still be listed after it was
    // marked removed, so such entries do not count as present.
    bool onTop(const std::string& name) {
        for (const auto& c : app().engine().topLayer().children())
            if (c->name() == name && !c->removed()) return true;
        return false;
    }
};

TEST_F(Orbizoom, CountdownAboveTheSceneThenPlayAfterIniTime) {
    const std::int64_t t0 = enterBuiltIn();
    OrbizoomRound* r = round();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(state().actualScene, scene_id::orbizoomRound);
    EXPECT_EQ(counter("CreateScene"), 1);
    ASSERT_TRUE(r->countdownText());
    EXPECT_EQ(r->countdownText()->parent(), &app().engine().topLayer());
    EXPECT_EQ(r->countdownText()->size(), 110);
    // The rows come in pairs around each change: the text turns at 1000 and 2000 ms and goes at
    // 3000 ms, and the row 1 ms earlier proves that it did not turn too soon.
    struct Moment {
        std::int64_t at;
        const char* shown; // "" once removed
        bool rampRuns, playStarted;
    } moments[] = {{999, "3", false, false}, {1000, "2", false, false}, {1999, "2", false, false},
                   {2000, "1", true, false}, {2999, "1", true, false},  {3000, "", true, true}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        runTo(t0 + m.at);
        // Once the countdown is removed the round holds no text object, so the empty string stands
        // for its absence.
        EXPECT_EQ(r->countdownText() ? r->countdownText()->text() : std::string(), m.shown);
        EXPECT_EQ(r->state().playStarted, m.playStarted);
        EXPECT_EQ(counter("StartGame"), m.playStarted ? 1 : 0);
        // Groups, music and the scroll come with play.
        EXPECT_EQ(r->field()->groups()[0].reference.has_value(), m.playStarted);
    }
    EXPECT_FALSE(onTop("countdown"));
    EXPECT_TRUE(app().audio().playing(Sounds::kMusicChannel));
    // The ramp started with the "1": its first step 10 s later, 1 s into play.
    runTo(t0 + 11999);
    EXPECT_EQ(counter("timeDificult++"), 0);
    runTo(t0 + 12000);
    EXPECT_EQ(counter("timeDificult++"), 1);
    // One step adds 0.5 to the starting speed of 11.
    EXPECT_DOUBLE_EQ(r->state().speed, 11.5);
}

// The start delay counts from the countdown's "1" at 2000 ms, not from its end. A delay of 300
// gives play at 2300, while the "1" is still up until 3000; a delay of 2500 gives play at 4500,
// long after the text has gone.
TEST_F(Orbizoom, ACampaignsStartDelayMovesPlayAgainstTheCountdown) {
    struct Case {
        double iniTime;
        std::int64_t playAt;
        const char* shownAtPlay;
    } cases[] = {{300, 2300, "1"}, {2500, 4500, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iniTime);
        fresh();
        CampaignRecord& rec = sponsoredContext(GameKind::orbizoom);
        // The variables are optional, so an empty set has to be put in before a member can be
        // written. Members left unset take the built-in values.
        rec.gameVariables = GameVariables{};
        rec.gameVariables->iniTime = c.iniTime;
        tickTutorial("101");
        const std::int64_t t0 = now();
        enter(GameKind::orbizoom);
        // Stopping 1 ms short and then going on to the exact time pins the start to a single
        // frame.
        runTo(t0 + c.playAt - 1);
        EXPECT_FALSE(round()->state().playStarted);
        runTo(t0 + c.playAt);
        EXPECT_TRUE(round()->state().playStarted);
        EXPECT_EQ(round()->countdownText() ? round()->countdownText()->text() : std::string(), c.shownAtPlay);
    }
}

TEST_F(Orbizoom, LaneMovesGoThroughTheCentreAndATouchDuringASlideIsDropped) {
    play();
    OrbizoomRound* r = round();
    const float W = app().engine().viewWidth();
    struct Step {
        const char* what;
        Lane touched;
        bool accepted;
        // The rows are one continuous walk: each starts in the lane where the row before left the
        // ship, so their order cannot be changed freely. A refused touch leaves `after` equal to
        // the lane before it.
        Lane after;
    } steps[] = {
        {"centre to the left", Lane::Left, true, Lane::Left},
        {"left to the right: not across", Lane::Right, false, Lane::Left},
        {"left to the left: only from the centre", Lane::Left, false, Lane::Left},
        {"left to the centre", Lane::Center, true, Lane::Center},
        {"centre to the right", Lane::Right, true, Lane::Right},
        {"right to the left: not across", Lane::Left, false, Lane::Right},
        {"right to the centre", Lane::Center, true, Lane::Center},
        {"centre to the centre: a slide in place", Lane::Center, true, Lane::Center},
    };
    // Indexed by the numeric value of Lane, so the order must stay left, centre, right. The
    // spelling has to match the counter names exactly.
    const char* counters[] = {"Move Player Left", "Move Player Center", "Move Player Rigth"};
    std::map<std::string, int> moves;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const float before = r->ship()->x();
        // True is expected for refused moves as well: the zone takes the touch, and the round then
        // decides whether the ship may go.
        EXPECT_TRUE(touchLane(s.touched)); // the zone takes it through the strip above it
        EXPECT_EQ(r->shipLane(), s.after); // at once
        EXPECT_EQ(r->state().laneMoving, s.accepted);
        if (s.accepted) ++moves[counters[static_cast<int>(s.touched)]];
        // All three counters are compared after every touch, so a refused move or one counted
        // under the wrong lane shows up. A lane not yet visited reads 0, because the map creates
        // its entry on first use.
        for (const char* k : counters)
            EXPECT_EQ(counter(k), moves[k]) << k;
        // Half way through the 100 ms slide, and at its end.
        run(50);
        // Moves to the centre are left out because the slide from centre to centre ends where it
        // began, so its x never changes.
        if (s.accepted && s.after != Lane::Center) {
            EXPECT_NE(r->ship()->x(), before);
        }
        // Together with the 50 ms above this makes 120 ms, enough for the 100 ms slide and the
        // frame that finishes it.
        run(70);
        EXPECT_FLOAT_EQ(r->ship()->x(), laneX(s.after, W));
        EXPECT_FALSE(r->state().laneMoving);
    }
    // A touch during a slide is dropped, not queued; so is any phase but "began".
    touchLane(Lane::Left);
    // From the left lane a touch on the centre is a legal move, so only the slide still under way
    // can be the reason for its refusal.
    touchLane(Lane::Center);
    EXPECT_EQ(r->shipLane(), Lane::Left);
    // Longer than one slide, so a queued move to the centre would have begun by now.
    run(150);
    EXPECT_EQ(r->shipLane(), Lane::Left);
    EXPECT_FLOAT_EQ(r->ship()->x(), laneX(Lane::Left, W));
    touchLane(Lane::Center, engine::TouchPhase::moved);
    EXPECT_EQ(r->shipLane(), Lane::Left);
}

TEST_F(Orbizoom, LanesTakeNoTouchBeforePlay) {
    const std::int64_t t0 = enterBuiltIn();
    // The countdown's "1" is still up here, 500 ms before play. Centre to left is a legal move in
    // play, so the refusal comes from the round not having started.
    runTo(t0 + 2500);
    touchLane(Lane::Left);
    EXPECT_EQ(round()->shipLane(), Lane::Center);
    EXPECT_FALSE(round()->state().laneMoving);
}

TEST_F(Orbizoom, BackgroundsScrollAndWrapEdgeToEdge) {
    struct Case {
        const char* what;
        bool sponsored;
        // For the built-in game this is only the number of strips expected; for a campaign it is
        // also written into the record.
        int layers;
        bool downloaded; // the campaign's first layer is in the documents
        bool zonesShow;
    } cases[] = {{"built-in five", false, 5, false, false},
                 {"two campaign layers, neither downloaded", true, 2, false, false},
                 {"two campaign layers, one of its own", true, 2, true, true},
                 {"one campaign layer", true, 1, false, true},
                 {"no campaign layer", true, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.sponsored) {
            sponsoredContext(GameKind::orbizoom).numOfBackgrounds = c.layers;
            tickTutorial("101");
            // The picture has to be on disk before the scene is entered, since the round is
            // checked straight after entry.
            if (c.downloaded) writePicture("fondo_1_101");
        } else {
            builtInContext(GameKind::orbizoom);
            tickTutorial("2");
        }
        enter(GameKind::orbizoom);
        OrbizoomRound* r = round();
        const float H = app().engine().viewHeight();
        ASSERT_EQ(r->backgrounds().size(), static_cast<std::size_t>(c.layers));
        // The lane zones are drawn unless the app's own strip covers the whole screen.
        for (const engine::ImagePtr& z : r->laneZones())
            EXPECT_EQ(z->visible(), c.zonesShow);
        // Strips are stacked upwards one screen height apart: the first is centred at 0.5 H, the
        // second at -0.5 H and, with five, the last at -3.5 H.
        for (int k = 1; k <= c.layers; ++k)
            EXPECT_FLOAT_EQ(r->backgrounds()[static_cast<std::size_t>(k - 1)]->y(), H * (0.5f - (k - 1)));
        if (c.layers == 0) continue;
        const engine::ImagePtr& b = r->backgrounds()[0];
        // Called by hand, so exactly one scroll step of 1.5 is applied. Play has not begun at this
        // point, so no scrolling of the round's own is mixed in.
        r->moveUpBack();
        EXPECT_FLOAT_EQ(b->y(), 0.5f * H + 1.5f);
        b->setY(1.5f * H + 0.75f); // passed the bottom by 0.75
        r->moveUpBack();
        // The wrap lifts the strip by the height of the whole stack and keeps the overshoot,
        // otherwise a gap of that size would open between two strips. With five layers, 1.5 H +
        // 0.75 becomes -3.5 H + 0.75, and the step of 1.5 is then added. With one layer the strip
        // returns to its starting place plus 2.25.
        EXPECT_FLOAT_EQ(b->y(), -H * (c.layers - 1.5f) + 0.75f + 1.5f);
    }
}

TEST_F(Orbizoom, DeathWithTheExplosionThenTheChooser) {
    play();
    OrbizoomRound* r = round();
    // One life left makes the next contact fatal.
    r->state().lives = 1;
    r->state().score = 7;
    // Read before the hit, because the ship is gone right after it and the explosion must appear
    // in the same place.
    const float x = r->ship()->x(), y = r->ship()->y();
    const float markerBefore = r->field()->groups()[1].reference->image->y();
    hitByAsteroid();
    EXPECT_EQ(r->livesText()->text(), "0");
    EXPECT_EQ(counter("AnimPlayerDie"), 1);
    EXPECT_EQ(r->ship(), nullptr);
    ASSERT_TRUE(r->explosion()->playing());
    // Holding the pointer keeps the sprite readable after the round has dropped it, which the
    // check for `removed()` below relies on.
    const engine::SpritePtr boom = r->explosion()->sprite();
    EXPECT_EQ(boom->x(), x);
    EXPECT_EQ(boom->y(), y);
    EXPECT_EQ(boom->parent(), &app().engine().topLayer());
    const std::int64_t t0 = now();
    // The explosion lasts 400 ms from the contact. Until then no overlay opens and the game over
    // is not counted; the score is handed to the user data by the time it ends.
    runTo(t0 + 399);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(counter("GameOver Scene"), 0);
    // The groups fell on while it played.
    EXPECT_GT(r->field()->groups()[1].reference->image->y(), markerBefore);
    runTo(t0 + 400);
    EXPECT_TRUE(boom->removed());
    EXPECT_EQ(counter("GameOver Scene"), 1);
    EXPECT_EQ(state().userData.score, 7);
    settle();
    EXPECT_EQ(overlay(), scene_id::secondChance); // no account lives
    // Frozen under the overlay, the music and the ramp going on.
    const float frozen = r->field()->groups()[1].reference->image->y();
    const float strip = r->backgrounds()[0]->y();
    run(1000);
    // Compared exactly: while frozen, not even a fraction of a step may be added during the 1000
    // ms.
    EXPECT_EQ(r->field()->groups()[1].reference->image->y(), frozen);
    EXPECT_EQ(r->backgrounds()[0]->y(), strip);
    EXPECT_TRUE(app().audio().playing(Sounds::kMusicChannel));
}

TEST_F(Orbizoom, WithoutTheExplosionTheChooserOpensInTheFrameOfTheFatalContact) {
    CampaignRecord& rec = sponsoredContext(GameKind::orbizoom);
    rec.gameVariables = GameVariables{};
    rec.gameVariables->gameOverExplosion = false;
    tickTutorial("101");
    const std::int64_t t0 = now();
    enter(GameKind::orbizoom);
    runTo(t0 + 3000);
    OrbizoomRound* r = round();
    r->state().lives = 1;
    // The ship waits in the lane of the lowest asteroid.
    const FallingObject a = firstAsteroid();
    // Here the contact comes from the fall itself and not from a call to the handler, so the
    // overlay can be checked in the very frame in which the collision was found.
    r->ship()->setX(a.image->x());
    // The time limit, 10 s after entry, ends the loop if the two never meet; the ASSERT below then
    // reports it.
    while (r->state().lives > 0 && now() < t0 + 10000)
        app().engine().frame();
    ASSERT_EQ(r->state().lives, 0);
    EXPECT_EQ(r->ship(), nullptr);
    EXPECT_FALSE(r->explosion()->playing());
    EXPECT_EQ(counter("GameOver Scene"), 1);
    // There is no `settle()` before this check, since the overlay has to be open already.
    EXPECT_EQ(overlay(), scene_id::secondChance);
}

// Lives after a continue come from the pending `var` if it is set and not 0, else from the
// campaign's sharesReward, else 3. With sharesReward 5 and a pending 4 the round starts with 4
// lives. A pending value is used up and reads 0 afterwards, while an unset one stays unset; a
// sharesReward of 0 is a real value and gives 0 lives.
TEST_F(Orbizoom, ContinueByReentryKeepsTheScoreAndTakesTheLivesOfTheGrant) {
    struct Case {
        const char* what;
        bool sponsored;
        std::optional<double> sharesReward;
        std::optional<double> var;
        double lives;
        std::optional<double> varAfter;
    } cases[] = {
        {"built-in, nothing pending", false, std::nullopt, std::nullopt, 3, std::nullopt},
        {"built-in, a code worth 2", false, std::nullopt, 2, 2, 0},
        {"a pending 0 counts as none", false, std::nullopt, 0, 3, 0},
        {"sponsored, nothing pending", true, 5, std::nullopt, 5, std::nullopt},
        {"sponsored, a code worth 4", true, 5, 4, 4, 0},
        {"sponsored, sharesReward 0", true, 0, std::nullopt, 0, std::nullopt},
        {"sponsored, no sharesReward", true, std::nullopt, std::nullopt, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.sponsored) {
            sponsoredContext(GameKind::orbizoom).sharesReward = c.sharesReward;
            tickTutorial("101");
        } else {
            builtInContext(GameKind::orbizoom);
            tickTutorial("2");
        }
        // Both start above zero so that the checks at the end can tell a value that was reset from
        // one that was kept.
        state().buyNum = 1;
        state().codeNum = 1;
        const std::int64_t t0 = now();
        enter(GameKind::orbizoom);
        runTo(t0 + 3000);
        OrbizoomRound* first = round();
        // Enough lives to outlast asteroids met during the 11 s run. The first ramp step falls 12
        // s after the show and the run ends at 14 s, so the old round is faster than the 11
        // expected of the new one.
        first->state().lives = 100;
        first->state().shieldPending = true;
        run(11000); // a ramp step
        // Set after the long run, so that nothing met on the way can alter the score or the last
        // life.
        first->state().score = 12;
        first->state().lives = 1;
        hitByAsteroid();
        run(500);
        settle();
        ASSERT_EQ(overlay(), scene_id::secondChance);
        // Set while the chooser is open, before the tap, so it is pending when the scene is
        // entered again.
        state().var = c.var;
        ASSERT_TRUE(tapNamed("placeholder_returnGame"));
        settle();
        ASSERT_EQ(overlay(), scene_id::resumeCountdown);
        run(3000);
        settle();
        OrbizoomRound* again = round();
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, first);
        EXPECT_EQ(counter("codeGame"), 1);
        EXPECT_EQ(again->roundParams().isCode, true);
        EXPECT_EQ(again->roundParams().score, 12);
        EXPECT_EQ(again->scoreText()->text(), "12");
        EXPECT_EQ(again->state().lives, c.lives);
        EXPECT_EQ(again->livesText()->text(), engine::numberText(c.lives));
        EXPECT_EQ(state().var, c.varAfter);
        // No tutorial and no countdown: play after the start delay, everything else afresh.
        EXPECT_FALSE(again->tutorialShowing());
        EXPECT_FALSE(again->countdownText());
        EXPECT_DOUBLE_EQ(again->state().speed, 11);
        EXPECT_FALSE(again->state().shieldPending);
        EXPECT_EQ(again->state().groupCounter, 4);
        EXPECT_EQ(state().codeNum, 0);
        EXPECT_EQ(state().buyNum, 1); // a continue keeps the game's allowances
        EXPECT_FALSE(again->state().playStarted);
        // Only the start delay of 1000 ms applies here; the 2000 ms of countdown before it are
        // left out.
        run(1000);
        EXPECT_TRUE(again->state().playStarted);
        // Fresh groups from the entry line, a gap apart.
        const auto& groups = again->field()->groups();
        EXPECT_LT(groups[0].reference->image->y(), 0.2f * app().engine().viewHeight());
        EXPECT_FLOAT_EQ(groups[1].reference->image->y(), groups[0].reference->image->y() - 250);
    }
}

TEST_F(Orbizoom, PlayAgainGoesThroughTheReplayHopToAFreshRound) {
    play();
    OrbizoomRound* first = round();
    first->state().score = 9;
    first->state().lives = 1;
    hitByAsteroid();
    state().isOut = true; // as after leaving the app: the final overlay
    run(500);
    settle();
    ASSERT_EQ(overlay(), scene_id::finalGameOver);
    ASSERT_TRUE(tapNamed("placeholder_reboot"));
    settle();
    EXPECT_EQ(counter("Reset Game orbizoom"), 1);
    // This local name hides the fixture's `fresh()` for the rest of the test.
    OrbizoomRound* fresh = round();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    // Unset here, whereas a continue carries true. That is why the score starts at 0 again and the
    // old 9 is not taken over.
    EXPECT_EQ(fresh->roundParams().isCode, std::nullopt);
    EXPECT_EQ(fresh->roundParams().mode, std::nullopt); // the hop carries no mode
    EXPECT_EQ(fresh->scoreText()->text(), "0");
    EXPECT_EQ(fresh->livesText()->text(), "3");
    ASSERT_TRUE(fresh->countdownText()); // the way in again, the tutorial being ticked
    EXPECT_FALSE(state().isOut);
}

TEST_F(Orbizoom, LeavingTheAppLosesTheRoundOnlyDuringPlay) {
    struct Case {
        const char* what;
        // With the default delay, 1500 and 2500 ms both lie before play at 3000, and 3500 is half
        // a second into it.
        std::int64_t at; // after the show; -1: during the tutorial
        bool explosion;
        bool lost;
    } cases[] = {
        {"tutorial", -1, true, false},         {"countdown", 1500, true, false},  {"start delay", 2500, true, false},
        {"play, explosion", 3500, true, true}, {"play, none", 3500, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        CampaignRecord& rec = sponsoredContext(GameKind::orbizoom);
        rec.gameVariables = GameVariables{};
        rec.gameVariables->gameOverExplosion = c.explosion;
        // Even with account lives in hand, a round lost by leaving ends in the final overlay and
        // not in an offer to go on.
        state().lives = 2;
        if (c.at >= 0) tickTutorial("101");
        const std::int64_t t0 = now();
        enter(GameKind::orbizoom);
        if (c.at >= 0) runTo(t0 + c.at);
        platformEvent(Type::suspend);
        platformEvent(Type::resume);
        EXPECT_EQ(counter("Suspend"), 1);
        EXPECT_EQ(counter("Resume Normal"), 1);
        EXPECT_EQ(counter("Resume in Game"), c.lost ? 1 : 0);
        EXPECT_EQ(state().isOut, c.lost);
        EXPECT_EQ(alert().has_value(), c.lost);
        EXPECT_EQ(round()->ship() == nullptr, c.lost);
        EXPECT_EQ(counter("AnimPlayerDie"), c.lost ? 1 : 0);
        if (!c.lost) {
            EXPECT_EQ(overlay(), "");
            continue;
        }
        EXPECT_EQ(alert()->title, "u.u");
        // Read directly after the resume: with the explosion the overlay waits for its 400 ms,
        // without it the overlay is already open. The run of 500 ms below brings both cases to the
        // same end.
        EXPECT_EQ(overlay(), c.explosion ? "" : scene_id::finalGameOver);
        run(500);
        settle();
        EXPECT_EQ(overlay(), scene_id::finalGameOver);
        // Once the ship is gone, leaving again only counts.
        platformEvent(Type::resume);
        EXPECT_EQ(counter("Resume in Game"), 1);
    }
}

TEST_F(Orbizoom, SponsoredLookUsesTheCampaignsPicturesAndTextsEachFallingBackAlone) {
    CampaignRecord& rec = sponsoredContext(GameKind::orbizoom);
    rec.game_texts.pwrUpEscudo = "¡ESCUDO DE MARCA!";
    rec.numOfBackgrounds = 2;
    tickTutorial("101");
    // Only these four pictures exist, so every other one has to fall back by itself without
    // dragging the found ones along.
    writePicture("obj1_101");
    writePicture("UIBarraDeEstado_101");
    writePicture("fondo_1_101");
    writePicture("obj5_101");
    // The campaign's third colour, a two-stop gradient, fills its notices.
    writeDoc("jsonSkin", R"({"Campaigns": [{"Campaign": {"MainAssets": {"UIGameColorBase": {"UIThirdColor":
        [{"red": 255, "green": 0, "blue": 0}, {"red": 0, "green": 0, "blue": 255}]}}}}]})");
    const std::int64_t t0 = now();
    enter(GameKind::orbizoom);
    OrbizoomRound* r = round();
    // Tells downloaded pictures from built-in ones by the path of their source. A missing image
    // also counts as not downloaded.
    auto fromDocuments = [](const engine::ImagePtr& img) {
        return img && img->source().find("/docs/") != std::string::npos;
    };
    EXPECT_TRUE(fromDocuments(r->ship()));
    EXPECT_TRUE(fromDocuments(r->backgrounds()[0]));
    EXPECT_FALSE(fromDocuments(r->backgrounds()[1])); // missing: the built-in one of its place
    EXPECT_NE(r->backgrounds()[1]->source().find("fondo2"), std::string::npos);
    runTo(t0 + 3000);
    const FallingGroup& g = r->field()->groups()[0];
    EXPECT_FALSE(fromDocuments(g.hazards[0].image)); // no asteroid pictures: the built-in ones
    EXPECT_FALSE(fromDocuments(g.reference->image)); // markers always use the built-in shield
    // The shield's notice text comes from the campaign; the others stay built in.
    r->state().shieldPending = true;
    // A pending shield makes the rebuilt group carry the shield as its collectible. Group 1 in
    // this call is `groups()[0]` in the list.
    r->field()->createObjects(1, 300);
    // Copied, so that the image stays at hand after the collision has dealt with the group's own
    // collectible.
    const FallingObject shield = *r->field()->groups()[0].collectible;
    EXPECT_TRUE(fromDocuments(shield.image));
    r->field()->onLocalCollision({engine::CollisionPhase::began, r->ship(), shield.image});
    ASSERT_TRUE(r->field()->notice().showing());
    EXPECT_EQ(r->field()->notice().text()->text(), "¡ESCUDO DE MARCA!");
    // Colour parts of 0 to 255 become 0 to 1 and alpha is 1, so 255 red turns into {1, 0, 0, 1} at
    // the first stop.
    EXPECT_EQ(r->field()->notice().text()->fill(), engine::Paint::vertical({1, 0, 0, 1}, {0, 0, 1, 1}));
    EXPECT_EQ(r->field()->notice().text()->font(), "Rubrik-Bold");
    // The campaign's burst sheet serves every kind (it was not downloaded: the built-in stars).
    EXPECT_NE(r->field()->burst().sprite(), nullptr);
}

TEST_F(Orbizoom, NothingOfARemovedRoundRunsOn) {
    play();
    OrbizoomRound* r = round();
    // A power bar, a notice, a boost, a burst and a lane slide under way.
    r->state().shieldPending = true;
    r->field()->createObjects(1, 300);
    r->field()->onLocalCollision(
        {engine::CollisionPhase::began, r->ship(), r->field()->groups()[0].collectible->image});
    r->field()->powerDowns(20, false);
    touchLane(Lane::Left);
    ASSERT_TRUE(r->field()->burst().playing());
    // Set to values that differ from the cleared ones, so the checks after the unload prove that
    // the removal resets them.
    state().isOut = true;
    state().codeNum = 2;
    state().buyNum = 2;
    // Taken before the unload; later counts are compared with these and not with zero, since play
    // may already have added some.
    const int ramp = counter("timeDificult++"), offers = counter("timeShieldAppearFun");
    scenes().unloadScene(scene_id::orbizoomRound);
    EXPECT_EQ(counter("removeObjs"), 1);
    EXPECT_FALSE(state().isOut);
    EXPECT_EQ(state().codeNum, 0);
    EXPECT_EQ(state().buyNum, 0); // removed without a continue: the game has ended
    EXPECT_FALSE(app().audio().playing(Sounds::kMusicChannel));
    // Unlike `onTop`, this does not skip children marked as removed: they must really have left
    // the layer.
    for (const auto& c : app().engine().topLayer().children())
        EXPECT_EQ(c->name(), "systemUi"); // the burst and the countdown went with the round
    // Three times the 10 s period of both the ramp and the shield offer, so a timer left running
    // would be noticed.
    run(30000);
    EXPECT_EQ(counter("timeDificult++"), ramp);
    EXPECT_EQ(counter("timeShieldAppearFun"), offers);
}

} // namespace
} // namespace plinkora::orbizoom
