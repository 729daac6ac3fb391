// The munchora round as a player meets it: taps of each kind, misses, cleared boards and
// level bonuses, the clock's end through the banner to the chooser, the continue by each
// grant, titles and labels, and what a round leaves to the next one.
#include "munchora_round_fixture.hpp"

#include "app/games/munchora/score_audit_lists.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace plinkora::munchora {
namespace {

using testing::MunchoraRoundFixture;

// Plays whole rounds in an App by injected touches and reads the outcome back from the round's
// libraries, the shared state, the counters and the texts on stage. Typically a test enters the
// round, makes a first tap to start the clock, sets score or board directly through lib(), then
// taps again and compares. That starting tap often goes to the background, because a miss at score
// 0 is free and leaves the board untouched. Tests that loop over cases call fresh(), prepare() and
// enterRound() in that order for each case, so that no counters, score or tutorial tick are shared
// between cases.
class MunchoraRound_ : public MunchoraRoundFixture {};

// Half of an odd score goes to the even neighbour: 25 halves to 12.5 and becomes 12, 75 halves to
// 37.5 and becomes 38. A miss takes a flat 25 with no floor at zero, so 12 becomes -13, while at
// exactly 0 it takes nothing, counts nothing and logs nothing. Time starts at 10 s, so 12 is the
// star's two seconds gained and 5 is what the trap's halving leaves.
TEST_F(MunchoraRound_, TapsOfEachKind) {
    struct Case {
        const char* what;
        int tipe, res; // the tapped object; 0 for the background
        double score;  // before the tap
        double after;  // the score after
        std::int64_t remainingAfter;
        std::vector<const char*> counters;
        const char* text; // the feedback text, or null
        engine::Color colour;
        float size;
        int vibrations;
        const char* audit; // "k1".."k5", "m" or null
    } cases[] = {
        {"star", kStar, kStar, 0, 0, 12, {"Tap Plus"}, "+2s", {0, 0.9f, 0}, 22, 0, nullptr},
        {"trap", kTrap, kTrap, 0, 0, 5, {"Tap Bad Object"}, "-tiempo", {1, 0, 0}, 22, 1, nullptr},
        {"bomb at 25", kBomb, kBomb, 25, 12, 10, {"Tap Bomb Object"}, "-pts", {1, 0, 0}, 22, 1, "m"},
        {"bomb at 75", kBomb, kBomb, 75, 38, 10, {"Tap Bomb Object"}, "-pts", {1, 0, 0}, 22, 1, "m"},
        {"crack of a 3-hit cookie", 3, 3, 0, 0, 10, {"Total Tap Object"}, nullptr, {}, 0, 0, nullptr},
        {"last tap of a 3-hit cookie",
         3,
         1,
         0,
         300,
         10,
         {"Total Tap Object", "Tap and Destroy Object", "Object type 3"},
         "+300pts",
         {1, 1, 0},
         19.5f,
         0,
         "k3"},
        {"1-hit cookie",
         1,
         1,
         50,
         150,
         10,
         {"Total Tap Object", "Tap and Destroy Object", "Object type 1"},
         "+100pts",
         {1, 1, 0},
         16.5f,
         0,
         "k1"},
        {"last tap of a 4-hit cookie",
         4,
         1,
         0,
         400,
         10,
         {"Total Tap Object", "Tap and Destroy Object", "Object type 4"},
         "+400pts",
         {1, 1, 0},
         21,
         0,
         "k4"},
        {"miss at 100", 0, 0, 100, 75, 10, {"-25pts"}, "-25pts", {1, 0, 0}, 22, 1, "k5"},
        {"miss at 12", 0, 0, 12, -13, 10, {"-25pts"}, "-25pts", {1, 0, 0}, 22, 1, "k5"},
        {"miss at 0 costs nothing", 0, 0, 0, 0, 10, {}, nullptr, {}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        prepare();
        enterRound();
        ASSERT_TRUE(munchora());
        lib().board.clean();
        lib().board.newCreate(4, false, 0); // six objects, one of them the trap
        // The laid trap is overwritten too, so the only special piece is the one a case puts at id
        // 2, and a single tap cannot clear the board and bring in a level bonus.
        for (int id = 1; id <= 6; ++id)
            make(id, 1, 1);
        tapBackground(); // the first tap starts the clock (at 0 it costs nothing)
        ASSERT_TRUE(munchora()->started());
        // The score is added after the starting tap: with points already there, that tap would
        // cost 25 and leave an audit entry of its own.
        lib().score.plusScore(c.score);
        if (c.tipe) make(2, c.tipe, c.res);
        // A copy, taken after the starting tap because that tap has already moved a counter.
        const auto before = app().mixpanel().counters();
        const int vibrated = vibrations();
        if (c.tipe)
            tapObject(2);
        else
            tapBackground();

        EXPECT_EQ(lib().score.getScore(), c.after);
        EXPECT_EQ(lib().clock.remaining(), c.remainingAfter);
        for (const char* key : c.counters)
            EXPECT_EQ(counter(key), before.value(key, 0) + 1) << key;
        // Compares how many keys are new with how many of the expected ones were absent before, so
        // a tap that also creates an unexpected counter fails. For the crack, "Total Tap Object"
        // is the one key that may appear.
        EXPECT_EQ(
            app().mixpanel().counters().size() - before.size(),
            std::count_if(c.counters.begin(), c.counters.end(), [&](const char* k) { return !before.contains(k); }));
        if (c.text) {
            const engine::Text* t = textShown(c.text);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->fill().top, c.colour);
            EXPECT_EQ(t->size(), c.size);
            EXPECT_EQ(t->font(), "bemio italic");
        }
        EXPECT_EQ(vibrations() - vibrated, c.vibrations);
        const auto& log = state().tableNumSco;
        if (!c.audit) {
            EXPECT_TRUE(log.empty());
        } else if (std::string(c.audit) == "m") {
            EXPECT_EQ(log, std::vector<std::string>{"m"});
        } else {
            // The digit picks the entry: "k3" gives '3' - '1' = 2, so tableNum[2], and the miss
            // "k5" gives tableNum[4].
            EXPECT_EQ(log, std::vector<std::string>{state().tableNum[static_cast<std::size_t>(c.audit[1] - '1')]});
        }
        // Holds for the case with hits left after the tap: res goes from 3 to 2 and the cookie
        // keeps its place among the six objects.
        if (c.tipe >= 2 && c.tipe <= 4 && c.res > 1) {
            EXPECT_EQ(piece(2).res, c.res - 1) << "cracked in place";
            EXPECT_EQ(lib().board.getNumObj(), 6);
        }
    }
}

// Follows one score through both ways of losing points. The guard against misses is for a score of
// exactly 0, not for scores below it, so once a bomb has left 12 the misses go on through -13 to
// -38.
TEST_F(MunchoraRound_, MissesThenABombThenNegativeScores) {
    enterRound();
    tapBackground();
    lib().score.plusScore(100);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        tapBackground();
        seen.push_back(lib().score.getScore());
    }
    EXPECT_EQ(seen, (std::vector<double>{75, 50, 25, 0, 0}));
    // Five misses but four counts: the fifth came at score 0 and was free.
    EXPECT_EQ(counter("-25pts"), 4);

    lib().score.plusScore(25);
    make(1, kBomb, kBomb);
    tapObject(1);
    EXPECT_EQ(lib().score.getScore(), 12);
    tapBackground();
    tapBackground();
    EXPECT_EQ(lib().score.getScore(), -38);
    EXPECT_EQ(lib().score.scoreText(ScoreCounter::kGameKey)->text(), "-38");
    const auto& t = state().tableNum;
    // Seven entries in tap order: four paid misses, the bomb's "m" and two more misses. The free
    // misses, the starting tap among them, left no entry, and sco stands one above the number of
    // entries.
    EXPECT_EQ(state().tableNumSco, (std::vector<std::string>{t[4], t[4], t[4], t[4], "m", t[4], t[4]}));
    EXPECT_EQ(state().sco, 8);
}

TEST_F(MunchoraRound_, FirstTapStartsPlayWhereverItLands) {
    struct Case {
        bool onObject;
        const char* counter;
    } cases[] = {{true, "Start Game Touch Object"}, {false, "Start Game Touch Backgorund"}};
    for (const Case& c : cases) {
        fresh();
        prepare();
        enterRound();
        EXPECT_EQ(lib().clock.runStarted(), false);
        ASSERT_TRUE(textShown("¡Rompe las Galletas!"));
        const double before = lib().score.getScore();
        if (c.onObject)
            tapObject(1);
        else
            tapBackground();
        EXPECT_TRUE(munchora()->started());
        EXPECT_EQ(counter(c.counter), 1) << c.counter;
        EXPECT_TRUE(lib().clock.runStarted());
        EXPECT_EQ(lib().clock.remaining(), 10);
        // The same tap is then played: the level-1 cookie breaks, the background costs nothing.
        EXPECT_EQ(lib().score.getScore(), before + (c.onObject ? 100 : 0));
        // textShown does not look at alpha, so a title that had only turned transparent would
        // still be found; it has to be off the stage by now.
        run(300);
        EXPECT_FALSE(textShown("¡Rompe las Galletas!")) << "the title fades out over 300 ms";
    }
}

TEST_F(MunchoraRound_, TapsWaitForTheTutorialToClose) {
    // Overwrites the tick that prepare() made in SetUp, and must come before the round is entered
    // for the tutorial to be up.
    writeDoc("tutorial_0", "false");
    enterRound();
    ASSERT_TRUE(munchora()->tutorialShowing());
    tapObject(1);
    touch(160, 10);
    EXPECT_FALSE(munchora()->started());
    EXPECT_EQ(lib().board.getNumObj(), 3);
    EXPECT_EQ(counter("Total Tap Object"), 0);
}

// The flag is set by hand while the clock still runs, which separates what timeOver itself blocks
// from what the end of a run does.
TEST_F(MunchoraRound_, NoPointsNoAuditEntriesNoBoardOnceTimeIsOver) {
    enterRound();
    tapBackground();
    state().timeOver = true;
    tapObject(1);
    EXPECT_EQ(lib().score.getScore(), 0);
    EXPECT_TRUE(state().tableNumSco.empty());
    EXPECT_TRUE(textShown("+100pts")) << "the tap still shows";
    // Objects are addressed by their place in the board's group, so after each break the next
    // cookie becomes object 1. Three taps on id 1 therefore empty the three-piece board.
    tapObject(1);
    tapObject(1);
    EXPECT_EQ(lib().board.getNumObj(), 0) << "a cleared board is not laid again";
    EXPECT_EQ(lib().board.level(), 2);
}

// The bonus goes by the level being entered, not the one cleared: clearing 19 enters 20 and still
// gives 2 s, clearing 20 enters 21 and gives 1 s, clearing 30 enters 31 and gives a red "0s". The
// cases sit on both sides of each step.
TEST_F(MunchoraRound_, LevelBonusByTheNewLevel) {
    struct Case {
        int from;
        const char* text;
        engine::Color colour;
        std::int64_t seconds;
    } cases[] = {
        {1, "+2s", {0, 0.9f, 0}, 2},  {19, "+2s", {0, 0.9f, 0}, 2}, {20, "+1s", {0, 0.9f, 0}, 1},
        {21, "+1s", {0, 0.9f, 0}, 1}, {29, "+1s", {0, 0.9f, 0}, 1}, {30, "0s", {1, 0, 0}, 0},
        {40, "0s", {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        fresh();
        prepare();
        enterRound();
        tapBackground();
        lib().board.setLevel(c.from);
        const std::int64_t left = lib().clock.remaining();
        // clearBoard stops as soon as the level number changes, so it does not tap into the board
        // laid next.
        clearBoard();
        EXPECT_EQ(lib().board.level(), c.from + 1);
        EXPECT_GT(lib().board.getNumObj(), 0) << "the next board is laid at once";
        EXPECT_EQ(lib().clock.remaining(), left) << "the bonus comes 150 ms later";
        // The bonus is delayed, so engine time has to pass before its text and seconds can be
        // read. Over so short a wait the whole seconds left have not dropped, and the difference
        // is the bonus alone.
        run(150);
        EXPECT_EQ(lib().clock.remaining(), left + c.seconds);
        const engine::Text* bonus = textShown(c.text);
        ASSERT_TRUE(bonus);
        EXPECT_EQ(bonus->fill().top, c.colour);
        EXPECT_TRUE(textShown("Nivel " + std::to_string(c.from + 1)));
        EXPECT_EQ(counter("Level"), 1);
    }
}

TEST_F(MunchoraRound_, BoardWithOnlyTrapsAndStarsLeftIsCleared) {
    enterRound();
    tapBackground();
    lib().board.clean();
    lib().board.newCreate(3, false, 0); // five objects
    make(1, kStar, kStar);
    make(2, kTrap, kTrap);
    for (int id = 3; id <= 5; ++id)
        make(id, 1, 1);
    // Taps go from the highest id down, because a removed object shifts the ids above it. Starting
    // at 3 would make the old 4 the new 3.
    tapObject(5);
    tapObject(4);
    EXPECT_EQ(lib().board.level(), 1);
    tapObject(3);
    EXPECT_EQ(lib().board.level(), 2) << "the star and the trap go with the board";
    EXPECT_EQ(lib().board.getNumObj(), 4) << "layout 2";
}

TEST_F(MunchoraRound_, TimeUpThroughTheBannerToTheChooser) {
    enterRound();
    const std::int64_t start = now();
    tapObject(1);
    tapObject(2);
    ASSERT_TRUE(runUntilOverlay(scene_id::timesUp, 12000));
    // The tolerance of 34 ms is about one frame, since the end can only be seen on a frame.
    EXPECT_NEAR(static_cast<double>(now() - start), 9000, 34) << "the backup timer ends a 10 s run at 9.0 s";
    EXPECT_EQ(counter("End Time"), 1);
    EXPECT_TRUE(state().timeOver);
    EXPECT_EQ(lib().clock.timeText()->text(), "0.00s");
    // The banner closes at 2300 ms and hands over to the chooser: no lives, the second chance.
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 4000));
    EXPECT_EQ(counter("Game Over"), 1);
    EXPECT_EQ(state().userData.score, 200);
    // The total holds the 10 s the run was planned for, not the 9 s it lasted.
    EXPECT_DOUBLE_EQ(state().timeGamePlay2, 10);
}

TEST_F(MunchoraRound_, SponsoredTextsAndTheOfferSwitches) {
    // The record is held by reference and edited in place, before the round is entered and reads
    // its texts. The tutorial is ticked again because its tick is kept per campaign id, here "301"
    // instead of "0".
    CampaignRecord& r = sponsoredContext(GameKind::munchora, "301");
    r.game_texts.gameText = "¡Galletas Choco!";
    r.game_texts.gamePtsText = "PUNTOS";
    r.isPurchaseButton = true;
    r.isCodeButton = true;
    state().livesCampaign = 2;
    tickTutorial("301");
    enterRound();
    EXPECT_EQ(state().gameText, "¡Galletas Choco!");
    EXPECT_TRUE(textShown("¡Galletas Choco!"));
    EXPECT_TRUE(textShown("PUNTOS"));
    tapBackground();
    // Ends the run at once, sparing the test nine seconds of frames.
    lib().clock.endGameTimeHour();
    // The code offer counts with the campaign's lives for munchora: the use-a-life prompt.
    ASSERT_TRUE(runUntilOverlay(scene_id::useALife, 4000));
    EXPECT_TRUE(state().isIAP);

    // The built-in round after it, in the same run, has its own title and label.
    scenes().unloadScene(scene_id::munchoraRound);
    settle();
    builtInContext(GameKind::munchora);
    enterRound();
    EXPECT_EQ(state().gameText, "¡Rompe las Galletas!");
    EXPECT_TRUE(textShown("PUNTUACIÓN"));
}

TEST_F(MunchoraRound_, ContinueRestartsTheClockByThePendingGrant) {
    // The first two values are the pending grant set before the continue; the rest is what the
    // continue must give and leave behind. An unset var and a var of 0 are told apart, since a
    // used grant leaves 0 and an absent one stays unset.
    struct Grant {
        std::optional<double> var;
        bool shareReward;
        std::int64_t seconds;
        std::optional<double> varAfter;
        bool shareRewardAfter;
    };
    struct Case {
        const char* what;
        bool sponsored;
        std::optional<double> sharesReward;
        // A var above 0 is used first and leaves a pending share alone: with var 5 and a share,
        // the run gets 5 s and the share stays. The next continue finds var 0, takes the
        // campaign's 12 s and clears the share. Without a sharesReward the share gives 5 s, as
        // does a var that is unset or not a number.
        std::vector<Grant> continues; // one after another in the same game
    } cases[] = {
        {"a redeemed code of 15", false, {}, {{15, false, 15, 0, false}}},
        {"a life or a video", false, {}, {{std::nullopt, false, 5, std::nullopt, false}}},
        {"a share, then a life, sponsored", true, 12, {{5, true, 5, 0, true}, {0, true, 12, 0, false}}},
        {"a share, built-in", false, {}, {{0, true, 5, 0, false}}},
        {"a share in a campaign without sharesReward", true, {}, {{0, true, 5, 0, false}}},
        {"a grant that is no number", false, {}, {{std::nan(""), false, 5, std::nan(""), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        prepare();
        if (c.sponsored) {
            sponsoredContext(GameKind::munchora, "301").sharesReward = c.sharesReward;
            tickTutorial("301");
        }
        enterRound();
        tapBackground();
        for (const Grant& g : c.continues) {
            // A continue follows an ended run, so each grant in the list gets its own end first.
            lib().clock.endGameTimeHour();
            ASSERT_TRUE(state().timeOver);
            state().var = g.var;
            state().shareReward = g.shareReward;
            munchora()->codeGame();
            EXPECT_FALSE(state().timeOver);
            // The same 55 for each grant, also where the run gets 12 or 15 s.
            EXPECT_EQ(state().timePlay, 55);
            EXPECT_EQ(lib().clock.remaining(), g.seconds);
            EXPECT_EQ(state().var.has_value(), g.varAfter.has_value());
            // NaN is not equal even to itself, so for that case only the presence of a value is
            // compared.
            if (g.varAfter && !std::isnan(*g.varAfter)) {
                EXPECT_EQ(*state().var, *g.varAfter);
            }
            EXPECT_EQ(state().shareReward, g.shareRewardAfter);
        }
    }
}

TEST_F(MunchoraRound_, AContinueKeepsTheBoardTheScoreAndTheAuditLog) {
    enterRound();
    tapObject(1);
    // Copied by value, so that the later comparison is against the lists as they were before the
    // continue.
    const auto alpha = state().alpha;
    const int onBoard = lib().board.getNumObj();
    lib().clock.endGameTimeHour();
    scenes().closeOverlay(); // as the resume countdown closes over the round
    settle();
    munchora()->codeGame();
    // Longer than the title's 300 ms fade.
    run(400);
    EXPECT_EQ(lib().board.getNumObj(), onBoard);
    EXPECT_EQ(lib().score.getScore(), 100);
    EXPECT_EQ(state().alpha, alpha);
    tapObject(1);
    // Both cookies log the same one-hit entry, the second after the continue, which shows the log
    // was carried on and not restarted.
    EXPECT_EQ(state().tableNumSco, (std::vector<std::string>{state().tableNum[0], state().tableNum[0]}));
    EXPECT_FALSE(textShown("¡Rompe las Galletas!")) << "the title does not come back";
}

// The planted 5000 points and 7 taps are unlike any fresh value, so a reset that misses one of
// them shows. The score is cleared for display and state, yet the first board of the next round is
// still laid by the old one.
TEST_F(MunchoraRound_, WhatARoundLeavesToTheNext) {
    enterRound();
    EXPECT_FALSE(lib().board.performanceRate()) << "the first round of the run lays its first board at score 0";
    tapBackground();
    lib().score.plusScore(5000);
    lib().board.setNumOfTap(7);
    const auto firstAlpha = state().alpha;
    lib().clock.endGameTimeHour();
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 4000));
    ASSERT_EQ(state().userData.score, 5000);

    // Play again: the old round's reset runs before the new round's create.
    munchora()->rebootScene();
    settle();
    // The round is looked up again after settling, because the reboot replaces the scene that the
    // earlier pointer belonged to.
    ASSERT_TRUE(munchora());
    EXPECT_EQ(counter("Reset Game"), 1);
    EXPECT_EQ(state().userData.score, 0);
    EXPECT_EQ(lib().board.numOfTap(), 0);
    EXPECT_EQ(state().total.stars, 5);
    EXPECT_EQ(state().alpha.size(), 4u);
    EXPECT_NE(state().alpha, firstAlpha) << "new lists for the new round";
    EXPECT_TRUE(state().tableNumSco.empty());
    // The new round's first board went by the last score: the star odds of 5000 points.
    ASSERT_TRUE(lib().board.performanceRate());
    EXPECT_DOUBLE_EQ(*lib().board.performanceRate(), 20);
    EXPECT_EQ(lib().score.getScore(), 0);
    EXPECT_EQ(lib().board.level(), 1);
    EXPECT_FALSE(state().timeOver);
}

TEST_F(MunchoraRound_, NothingOfTheRoundRunsAfterItIsGone) {
    enterRound();
    tapBackground();
    run(2000);
    scenes().unloadScene(scene_id::munchoraRound);
    settle();
    // Twice the length of the 10 s run, so any timer or frame handler left behind would have ended
    // it and raised an overlay. The libraries are reached through the App and can still be read
    // with the scene gone.
    run(20000);
    EXPECT_EQ(counter("End Time"), 0) << "the clock was stopped with the round";
    EXPECT_TRUE(overlay().empty());
    EXPECT_FALSE(state().timeOver);
    EXPECT_TRUE(state().alpha.empty());
    EXPECT_EQ(lib().board.getNumObj(), 0);
    EXPECT_FALSE(app().munchoraEntryPoints().attached());
}

// A resume ends the run and leads to the final game over, not to the second chance. Before the
// first tap no run has started, so "End Time" is counted but no planned seconds are added.
TEST_F(MunchoraRound_, ResumingTheAppLosesTheRoundThroughItsClock) {
    struct Case {
        const char* what;
        bool tutorialUp, tapped, timeUp;
        int endTimes;   // after the resume
        double score;   // the chooser's
        double planned; // timeGamePlay2 added
    } cases[] = {
        {"during the tutorial, before the first tap", true, false, false, 1, 0, 0},
        {"while playing", false, true, false, 1, 100, 10},
        {"with the banner up: nothing more ends", false, true, true, 1, 100, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        prepare();
        if (c.tutorialUp) writeDoc("tutorial_0", "false");
        enterRound();
        if (c.tapped) tapObject(1);
        // This end already counts one "End Time", so the expected total of 1 means that the resume
        // adds none.
        if (c.timeUp) lib().clock.endGameTimeHour();
        platformEvent(engine::PlatformEvent::Type::resume);
        EXPECT_TRUE(state().isOut);
        EXPECT_TRUE(state().timeOver);
        EXPECT_EQ(counter("End Time"), c.endTimes);
        EXPECT_EQ(counter("Resume in Game"), 1);
        ASSERT_TRUE(runUntilOverlay(scene_id::finalGameOver, 4000));
        EXPECT_EQ(state().userData.score, c.score);
        EXPECT_DOUBLE_EQ(state().timeGamePlay2, c.planned);
    }
}

} // namespace
} // namespace plinkora::munchora
