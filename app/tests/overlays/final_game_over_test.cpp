// The final game over: its titles and looks, play again and give up each sending the score
// and waiting for the reply, give up offline not waiting, and a send that fails.
#include "app/tests/overlays/overlay_fixture.hpp"

#include "app/overlays/final_game_over.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// The tests read the state between a press and its answer: a score send stays held in the scripted
// transport until answerHeld() completes it, so running frames alone never ends a wait for the
// reply.
class FinalGameOverTest : public OverlayFixture {
  protected:
    // A round lost by leaving the app: the chooser's final game over.
    bool lostByLeaving(GameKind game, double score = 420,
                       nlohmann::json params = {{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}) {
        play(game, std::move(params));
        // Set before the loss, because for blipdash and orbizoom the chooser runs inside lose()
        // itself.
        state().isOut = true;
        if (game == GameKind::munchora) {
            state().userData.score = score;
            spy()->lose(score);
            // Munchora reaches the chooser by way of its times-up banner, so frames are run until
            // the final game over is up. The comma settles the overlay and still yields true; if
            // the overlay never comes, && skips the settling and the result is false.
            return runUntilOverlay(scene_id::finalGameOver) && (settle(), true);
        }
        return loseTo(scene_id::finalGameOver, score);
    }
    // Counts sends as soon as they are requested, whether or not they have been answered.
    std::size_t scoreSends() { return requestCount("/score/send"); }
    // Null when the name is not on the stage or is not a button.
    engine::Button* button(const std::string& name) { return dynamic_cast<engine::Button*>(named(name)); }
    // The game events sent to the analytics service.
    std::vector<nlohmann::json> gameEventsSent() {
        std::vector<nlohmann::json> out;
        // rfind with position 0 is a prefix test, so "Playing_munchora" passes and an event
        // without a name, read as "", does not. Bodies that yield no data are skipped.
        for (const auto& r : requestsTo("/track/"))
            if (auto data = analyticsData(r.body); data && data->value("event", "").rfind("Playing_", 0) == 0)
                out.push_back(*data);
        return out;
    }
};

TEST_F(FinalGameOverTest, TitleIsTheGamesInvertedMarksAndAll) {
    struct Case {
        GameKind game;
        const char* title;
    } cases[] = {{GameKind::munchora, "!SE ACABÓ TU TIEMPO¡"},
                 {GameKind::blipdash, "!SE ACABARON TUS VIDAS¡"},
                 {GameKind::orbizoom, "!SE ACABARON TUS VIDAS¡"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fresh();
        ASSERT_TRUE(lostByLeaving(c.game));
        // The comparison is exact, so tidying the order of the marks in the overlay fails here.
        EXPECT_EQ(named("final_title")->text(), c.title);
        EXPECT_TRUE(shown("VOLVER A JUGAR"));
        EXPECT_TRUE(shown("RENDIRME"));
        // Comes from the isConnected entry parameter, true by default in lostByLeaving().
        EXPECT_EQ(state().isConnect, true);
    }
}

TEST_F(FinalGameOverTest, PlayAgainSendsTheScoreWaitsThenRestartsThroughTheReplayHop) {
    ASSERT_TRUE(lostByLeaving(GameKind::blipdash, 420));
    ASSERT_TRUE(tap("final_play_again"));
    ASSERT_TRUE(tap("final_give_up")); // refused: the buttons are disabled
    // tap() is true even for the refused press, so it is this count staying at 1 that shows the
    // second button did nothing.
    ASSERT_EQ(scoreSends(), 1u);
    EXPECT_EQ(engine::crypto::percentDecode(transport_->requests().back().body, true).find("value=420") !=
                  std::string::npos,
              true);
    EXPECT_FALSE(button("final_play_again")->isEnabled());
    EXPECT_FALSE(button("final_give_up")->isEnabled());
    EXPECT_TRUE(named("veil")->visible());
    EXPECT_TRUE(shown("Mandando tu score..."));
    run(3000);
    EXPECT_EQ(overlay(), scene_id::finalGameOver) << "waits for the reply";
    EXPECT_EQ(calls_.rebootScene, 0);

    ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok(R"({"pos":3,"score":900})")));
    // 1000 ms at 33 ms a frame is at most 31 frames, after the 3 that answerHeld() has already
    // run.
    EXPECT_TRUE(runUntilTrue([&] { return calls_.rebootScene > 0; }, 1000));
    EXPECT_EQ(calls_.rebootScene, 1);
    EXPECT_FALSE(app().api().isScoreSend) << "reset when seen";
    // The round has the same scene id before and after the restart, so the id alone proves
    // nothing; the wait also needs the transition finished and the overlay gone.
    EXPECT_TRUE(
        runUntilTrue([&] { return scene() == scene_id::blipdashRound && !scenes().busy() && overlay().empty(); }));
    // This shows that the restart went through the hop and did not stay on the round.
    EXPECT_EQ(log_.count("script/scene/wildcard_game----->show will"), 1);
    EXPECT_EQ(scoreSends(), 1u);
}

TEST_F(FinalGameOverTest, GiveUpSendsWaitsThenRemovesTheRoundAndLandsOnTheCampaignLoader) {
    ASSERT_TRUE(lostByLeaving(GameKind::orbizoom, 77));
    // Made nonzero once the round is over, so that the zeros checked below show a reset.
    state().buyNum = 2;
    state().shareNum = 1;
    ASSERT_TRUE(tap("final_give_up"));
    run(2000);
    EXPECT_EQ(overlay(), scene_id::finalGameOver);
    ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok("100")));
    ASSERT_TRUE(runUntilTrue([&] { return scene() == scene_id::loadingCamp; }, 1000));
    EXPECT_FALSE(scenes().isLoaded(scene_id::orbizoomRound)) << "the round of indexGame is removed";
    EXPECT_EQ(state().buyNum, 0) << "its removal ran the per-game reset";
    EXPECT_EQ(state().shareNum, 0);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(calls_.rebootScene, 0);
    EXPECT_EQ(log_.count("script/overlay/final_game_over----->hide will"), 1);
}

TEST_F(FinalGameOverTest, GiveUpOfflineGoesAtTheNextFrameAndItsLateReplyEndsNoLaterWait) {
    ASSERT_TRUE(
        lostByLeaving(GameKind::blipdash, 50, {{"isConnected", false}, {"someKey", "Conectado"}, {"mode", false}}));
    EXPECT_EQ(state().isConnect, false);
    ASSERT_TRUE(tap("final_give_up"));
    app().engine().frame();
    EXPECT_EQ(scene(), scene_id::loadingCamp) << "no wait for the reply";
    // Offline the score is still sent; its request stays held and serves as the late reply below.
    EXPECT_EQ(scoreSends(), 1u);

    // The next round's final game over, while the first send is still out.
    ASSERT_TRUE(lostByLeaving(GameKind::blipdash, 60));
    ASSERT_TRUE(tap("final_play_again"));
    ASSERT_EQ(scoreSends(), 2u);
    ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok("100"))); // the first send's late reply
    // The flag is still set after the three frames answerHeld() runs, where the play again test
    // finds it reset. A set flag alone therefore does not end this wait.
    EXPECT_TRUE(app().api().isScoreSend);
    run(1000);
    EXPECT_EQ(overlay(), scene_id::finalGameOver) << "still waiting for its own reply";
    EXPECT_EQ(calls_.rebootScene, 0);
    // answerHeld() takes the oldest held request; the first send is already completed, so this one
    // answers the second.
    ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok("100")));
    EXPECT_TRUE(runUntilTrue([&] { return calls_.rebootScene == 1; }, 1000));
}

TEST_F(FinalGameOverTest, FailedSendGivesTheButtonsBackAndTheScoreIsSentAgain) {
    for (const bool transport : {true, false}) {
        SCOPED_TRACE(transport ? "transport failure" : "unknown reply");
        fresh();
        // The counters belong to the fixture and the first pass ends with rebootScene at 1. Left
        // over, that 1 would satisfy the second pass's final wait before any restart.
        calls_ = {};
        ASSERT_TRUE(lostByLeaving(GameKind::munchora, 300));
        ASSERT_TRUE(tap("final_give_up"));
        // Two ways to fail: the request itself breaks, or it completes with a body that is not an
        // accepted reply.
        ASSERT_TRUE(answerHeld("/score/send", transport ? ScriptedReply::failure() : ScriptedReply::ok("¿?")));
        ASSERT_TRUE(alert().has_value());
        EXPECT_EQ(alert()->title, "Se perdió la conexión 2");
        EXPECT_EQ(overlay(), scene_id::finalGameOver) << "the alert first";
        EXPECT_TRUE(named("veil")->visible());
        app().systemUi().alerts().press("OK");
        run(100);
        EXPECT_EQ(overlay(), scene_id::finalGameOver);
        EXPECT_EQ(scene(), scene_id::munchoraRound) << "no give up without the score";
        EXPECT_FALSE(named("veil")->visible());
        EXPECT_TRUE(button("final_play_again")->isEnabled());
        EXPECT_TRUE(button("final_give_up")->isEnabled());
        EXPECT_EQ(state().userData.score, 300) << "the score is kept to send again";

        ASSERT_TRUE(tap("final_play_again"));
        // The failed send and this one; the count starts again with each pass.
        EXPECT_EQ(scoreSends(), 2u);
        ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok("200")));
        EXPECT_TRUE(runUntilTrue([&] { return calls_.rebootScene == 1; }, 1000));
    }
}

TEST_F(FinalGameOverTest, PressedButtonsCounterTravelsInTheGameEventOfThatPress) {
    ASSERT_TRUE(lostByLeaving(GameKind::munchora, 120)); // munchora starts the analytics client
    ASSERT_TRUE(tap("final_play_again"));
    app().engine().frame();
    const auto events = gameEventsSent();
    ASSERT_EQ(events.size(), 1u);
    // A reference into events, which must outlive it. On a const json, operator[] needs the key to
    // exist, while value() falls back to its default.
    const nlohmann::json& p = events[0]["properties"];
    EXPECT_EQ(events[0]["event"], "Playing_munchora");
    EXPECT_EQ(p.value("Volver a Jugar Final", 0), 1);
    // The score travels as text: value() with a string default would throw on a number.
    EXPECT_EQ(p.value("score", ""), "120");
    EXPECT_TRUE(app().mixpanel().counters().empty()) << "sent, then emptied";
}

TEST_F(FinalGameOverTest, SponsoredPicturesAreTheCampaignsEachFallingBackToTheGamesOwn) {
    CampaignRecord& r = sponsoredContext(GameKind::blipdash);
    (void)r;
    state().isImage = false; // the campaign's pictures count whenever it is sponsored
    writePicture("UISharesBackground_101");
    writePicture("UIEndGameGiveUp_101"); // its pressed partner is missing
    writeDoc("jsonSkin", R"({"Campaigns":[{"Campaign":{"MainAssets":{"UIGameColorBase":{)"
                         R"("UIThirdColor":[{"red":255,"green":0,"blue":0}]}}}}]})");
    // The same id as in the picture names. Unticked, the tutorial would show on entering the
    // round.
    tickTutorial("101");
    enter(GameKind::blipdash);
    // Set by hand, since lostByLeaving() enters through play(), which would select the built-in
    // context.
    state().isOut = true;
    ASSERT_TRUE(loseTo(scene_id::finalGameOver));
    EXPECT_NE(image("final_panel")->source().find("UISharesBackground_101"), std::string::npos);
    // No campaign logo was written, so this picture falls back alone while the panel keeps the
    // campaign's.
    EXPECT_NE(image("final_logo")->source().find("images/blipdash/overlay/1_menu/logo"), std::string::npos);
    EXPECT_TRUE(button("final_play_again")->usesPictures()) << "the built-in pair, not half of the campaign's";
    // The skin's channels run to 255 and the engine's to 1: red 255 becomes 1, green and blue stay
    // 0, and alpha is 1 though the document gives none.
    EXPECT_EQ(dynamic_cast<engine::Text*>(named("final_title"))->fill().top, (engine::Color{1, 0, 0, 1}));

    fresh();
    ASSERT_TRUE(lostByLeaving(GameKind::blipdash));
    EXPECT_NE(image("final_panel")->source().find("images/blipdash/overlay/4_game_over_share_and_buy/paused_base"),
              std::string::npos);
    EXPECT_EQ(dynamic_cast<engine::Text*>(named("final_title"))->fill().top, (engine::Color{0.05f, 0.49f, 0.8f, 1}));
}

} // namespace
} // namespace plinkora::testing
