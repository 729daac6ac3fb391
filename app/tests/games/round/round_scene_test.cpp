// The round frame on a whole App: the chooser's overlays, the resume-loss rule per game and
// moment, the back-key swallow, play again through the replay hop, orbizoom's re-entry, the
// stand-ins' contracts and what a destroyed round leaves running (nothing).
#include "round_fixture.hpp"

#include "app/games/round/round_scene.hpp"

namespace plinkora {
namespace {

using testing::RoundFixture;
using Type = engine::PlatformEvent::Type;

// A placeholder that records its life, for order and hand-over checks.
struct Journal {
    // Holds the create and destroy entries of successive rounds in one list, so their order across
    // a replacement can be checked.
    std::vector<std::string> lines;
    // Counts how often a probed round reached its start step; zero proves that a pending start did
    // not fire.
    int startSteps = 0;
};

class ProbeRound : public PlaceholderRound {
  public:
    ProbeRound(App& app, GameKind kind, Journal& j) : PlaceholderRound(app, kind), j_(j) {}

  protected:
    // Writes its entry before the base class runs, so the score and alpha size are the ones the
    // round found on arrival.
    void onCreate() override {
        const SharedState& s = app().state();
        j_.lines.push_back("create score=" + std::to_string(static_cast<int>(s.userData.score)) +
                           " alpha=" + std::to_string(s.alpha.size()));
        PlaceholderRound::onCreate();
    }
    void startStep() override {
        ++j_.startSteps;
        PlaceholderRound::startStep();
    }
    void onDestroy() override { j_.lines.push_back("destroy"); }

  private:
    Journal& j_;
};

class RoundFrame : public RoundFixture {
  protected:
    // Registers the probe under the game's own scene id, so the usual ways into the round create
    // it. Call it after fresh(), which builds a new App with its own registrations, and before
    // entering.
    void probe(GameKind game) {
        scenes().registerScene(roundRules(game).sceneId,
                               [this, game] { return std::make_unique<ProbeRound>(app(), game, journal); });
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    void lose() { ASSERT_TRUE(tapNamed("placeholder_lose")); }
    // Loses the round and runs until the chooser's overlay is up (munchora: after the banner).
    void loseToChooser() {
        lose();
        // Outlasts the 2300 ms of munchora's banner. The other games have no banner and simply
        // idle here, after which settle lets the overlay's effect finish.
        run(2400);
        settle();
    }
    Journal journal;
};

TEST_F(RoundFrame, ChooserOpensTheOverlayOfEachGameWithTheRoundsParameters) {
    struct Case {
        GameKind game;
        int lives;
        bool isOut;
        const char* overlay;
    } cases[] = {
        {GameKind::munchora, 1, false, scene_id::useALife}, {GameKind::munchora, 0, false, scene_id::secondChance},
        {GameKind::blipdash, 1, false, scene_id::useALife}, {GameKind::blipdash, 0, false, scene_id::secondChance},
        {GameKind::orbizoom, 2, false, scene_id::useALife}, {GameKind::orbizoom, 0, true, scene_id::finalGameOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(roundRules(c.game).gameId) + " lives " + std::to_string(c.lives));
        builtInContext(c.game);
        tickTutorial(state().campaignID);
        state().lives = c.lives;
        enter(c.game);
        run(3100); // orbizoom: its countdown
        // One tap is worth 100 points, which the check below finds in the shared record after the
        // loss.
        tapNamed("placeholder_points");
        // Written directly, without suspend and resume, so the row depends on the chooser alone.
        // In the last row it turns what would be secondChance, with no lives left, into
        // finalGameOver.
        state().isOut = c.isOut;
        loseToChooser();
        EXPECT_EQ(overlay(), c.overlay);
        EXPECT_EQ(state().userData.score, 100);
        ASSERT_NE(scenes().overlay(), nullptr);
        // The overlay must receive the parameters the round was entered with, `mode` included.
        EXPECT_EQ(scenes().overlay()->params(),
                  (engine::SceneParams{{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}));
        EXPECT_TRUE(scenes().overlayIsModal());
        // The rows share one App, so the round is removed here to let the next one enter anew.
        scenes().unloadScene(scene());
        settle();
    }
}

TEST_F(RoundFrame, MunchoraBannerHandsOverToTheChooserAfter2300ms) {
    builtInContext(GameKind::munchora);
    // "0" is the campaign id of built-in munchora; with its tutorial ticked, the round can be lost
    // straight after entry.
    tickTutorial("0");
    state().lives = 1;
    enter(GameKind::munchora);
    lose(); // the clock's end opens the banner at once
    const std::int64_t opened = now();
    EXPECT_EQ(overlay(), scene_id::timesUp);
    EXPECT_EQ(counter("End Time"), 1);
    runUntil(opened + 2260); // the last frame before 2300 ms
    EXPECT_EQ(overlay(), scene_id::timesUp);
    EXPECT_EQ(counter("Game Over"), 0);
    runUntil(opened + 2300);
    // The counter marks the hand-over itself. The prompt still has to replace the banner, so its
    // id is checked only after settle.
    EXPECT_EQ(counter("Game Over"), 1);
    settle();
    EXPECT_EQ(overlay(), scene_id::useALife);
}

// In this table munchora and blipdash lose the game wherever the player left it, except at the
// second chance, while orbizoom loses it in play only. A loss sets isOut, which is why a row with
// a life left can still end at finalGameOver.
TEST_F(RoundFrame, ResumeLossPerGameAndMoment) {
    enum class Moment { tutorial, countdown, play, banner, prompt, secondChance };
    struct Case {
        const char* what;
        GameKind game;
        Moment moment;
        bool lost;                // "Resume in Game", isOut and the alert
        const char* overlayAfter; // what is up once the loss has run its course
    } cases[] = {
        {"munchora tutorial", GameKind::munchora, Moment::tutorial, true, scene_id::finalGameOver},
        {"munchora play", GameKind::munchora, Moment::play, true, scene_id::finalGameOver},
        {"munchora banner", GameKind::munchora, Moment::banner, true, scene_id::finalGameOver},
        {"munchora prompt", GameKind::munchora, Moment::prompt, true, scene_id::useALife},
        {"munchora second chance", GameKind::munchora, Moment::secondChance, false, scene_id::secondChance},
        {"blipdash tutorial", GameKind::blipdash, Moment::tutorial, true, scene_id::finalGameOver},
        {"blipdash play", GameKind::blipdash, Moment::play, true, scene_id::finalGameOver},
        {"blipdash prompt", GameKind::blipdash, Moment::prompt, true, scene_id::useALife},
        {"blipdash second chance", GameKind::blipdash, Moment::secondChance, false, scene_id::secondChance},
        {"orbizoom tutorial", GameKind::orbizoom, Moment::tutorial, false, ""},
        {"orbizoom countdown", GameKind::orbizoom, Moment::countdown, false, ""},
        {"orbizoom play", GameKind::orbizoom, Moment::play, true, scene_id::finalGameOver},
        {"orbizoom prompt", GameKind::orbizoom, Moment::prompt, false, scene_id::useALife},
        {"practice play", GameKind::practice, Moment::play, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new App per row, so counters, alerts and isOut start clean and the expected counts can
        // be plain ones.
        fresh();
        builtInContext(c.game);
        if (c.moment != Moment::tutorial) tickTutorial(state().campaignID);
        // Lives steer the chooser to the wanted overlay: none gives the second chance, one gives
        // the life prompt.
        state().lives = c.moment == Moment::secondChance ? 0 : 1;
        enter(c.game, {{"isConnected", c.game != GameKind::practice},
                       {"someKey", "Conectado"},
                       {"mode", c.game != GameKind::practice}});
        if (c.moment == Moment::countdown) run(1000);
        // Orbizoom counts down before play. 3100 ms gets past that, while the countdown row above
        // stops 1000 ms into it.
        if (c.game == GameKind::orbizoom && c.moment != Moment::countdown && c.moment != Moment::tutorial) run(3100);
        if (c.moment == Moment::banner) {
            lose();
            // Waits for the effect only, not for the banner's 2300 ms, so the app is left while
            // the banner is still up.
            settle();
            ASSERT_EQ(overlay(), scene_id::timesUp);
        }
        if (c.moment == Moment::prompt || c.moment == Moment::secondChance) loseToChooser();
        // A copy, because overlay() returns a reference to an id that changes as the loss plays
        // out.
        const std::string before = overlay();

        // No frame runs between the two events or before the checks, so the counters show what the
        // events did by themselves. "Resume Normal" counts in lost and unlost rows alike; "Resume
        // in Game" counts a loss.
        platformEvent(Type::suspend);
        platformEvent(Type::resume);
        EXPECT_EQ(counter("Suspend"), 1);
        EXPECT_EQ(counter("Resume Normal"), 1);
        EXPECT_EQ(counter("Resume in Game"), c.lost ? 1 : 0);
        EXPECT_EQ(state().isOut, c.lost);
        // Fatal on a mismatch, since the lines below dereference the alert.
        ASSERT_EQ(alert().has_value(), c.lost);
        if (c.lost) {
            EXPECT_EQ(alert()->title, "u.u");
            EXPECT_EQ(alert()->text, "El que se fue a la villa, perdió su silla y tú tu juego :(");
            EXPECT_EQ(alert()->buttons, std::vector<std::string>{"OK"});
            app().systemUi().alerts().press("OK");
        }
        // Practice leaves for the loading scene instead of stopping at an overlay, so the overlay
        // checks below do not apply.
        if (c.game == GameKind::practice) {
            run(500);
            settle();
            EXPECT_EQ(scene(), scene_id::loading); // its end overlay's way out
            continue;
        }
        // Longer than the banner's 2300 ms, so the row that left during the banner also gets
        // through to its overlay.
        run(2500);
        settle();
        EXPECT_EQ(overlay(), c.overlayAfter) << "before: " << before;
        // The next loss of a game whose round was lost this way goes to the final overlay.
        if (c.lost && c.moment == Moment::prompt) {
            EXPECT_EQ(chooseEndOverlay(c.game, chooserFacts(state())), EndOverlay::finalGameOver);
        }
    }
}

TEST_F(RoundFrame, BackKeyIsSwallowedInEveryRoundButOrbizoom) {
    for (GameKind game : {GameKind::munchora, GameKind::blipdash, GameKind::practice, GameKind::orbizoom}) {
        SCOPED_TRACE(roundRules(game).gameId);
        fresh();
        builtInContext(game);
        enter(game);
        const bool swallowed = game != GameKind::orbizoom;
        // The returned value tells whether a listener took the event. Only the release of the back
        // key is taken, so the press passes through even in a round that swallows the key.
        EXPECT_FALSE(platformEvent(Type::key, "back", "down"));
        EXPECT_EQ(platformEvent(Type::key, "back", "up"), swallowed);
        EXPECT_FALSE(platformEvent(Type::key, "enter", "up"));
        EXPECT_EQ(counter("Back Key Pressed"), swallowed ? 1 : 0);
    }
}

TEST_F(RoundFrame, PlayAgainRunsTheOldResetBeforeTheFreshRoundAndDropsMode) {
    probe(GameKind::munchora);
    builtInContext(GameKind::munchora);
    tickTutorial("0");
    enter(GameKind::munchora);
    EXPECT_EQ(state().isConnect, true);
    EXPECT_EQ(state().modeAct, true);
    // Forces the final overlay, the one whose reboot button the test needs.
    state().isOut = true;
    lose();
    run(2400);
    settle();
    ASSERT_EQ(overlay(), scene_id::finalGameOver);
    EXPECT_EQ(scenes().overlay()->params(),
              (engine::SceneParams{{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}));
    // What a munchora game leaves in the record by the time its score is sent.
    state().alpha = {"A", "B", "C", "D"};
    state().userData.score = 500;
    ASSERT_TRUE(tapNamed("placeholder_reboot"));
    settle();
    EXPECT_EQ(scene(), scene_id::munchoraRound);
    EXPECT_FALSE(scenes().isLoaded(scene_id::replayHop));
    // The middle entry is the point: the old round is destroyed and its reset done before the new
    // one is created. A round created too early would have logged score=500 alpha=4.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"create score=0 alpha=0", "destroy", "create score=0 alpha=0"}));
    EXPECT_EQ(counter("Reset Game"), 1);
    EXPECT_FALSE(state().isOut);
    // Entered through the hop: online, no mode, and its overlays get none.
    ASSERT_NE(round(), nullptr);
    EXPECT_TRUE(round()->roundParams().isConnected);
    EXPECT_EQ(round()->roundParams().mode, std::nullopt);
    EXPECT_EQ(state().modeAct, std::nullopt);
    // isOut was cleared by the reset, so having no lives now leads to the second chance and not to
    // the final overlay.
    state().lives = 0;
    lose();
    run(2400);
    settle();
    ASSERT_EQ(overlay(), scene_id::secondChance);
    // The mode dropped by the hop must be missing here too, not sent as false or null.
    EXPECT_EQ(scenes().overlay()->params(), (engine::SceneParams{{"isConnected", true}, {"someKey", "Conectado"}}));
}

TEST_F(RoundFrame, OrbizoomContinuesByReentryKeepingItsAllowancesUntilTheGameEnds) {
    probe(GameKind::orbizoom);
    builtInContext(GameKind::orbizoom);
    state().lives = 3;
    // A marker for the allowances: it has to stay 1 through three re-entries and drop to 0 when
    // the game is given up.
    state().shareNum = 1;
    enter(GameKind::orbizoom);
    ASSERT_TRUE(round()->tutorial()->showing());
    ASSERT_TRUE(tapNamed("connect"));
    // Time for the tutorial page to fade before the countdown begins.
    run(700);
    run(3100); // its countdown
    tapNamed("placeholder_points");
    tapNamed("placeholder_points");
    // Each pass loses, spends a life and comes back as a new scene. The continue counter runs 1,
    // 2, then 0 with buyCount set, which closes the life prompt for the fourth loss.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("continue " + std::to_string(i));
        loseToChooser();
        ASSERT_EQ(overlay(), scene_id::useALife);
        ASSERT_TRUE(tapNamed("placeholder_returnGame"));
        settle();
        ASSERT_EQ(overlay(), scene_id::resumeCountdown);
        run(3000);
        settle();
        ASSERT_EQ(scene(), scene_id::orbizoomRound);
        EXPECT_EQ(counter("codeGame"), i);
        ASSERT_NE(placeholder(), nullptr);
        // Two taps of 100 points, carried over into the new scene; nothing is scored after a
        // re-entry, so it stays 200.
        EXPECT_EQ(placeholder()->score(), 200);
        // Marks the entry as a continue. The tutorial was not ticked in a document by this test,
        // yet the page must stay away.
        EXPECT_EQ(round()->roundParams().isCode, true);
        EXPECT_FALSE(round()->tutorial()->showing()); // straight to play
    }
    EXPECT_TRUE(state().buyCount);
    EXPECT_EQ(state().shareNum, 1);
    loseToChooser();
    EXPECT_EQ(overlay(), scene_id::secondChance); // the three continues are used
    ASSERT_TRUE(tapNamed("placeholder_exit"));
    settle();
    EXPECT_EQ(scene(), scene_id::loading);
    EXPECT_FALSE(scenes().isLoaded(scene_id::orbizoomRound));
    // The mend: giving up ends the game, so the next one has its continues again.
    EXPECT_FALSE(state().buyCount);
    EXPECT_EQ(state().buyNum, 0);
    EXPECT_EQ(state().shareNum, 0);
    EXPECT_EQ(chooseEndOverlay(GameKind::munchora, chooserFacts(state())), EndOverlay::countLife);
    // Every entry was its own round: the first and three re-entries.
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "destroy"), 4);
}

TEST_F(RoundFrame, CountdownStandInCallsCodeGameOnceAsItStartsToClose) {
    builtInContext(GameKind::blipdash);
    tickTutorial("1");
    state().lives = 1;
    enter(GameKind::blipdash);
    loseToChooser();
    ASSERT_EQ(overlay(), scene_id::useALife);
    ASSERT_TRUE(tapNamed("placeholder_returnGame"));
    EXPECT_EQ(state().buyNum, 1); // the continue counter runs before the prompt closes
    // Stops at the frame where the countdown comes up. settle would go on until its effect had
    // ended, and the opening time would be lost.
    ASSERT_TRUE(runUntilOverlay(scene_id::resumeCountdown));
    const std::int64_t opened = now();
    runUntil(opened + 2960); // the last frame before 3000 ms
    EXPECT_FALSE(placeholder()->playing());
    EXPECT_EQ(overlay(), scene_id::resumeCountdown);
    runUntil(opened + 3000);
    EXPECT_TRUE(placeholder()->playing()); // codeGame: a new player, in place
    // Shows that play resumes as the fade begins, not once it is over.
    EXPECT_TRUE(scenes().effectRunning()); // the countdown is fading out
    settle();
    EXPECT_EQ(overlay(), "");
    // Blipdash goes on in the scene it was lost in, unlike orbizoom, which enters a new one.
    EXPECT_EQ(scene(), scene_id::blipdashRound);
}

TEST_F(RoundFrame, MunchoraEntryPointsLiveWithTheRound) {
    builtInContext(GameKind::munchora);
    tickTutorial("0");
    enter(GameKind::munchora);
    EXPECT_TRUE(app().munchoraEntryPoints().attached());
    // Returns true while a round is attached, even for an empty argument.
    EXPECT_TRUE(app().munchoraEntryPoints().onObjectTouch({}));
    app().munchoraEntryPoints().endTime(); // the banner opens; its end is 2300 ms away
    settle();
    ASSERT_EQ(overlay(), scene_id::timesUp);
    EXPECT_EQ(counter("End Time"), 1);
    scenes().unloadScene(scene_id::munchoraRound); // the banner goes with its round
    EXPECT_FALSE(app().munchoraEntryPoints().attached());
    // Goes past the 2300 ms at which the banner would have handed over, so a timer that outlived
    // the round would have counted a "Game Over".
    run(3000);
    EXPECT_EQ(counter("Game Over"), 0);
    // With no round attached the call must do nothing: no banner opens and "End Time" stays at 1.
    app().munchoraEntryPoints().endTime();
    settle();
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(counter("End Time"), 1);
}

// What a round registers dies with it: lifecycle and key listeners, the tutorial's fades,
// the slide_up scroller.
TEST_F(RoundFrame, DestroyedRoundRegistrationsNeverRun) {
    probe(GameKind::munchora);
    CampaignRecord& r = sponsoredContext(GameKind::munchora);
    r.bgEffect = "slide_up";
    // Two pictures are expected in the documents folder, named by their number and the campaign
    // id, so both are written before the round is entered.
    r.numOfBackgrounds = 2;
    writePicture("fondo_1_101");
    writePicture("fondo_2_101");
    enter(GameKind::munchora);
    RoundScene* rs = round();
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->tutorial()->showing());
    ASSERT_TRUE(tapNamed("connect")); // the page starts fading
    // Started by hand, because the tutorial is still up and play has not begun. Now a fade and a
    // scroller are both under way when the round is unloaded.
    rs->background().start();
    ASSERT_TRUE(rs->background().scrollerRunning());
    // The test's own pointer, needed to read the layer's position after the round is gone.
    const auto layer = rs->background().layers().at(0);
    ASSERT_NE(layer, nullptr);

    scenes().unloadScene(scene_id::munchoraRound);
    settle();
    // Taken after the unload has settled; a scroller still running would move the layer during the
    // next 2000 ms.
    const float y = layer->y();
    run(2000);
    EXPECT_EQ(journal.startSteps, 0); // the fade's end never reached the round
    EXPECT_EQ(layer->y(), y);
    // A live munchora round would swallow this key, so false means its listener is gone.
    EXPECT_FALSE(platformEvent(Type::key, "back", "up"));
    platformEvent(Type::resume);
    EXPECT_EQ(counter("Back Key Pressed"), 0);
    EXPECT_EQ(counter("Resume Normal"), 0);
    EXPECT_FALSE(state().isOut);
    EXPECT_FALSE(alert().has_value());
}

TEST_F(RoundFrame, SlideUpStopsAtMunchorasContinueForGoodAndRestartsInBlipdash) {
    for (GameKind game : {GameKind::munchora, GameKind::blipdash}) {
        SCOPED_TRACE(roundRules(game).gameId);
        fresh();
        CampaignRecord& r = sponsoredContext(game);
        r.bgEffect = "slide_up";
        r.numOfBackgrounds = 1;
        writePicture("fondo_1_101");
        // With the tutorial ticked, entry leads directly to play, which starts the scroller.
        tickTutorial("101");
        enter(game);
        SponsoredBackground& bg = round()->background();
        ASSERT_EQ(bg.effect(), "slide_up");
        EXPECT_TRUE(bg.scrollerRunning()); // the placeholder starts play at once
        const float y0 = bg.layers()[0]->y();
        // Read together with y0, so the distance can be worked out from the frames actually run.
        const std::int64_t f0 = app().engine().frameCount();
        run(1000);
        // The layer rises one unit per frame, so about 30 units in this second. Counting frames
        // avoids relying on how many fit into 1000 ms.
        EXPECT_EQ(bg.layers()[0]->y(), y0 - static_cast<float>(app().engine().frameCount() - f0));
        // Called directly, without a loss or a countdown. It stops the scroller in both games, and
        // the difference lies in whether a later start is obeyed.
        round()->codeGame();
        EXPECT_FALSE(bg.scrollerRunning());
        bg.start(); // the touch that starts play again
        EXPECT_EQ(bg.scrollerRunning(), game == GameKind::blipdash);
    }
}

} // namespace
} // namespace plinkora
