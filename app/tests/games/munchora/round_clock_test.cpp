// The round clock: which of its three clocks ends a run, the tamper checks, the bar, the
// text, the tick and the totals, on the virtual clock.
#include "app/games/munchora/round_clock.hpp"

#include "library_rig.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace plinkora::munchora {
namespace {

using testing::LibraryRig;

// Runs the round clock by itself on a headless engine, with an end callback that only counts, so
// tests can tell a run that ended once from one that ended twice or not at all. The constructor
// builds the time text first; a test then starts a run, advances frames or shifts the wall time,
// and reads back the seconds left, the bar, the text and the shared state. Starting with n gives a
// run of n - 50 seconds, so 60 is 10 s, and a bonus of x adds x + 0.8 seconds, so 1.2 is 2 s.
struct ClockRig : LibraryRig {
    ClockRig() { clock.newTimeText(*view, 37, 26, 16); }
    // Frames until the run ends; the engine time it ended at, or -1 within `limitMs`.
    std::int64_t endAt(std::int64_t limitMs) {
        // The limit is a point in engine time, not a duration from the call, and so is the
        // returned end.
        while (engine.clock().now() < limitMs) {
            engine.frame();
            if (endTimes > 0) return engine.clock().now();
        }
        return -1;
    }
    int endTimes = 0;
    // The clock lives in the derived struct, so the engine, audio, sounds and state it is given
    // are built before it and destroyed after it. The callback captures this, which ties it to the
    // rig it was made in.
    RoundClock clock{{engine, audio, sounds, state, [this] { ++endTimes; }}};
};

// The backup timer ticks every 200 ms and takes 0.225 each time, so it runs ahead of the wall
// clock: 10 / 0.225 rounds up to 45 ticks, or 9000 ms. With 2 s more, 12 / 0.225 rounds up to 54
// ticks and 10800 ms; with 1 s more, 49 ticks and 9800 ms.
TEST(RoundClock, WhichClockEndsARun) {
    struct Case {
        const char* what;
        double n;
        std::function<void(RoundClock&)> then;
        std::int64_t endsAtMs;
    } cases[] = {
        // 45 ticks of 0.225 from 10: the backup timer wins over the wall clock's 10 s.
        {"10 s run", 60, {}, 9000},
        {"one 2 s bonus: 54 ticks", 60, [](RoundClock& c) { c.plusTimeHour(1.2); }, 10800},
        {"one 1 s bonus", 60, [](RoundClock& c) { c.plusTimeHour(0.2); }, 9800},
        // Crosses two minute boundaries; no check trips, the backup counter ends it.
        {"150 s run: 667 ticks", 200, {}, 133400},
        {"0 s run ends at its first frame", 50, {}, 33},
        {"below 50 too", 20, {}, 33},
    };
    for (const Case& c : cases) {
        ClockRig rig;
        rig.clock.startTimeHour(c.n);
        if (c.then) c.then(rig.clock);
        EXPECT_EQ(rig.endAt(200000), c.endsAtMs) << c.what;
        EXPECT_EQ(rig.endTimes, 1) << c.what;
        EXPECT_TRUE(rig.state.timeOver) << c.what;
        // Far past any end the other clocks could still bring.
        rig.runUntil(rig.engine.clock().now() + 20000);
        EXPECT_EQ(rig.endTimes, 1) << c.what << ": the end happens once per run";
    }
}

// Without a shift the next frame would read 4 s left. Going back exactly one minute passes the
// checks and hands the run 60 s, hence 64; going forward one second leaves 3. The other jumps end
// the run, whichever way they go.
TEST(RoundClock, WallClockThatJumpsEndsTheRun) {
    struct Case {
        const char* what;
        double shift;
        bool ends;
        std::int64_t remainingAfter; // when it does not end
    } cases[] = {
        {"back 30 s", -30, true, 0},
        {"forward 30 s", 30, true, 0},
        {"back exactly 2 min", -120, true, 0},
        {"back 3 min", -180, true, 0},
        {"back exactly 1 min", -60, false, 64},
        {"back 1 s: the second steps back", -1, true, 0},
        {"forward 1 s", 1, false, 3},
    };
    for (const Case& c : cases) {
        ClockRig rig;
        rig.clock.startTimeHour(60);
        rig.runUntil(5990); // R = 5 at the 5th second
        ASSERT_EQ(rig.endTimes, 0) << c.what;
        rig.engine.clock().shiftWall(c.shift);
        // A shift is noticed on a frame, so one has to run before anything can be compared.
        rig.engine.frame();
        EXPECT_EQ(rig.endTimes, c.ends ? 1 : 0) << c.what;
        if (!c.ends) {
            EXPECT_EQ(rig.clock.remaining(), c.remainingAfter) << c.what;
        } else {
            EXPECT_EQ(rig.clock.timeText()->text(), "0.00s") << c.what;
        }
    }
}

// The first two frames only gather readings, so a jump between them goes unnoticed and its 30 s
// are added to the run: 10 + 30 = 40.
TEST(RoundClock, ChecksStartAtTheThirdFrameOfEachRun) {
    ClockRig rig;
    rig.clock.startTimeHour(60);
    rig.engine.frame();
    rig.engine.clock().shiftWall(-30); // between frames 1 and 2: nothing compares yet
    rig.engine.frame();
    rig.engine.frame();
    EXPECT_EQ(rig.endTimes, 0);
    EXPECT_EQ(rig.clock.remaining(), 40);
    // A frame stall of a few seconds trips the check like a jump.
    rig.engine.clock().shiftWall(3);
    rig.engine.frame();
    EXPECT_EQ(rig.endTimes, 1);
}

TEST(RoundClock, RunAcrossMidnightEndsNormally) {
    ClockRig rig;
    // A whole number of days of 86400 s is a UTC midnight. The 9 s run has 4 s before it and 5 s
    // after it, so second, minute, hour and day all turn over without tripping a check.
    rig.engine.clock().setWall(86400.0 * 19700 - 4); // 4 s before a midnight
    rig.clock.startTimeHour(60);
    EXPECT_EQ(rig.endAt(20000), 9000);
}

TEST(RoundClock, EndBeforeAnyStartAndTwiceInARun) {
    ClockRig rig;
    // Values other than 0, so that both an addition and a reset would show.
    rig.state.timeGamePlay = 1;
    rig.state.timeGamePlay2 = 2;
    rig.clock.endGameTimeHour();
    EXPECT_EQ(rig.endTimes, 1);
    EXPECT_TRUE(rig.state.timeOver);
    EXPECT_EQ(rig.clock.timeBarShape()->width(), 0);
    EXPECT_EQ(rig.state.timeGamePlay, 1) << "no run since the time text was built: no totals";
    EXPECT_EQ(rig.state.timeGamePlay2, 2);

    ClockRig run;
    run.clock.startTimeHour(60);
    EXPECT_TRUE(run.state.resume);
    run.runUntil(4000);
    run.clock.endGameTimeHour();
    run.clock.endGameTimeHour();
    EXPECT_EQ(run.endTimes, 1);
    // One total takes the seconds played, 4, and the other the seconds planned, 10.
    EXPECT_EQ(run.state.timeGamePlay, 4);
    EXPECT_EQ(run.state.timeGamePlay2, 10);
    run.runUntil(12000);
    EXPECT_EQ(run.endTimes, 1) << "neither the backup timer nor the frames end it again";
}

// A bonus moves the wall clock's end and the backup counter together. Halving takes only whole
// seconds off the run but records the exact half: 7 s left lose 3 and note 3.5, while 1 s left
// loses none and notes 0.5.
TEST(RoundClock, BonusAndHalving) {
    ClockRig rig;
    rig.clock.startTimeHour(60);
    rig.clock.plusTimeHour(1.2);
    EXPECT_EQ(rig.clock.remaining(), 12);
    EXPECT_DOUBLE_EQ(rig.clock.backupCounter(), 12.0);
    EXPECT_DOUBLE_EQ(rig.state.timePlay, 2.0);
    rig.runUntil(5000); // R = 7
    const float before = rig.clock.timeBarShape()->width();
    rig.clock.halfTimeHour();
    EXPECT_EQ(rig.clock.remaining(), 4) << "3 whole seconds earlier";
    EXPECT_DOUBLE_EQ(rig.state.timeLost, 3.5);
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), before - 0.15f * rig.W(), 0.01);

    ClockRig last;
    last.clock.startTimeHour(60);
    last.runUntil(8500);           // R = 2 by the wall
    last.clock.plusTimeHour(-1.8); // a bonus of -1 leaves R = 1
    ASSERT_EQ(last.clock.remaining(), 1);
    last.clock.timeBarShape()->setWidth(30);
    last.clock.halfTimeHour();
    EXPECT_EQ(last.clock.remaining(), 1) << "half of 1 s moves nothing";
    EXPECT_DOUBLE_EQ(last.state.timeLost, 0.5);
    EXPECT_EQ(last.clock.timeBarShape()->width(), 0) << "a bar shorter than 0.15 W becomes 0";
}

// A start widens the bar by 0.1 W once a shrink has happened: from 0 after an ended run it reaches
// 0.1 W, and from the 0.6 W of a newly built view 0.7 W.
TEST(RoundClock, BarStartsAt06ThenGrowsInLaterRoundsAndAContinueStartsAt01) {
    ClockRig rig;
    const float W = rig.W();
    rig.clock.startTimeHour(60);
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), 0.6f * W, 0.01) << "first run of the app: no shrink before";
    rig.runUntil(9000);
    ASSERT_EQ(rig.endTimes, 1);
    EXPECT_EQ(rig.clock.timeBarShape()->width(), 0);
    rig.clock.startTimeHour(55); // a continue
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), 0.1f * W, 0.01);

    // The next round's view: the record of the last shrink survives the round's stop.
    rig.clock.stop();
    rig.view->removeSelf();
    rig.view = engine::addGroup(&rig.engine.stage());
    rig.clock.newTimeText(*rig.view, 37, 26, 16);
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), 0.6f * W, 0.01);
    rig.clock.startTimeHour(60);
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), 0.7f * W, 0.01);
    // The cap is a test before growing: from 0.9 W a bonus reaches 1.0 W.
    rig.clock.timeBarShape()->setWidth(0.9f * W);
    rig.clock.plusTimeHour(0.2);
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), 1.0f * W, 0.01);
    // Already at full width, so this bonus adds time but no width.
    rig.clock.plusTimeHour(0.2);
    EXPECT_NEAR(rig.clock.timeBarShape()->width(), 1.0f * W, 0.01);
}

// The limits belong to the lower colour: 180 is already yellow and 100 already red. The colour is
// set by the frame, even with no run started, so a frame follows each width.
TEST(RoundClock, BarColourByWidth) {
    struct Case {
        float width;
        engine::Color colour;
    } cases[] = {{181, {0, 0.9f, 0}}, {180, {0.9f, 0.9f, 0}}, {101, {0.9f, 0.9f, 0}}, {100, {0.91f, 0, 0}}};
    ClockRig rig;
    for (const Case& c : cases) {
        rig.clock.timeBarShape()->setWidth(c.width);
        rig.engine.frame();
        EXPECT_EQ(rig.clock.timeBarShape()->fill().top, c.colour) << c.width;
    }
}

// The two digits are a counter of their own that goes from 99 to 0 in 100 frames, not a fraction
// of the time left. That is why 7.00s can be followed by 7.99s.
TEST(RoundClock, TextShowsSecondsAndTwoDigitsEveryFrame) {
    ClockRig rig;
    EXPECT_EQ(rig.clock.timeText()->text(), "10.00s");
    rig.clock.startTimeHour(60);
    std::vector<std::string> shown;
    for (int i = 0; i < 120; ++i) {
        rig.engine.frame();
        shown.push_back(rig.clock.timeText()->text());
    }
    EXPECT_EQ(shown[0], "10.99s");
    EXPECT_EQ(shown[1], "10.98s");
    EXPECT_EQ(shown[94], "7.05s") << "the hundredths step once a frame, whatever the seconds do";
    EXPECT_EQ(shown[99], "7.00s");
    EXPECT_EQ(shown[100], "7.99s");
    rig.runUntil(9000);
    EXPECT_EQ(rig.clock.timeText()->text(), "0.00s");
    // The counter carries on into the next run and round.
    const int left = rig.clock.hundredths();
    rig.clock.startTimeHour(55);
    rig.engine.frame();
    // hundredths() read before the frame is the value which that frame shows, padded to two
    // digits.
    EXPECT_EQ(rig.clock.timeText()->text(), "5." + std::string(left < 10 ? "0" : "") + std::to_string(left) + "s");
}

TEST(RoundClock, TickBelowThreeSecondsOnlyWithMusicOn) {
    ClockRig rig;
    rig.clock.startTimeHour(60);
    rig.runUntil(7020); // R = 3
    EXPECT_FALSE(rig.clock.tickPlaying()) << "nothing at R = 3";
    rig.runUntil(8020); // R = 2
    EXPECT_TRUE(rig.clock.tickPlaying());
    EXPECT_TRUE(rig.audio.playing(RoundClock::kTickChannel));
    // The bonus lifts the run back above the limit, and the next frame stops the sound.
    rig.clock.plusTimeHour(1.2); // R = 4
    rig.engine.frame();
    EXPECT_FALSE(rig.clock.tickPlaying());
    EXPECT_FALSE(rig.audio.playing(RoundClock::kTickChannel));

    ClockRig quiet;
    quiet.sounds.isMusic = false;
    quiet.clock.startTimeHour(60);
    quiet.runUntil(8500);
    EXPECT_FALSE(quiet.clock.tickPlaying());
    quiet.sounds.isMusic = true; // a later run ticks again
    quiet.runUntil(9000);
    // A run of 2 s starts below the limit, so its first frame must already tick.
    quiet.clock.startTimeHour(52);
    quiet.engine.frame();
    EXPECT_TRUE(quiet.clock.tickPlaying());
}

TEST(RoundClock, StopEndsNothingAndTheNextRoundChecksAfresh) {
    ClockRig rig;
    rig.clock.startTimeHour(60);
    rig.runUntil(3000);
    rig.clock.stop();
    rig.view->removeSelf();
    rig.view.reset();
    // Well past the 9 s at which the stopped run would have ended.
    rig.runUntil(15000);
    EXPECT_EQ(rig.endTimes, 0) << "no endTime, no final sound, no timeOver after the round is gone";
    EXPECT_FALSE(rig.state.timeOver);
    EXPECT_EQ(rig.state.timeGamePlay, 0);
    EXPECT_FALSE(rig.clock.timeBarShape());

    // The next round: a stale reading from the last round would trip the check at once.
    rig.view = engine::addGroup(&rig.engine.stage());
    rig.clock.newTimeText(*rig.view, 37, 26, 16);
    rig.clock.startTimeHour(60);
    // The end is in engine time: the second run starts at 15000 and lasts its usual 9000 ms.
    EXPECT_EQ(rig.endAt(30000), 24000) << "its own 9.0 s";
}

} // namespace
} // namespace plinkora::munchora
