// The use-a-life prompt: its lives figure, its countdown handing over to the second chance,
// the press that spends a life, and a life that could not be taken.
#include "app/tests/overlays/overlay_fixture.hpp"

#include "app/overlays/use_a_life_prompt.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// Walks the eight combinations of the three flags. The two lives fields hold different numbers, 3
// and 7, so the result tells which one was read; only purchases off with doors and codes on gives
// 7.
TEST(PromptLivesFigure, CampaignLivesOnlyWithPurchasesOffAndDoorsAndCodesOn) {
    struct Case {
        bool isIAP, isDoors, isCodes;
        int want;
    } cases[] = {
        {false, true, true, 7}, {false, true, false, 3}, {false, false, true, 3}, {false, false, false, 3},
        {true, true, true, 3},  {true, true, false, 3},  {true, false, true, 3},  {true, false, false, 3},
    };
    for (const Case& c : cases) {
        SharedState s;
        s.lives = 3;
        s.livesCampaign = 7;
        s.isIAP = c.isIAP;
        s.isDoors = c.isDoors;
        s.isCodes = c.isCodes;
        // A failing row prints its flags as digits, for example 011 for the row that wants 7.
        EXPECT_EQ(promptLivesFigure(s), c.want) << c.isIAP << c.isDoors << c.isCodes;
    }
}

// Starts each test with two lives, so that a loss leads to the prompt. A test that calls fresh()
// and still needs lives sets them again afterwards.
class UseALifePromptTest : public OverlayFixture {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because the lives are written into the state it
        // prepares.
        OverlayFixture::SetUp();
        state().lives = 2;
    }
    bool press() { return tap("btn_end_normal"); }
    // Counts the requests sent, answered or not, so a test can tell a press that sent nothing from
    // one still waiting for its reply.
    std::size_t takeLifeRequests() { return requestCount("/user/take"); }
};

TEST_F(UseALifePromptTest, LabelsAndFigureShowAsTheGameWritesThem) {
    struct Case {
        GameKind game;
        const char* label;
        // The figure's colour differs by game: white for munchora, black for the other two.
        engine::Color figure;
    } cases[] = {{GameKind::munchora, "TIEMPO RESTANTE", {1, 1, 1, 1}},
                 {GameKind::blipdash, "VIDAS RESTANTES", {0, 0, 0, 1}},
                 {GameKind::orbizoom, "TIEMPO RESTANTE", {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(roundRules(c.game).gameId);
        fresh();
        state().lives = 2;
        play(c.game);
        ASSERT_TRUE(loseTo(scene_id::useALife));
        EXPECT_TRUE(shown(c.label));
        EXPECT_TRUE(shown("Usa una vida y aumenta tu puntuación"));
        EXPECT_TRUE(shown("¡SEGUIR JUGANDO!"));
        auto* figure = dynamic_cast<engine::Text*>(named("lives_figure"));
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->text(), "x2");
        EXPECT_EQ(figure->fill().top, c.figure);
        ASSERT_NE(named("counter_sprite"), nullptr) << "the countdown sheet is drawn";
    }
}

TEST_F(UseALifePromptTest, SponsoredCampaignsOffersDecideTheFigureWithOrWithoutItsPictures) {
    // The first two rows differ only in isImage and want the same x9, which shows that the
    // pictures play no part. Each later row breaks one of the three offer conditions and falls
    // back to the player's own two lives.
    struct Case {
        bool purchase, doors, codes, isImage;
        const char* want;
    } cases[] = {{false, true, true, true, "x9"},
                 {false, true, true, false, "x9"},
                 {false, true, false, true, "x2"},
                 {true, true, true, true, "x2"},
                 {false, false, true, true, "x2"}};
    for (const Case& c : cases) {
        // The trace leaves out isImage, so the first two rows both read 011.
        SCOPED_TRACE(std::to_string(c.purchase) + std::to_string(c.doors) + std::to_string(c.codes));
        fresh();
        CampaignRecord& r = sponsoredContext(GameKind::blipdash);
        r.isPurchaseButton = c.purchase;
        r.isDoorsButton = c.doors;
        r.isCodeButton = c.codes;
        state().isImage = c.isImage;
        state().lives = 2;
        state().livesCampaign = 9;
        state().isDoors = true; // the chooser's doors flag, so the campaign's lives open the prompt
        tickTutorial("101");
        enter(GameKind::blipdash);
        ASSERT_TRUE(loseTo(scene_id::useALife));
        EXPECT_EQ(named("lives_figure")->text(), c.want);
        EXPECT_EQ(state().isIAP, c.purchase);
        EXPECT_EQ(state().isCodes, c.codes);
    }
}

TEST_F(UseALifePromptTest, CountdownEndHandsOverToTheSecondChanceWhateverTheAllowancesHold) {
    // Four passes, one for each pairing of the two allowances. The countdown's end must lead to
    // the second chance in each of them.
    for (const bool shareCount : {false, true})
        for (const bool buyCount : {false, true}) {
            SCOPED_TRACE(std::to_string(shareCount) + std::to_string(buyCount));
            fresh();
            state().lives = 2;
            play(GameKind::munchora);
            ASSERT_TRUE(loseTo(scene_id::timesUp));
            ASSERT_TRUE(runUntilOverlay(scene_id::useALife));
            const std::int64_t shownAt = now();
            // Set only once the prompt is up, so the allowances cannot have affected whether it
            // opened; what is tested is their effect on the hand-over.
            state().shareCount = shareCount;
            state().buyCount = buyCount;
            // 100 ms short of the three-second countdown, so the prompt must still be there. The
            // hand-over is then timed from shownAt and may be up to 100 ms off 3000.
            run(2900);
            EXPECT_EQ(overlay(), scene_id::useALife);
            ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 1000));
            EXPECT_NEAR(static_cast<double>(now() - shownAt), 3000, 100);
            EXPECT_EQ(state().isConnect, true) << "the prompt opens it online";
            run(5000);
            EXPECT_EQ(overlay(), scene_id::secondChance) << "no resume countdown follows";
            EXPECT_EQ(calls_.codeGame, 0);
            EXPECT_EQ(takeLifeRequests(), 0u);
        }
}

TEST_F(UseALifePromptTest, PressSpendsOneLifeThenTheRoundContinuesThroughTheCountdown) {
    play(GameKind::blipdash);
    app().mixpanel().sendGameEvents();       // counters from a clean start
    ASSERT_TRUE(loseTo(scene_id::useALife)); // its 600 ms fade in has run
    // With the 600 ms fade this makes 2800 of the countdown's 3000 ms, so about 200 ms are left
    // when the press comes.
    run(2200);                               // just before the countdown's end
    ASSERT_TRUE(press());
    // The second tap still lands on the button, but the request count below must stay at one.
    ASSERT_TRUE(press());
    run(500);
    EXPECT_EQ(takeLifeRequests(), 1u) << "a double press sends one TAKE_LIFE";
    // The two counters mark different moments: Post Life Use rises at the press, Pre Life Use only
    // once the server's reply has been accepted.
    EXPECT_EQ(counter("Post Life Use"), 1);
    EXPECT_EQ(counter("Pre Life Use"), 0);
    EXPECT_EQ(state().buyNum, 1) << "the continue counter runs at the press";
    EXPECT_TRUE(named("veil")->visible());
    // Much longer than the 200 ms or so left on the countdown, so a countdown that kept running
    // during the wait would have handed over by now.
    run(3000);
    EXPECT_EQ(overlay(), scene_id::useALife) << "the paused countdown hands over to nothing";

    // Lets the held request finish. The reply "1" ends the wait, after which the flag is cleared
    // and one life is left of the two.
    ASSERT_TRUE(answerHeld("/user/take", ScriptedReply::ok("1")));
    EXPECT_EQ(counter("Pre Life Use"), 1);
    EXPECT_FALSE(app().api().isTakeLife) << "reset when seen";
    EXPECT_EQ(state().lives, 1);
    ASSERT_TRUE(runUntilOverlay(scene_id::resumeCountdown, 2000));
    // Outlasts the resume countdown, after which the game is told to continue exactly once.
    run(3100);
    EXPECT_EQ(calls_.codeGame, 1);
    run(1000);
    EXPECT_EQ(overlay(), "");
}

TEST_F(UseALifePromptTest, ThirdLifeOfAGameClosesTheWayAtThePress) {
    state().lives = 5;
    play(GameKind::blipdash);
    // Answers each take request from a script, so the three presses need no reply released by
    // hand.
    transport_->replyWhenUrlContains("/user/take", ScriptedReply::ok("4"));
    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE(use);
        ASSERT_TRUE(loseTo(scene_id::useALife));
        ASSERT_TRUE(press());
        // The first press moves buyNum from 0 to 1. The third brings it back to 0 and sets
        // buyCount instead, which is what closes the way to the prompt.
        if (use == 3) {
            EXPECT_TRUE(state().buyCount) << "set at the press, before the reply";
            EXPECT_EQ(state().buyNum, 0);
        }
        ASSERT_TRUE(runUntilOverlay(scene_id::resumeCountdown));
        // The round has to be running again, with no overlay over it, before it can be lost once
        // more.
        ASSERT_TRUE(runUntilTrue([&] { return overlay().empty(); }));
    }
    ASSERT_TRUE(loseTo(scene_id::secondChance)) << "the next loss skips the prompt";
}

TEST_F(UseALifePromptTest, LifeNotTakenPutsTheCounterBackAndOffersTheSecondChance) {
    for (const bool errorPage : {false, true}) {
        SCOPED_TRACE(errorPage ? "error page" : "transport");
        fresh();
        state().lives = 2;
        // Starting at 2 makes this press the third use, the one that resets buyNum to 0 and sets
        // buyCount. A failed request therefore has both values to put back.
        state().buyNum = 2;
        play(GameKind::orbizoom);
        ASSERT_TRUE(loseTo(scene_id::useALife));
        ASSERT_TRUE(press());
        EXPECT_TRUE(state().buyCount);
        // Two ways to fail: a reply that arrives as an HTML page with status 502, and a request
        // that gets no reply. Both must restore the counter and lead to the second chance.
        ASSERT_TRUE(answerHeld("/user/take",
                               errorPage ? ScriptedReply::ok("<html>502</html>", 502) : ScriptedReply::failure()));
        EXPECT_EQ(state().buyNum, 2);
        EXPECT_FALSE(state().buyCount);
        EXPECT_FALSE(app().api().isTakeLifeFailed) << "reset when seen";
        ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 2000));
        run(5000);
        // No life was taken, so the round must not continue, even long after the second chance has
        // opened.
        EXPECT_EQ(calls_.codeGame, 0);
        EXPECT_EQ(counter("Pre Life Use"), 0);
    }
}

TEST_F(UseALifePromptTest, FlagLeftFromAnEarlierRequestDoesNotEndTheWait) {
    play(GameKind::blipdash);
    // An earlier TAKE_LIFE whose reply comes late, after the prompt's own was sent.
    const std::uint64_t earlier = app().api().requestPOST(api::TAKE_LIFE);
    ASSERT_NE(earlier, 0u);
    ASSERT_TRUE(loseTo(scene_id::useALife));
    ASSERT_TRUE(press());
    // Both requests are now outstanding, the earlier one and the prompt's own.
    ASSERT_EQ(takeLifeRequests(), 2u);
    ASSERT_TRUE(answerHeld("/user/take", ScriptedReply::ok("1"))); // the earlier one
    // The shared flag is up, yet the prompt must stay. Its wait has to depend on the reply to its
    // own request, not on this flag alone.
    EXPECT_TRUE(app().api().isTakeLife);
    run(1000);
    EXPECT_EQ(overlay(), scene_id::useALife) << "still waiting for its own reply";
    ASSERT_TRUE(answerHeld("/user/take", ScriptedReply::ok("0")));
    EXPECT_TRUE(runUntilOverlay(scene_id::resumeCountdown, 2000));
}

TEST_F(UseALifePromptTest, ClosedPromptsCountdownAndWaitRunNoMore) {
    // Replaced while counting: its countdown's end never comes.
    play(GameKind::blipdash);
    ASSERT_TRUE(loseTo(scene_id::useALife));
    scenes().openOverlay(scene_id::finalGameOver, engine::SceneOptions{});
    // Longer than the whole three-second countdown, so a timer that outlived the prompt would have
    // opened the second chance.
    run(5000);
    EXPECT_EQ(overlay(), scene_id::finalGameOver);
    EXPECT_FALSE(scenes().isLoaded(scene_id::secondChance));

    // Replaced while waiting: its reply ends no wait.
    fresh();
    state().lives = 2;
    play(GameKind::blipdash);
    ASSERT_TRUE(loseTo(scene_id::useALife));
    ASSERT_TRUE(press());
    // Something else takes the prompt's place while it waits (the round's resume loss).
    scenes().openOverlay(scene_id::finalGameOver, engine::SceneOptions{});
    // Lets the replacement finish before the reply is released, so that the reply finds the prompt
    // already gone.
    settle();
    ASSERT_TRUE(answerHeld("/user/take", ScriptedReply::ok("1")));
    run(5000);
    EXPECT_EQ(overlay(), scene_id::finalGameOver);
    // This counter rises when a wait accepts its reply, so zero shows that the closed prompt's
    // wait did not run.
    EXPECT_EQ(counter("Pre Life Use"), 0);
    EXPECT_TRUE(app().api().isTakeLife) << "the client handled the reply; no wait took it";
}

} // namespace
} // namespace plinkora::testing
