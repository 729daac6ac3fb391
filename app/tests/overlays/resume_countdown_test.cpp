// The resume countdown: 3, 2, 1 a second apart, codeGame once as its close starts, in both looks.
#include "app/tests/overlays/overlay_fixture.hpp"

#include "app/overlays/resume_countdown.hpp"

namespace plinkora::testing {
namespace {

// Each test drives the overlay through the fixture's scene stack and clock, then reads the figure
// on screen and the recorded codeGame calls.
class ResumeCountdownTest : public OverlayFixture {
  protected:
    void openCountdown() {
        engine::SceneOptions o;
        o.effect = "fade";
        o.time = 400;
        o.params = {{"face", true}};
        o.isModal = true;
        scenes().openOverlay(scene_id::resumeCountdown, std::move(o));
    }
    // Gives an empty string when the figure is absent, so a comparison with a digit fails as an
    // expectation instead of dereferencing null.
    std::string figure() {
        auto* t = named("countdown_figure");
        return t ? t->text() : "";
    }
};

TEST_F(ResumeCountdownTest, CountsThreeTwoOneThenContinuesTheRoundOnceAsItCloses) {
    play(GameKind::blipdash);
    const std::int64_t start = now();
    openCountdown();
    ASSERT_EQ(overlay(), scene_id::resumeCountdown);
    struct Moment {
        std::int64_t at;
        const char* figure;
        // The times sit in pairs around each change: at 950 ms the figure must still be 3, at 1000
        // ms already 2. At 3000 ms the figure reads 0 and codeGame has been called.
        int codeGame;
    } moments[] = {{0, "3", 0},    {950, "3", 0},  {1000, "2", 0}, {1950, "2", 0},
                   {2000, "1", 0}, {2950, "1", 0}, {3000, "0", 1}, {3200, "0", 1}};
    for (const Moment& m : moments) {
        // The target is an absolute time from start, so a step that overshoots one row does not
        // shift the next.
        runUntil(start + m.at);
        EXPECT_EQ(figure(), m.figure) << m.at;
        EXPECT_EQ(calls_.codeGame, m.codeGame) << m.at;
    }
    // Called as the 300 ms fade starts, not at its end.
    ASSERT_EQ(calls_.codeGameAt.size(), 1u);
    // 3034 allows 34 ms after the third second. A call made at the end of the 300 ms fade would
    // come near 3300 and fail.
    EXPECT_LT(calls_.codeGameAt[0] - start, 3034);
    EXPECT_EQ(overlay(), scene_id::resumeCountdown) << "still fading";
    run(400);
    EXPECT_EQ(overlay(), "");
    // Five more seconds outlast a whole count, so a timer still running after the close would show
    // up as a second codeGame.
    run(5000);
    EXPECT_EQ(calls_.codeGame, 1);
    EXPECT_EQ(scene(), scene_id::blipdashRound);

    // A next showing starts at 3 again.
    openCountdown();
    EXPECT_EQ(figure(), "3");
}

TEST_F(ResumeCountdownTest, ReplacedBeforeItsEndItNeverContinuesTheRound) {
    play(GameKind::orbizoom);
    openCountdown();
    run(1500);
    // Replaces the countdown halfway, at 1500 ms; the 5000 ms that follow pass well beyond the
    // 3000 ms mark where codeGame would have come.
    scenes().openOverlay(scene_id::finalGameOver, engine::SceneOptions{});
    run(5000);
    EXPECT_EQ(calls_.codeGame, 0);
    EXPECT_EQ(overlay(), scene_id::finalGameOver);
}

TEST_F(ResumeCountdownTest, BrandLookTakesTheCampaignsPicturesEachFallingBackAlone) {
    sponsoredContext(GameKind::munchora, "101");
    tickTutorial("101");
    writePicture("UIGameSceneBackground_101"); // the logo's file is missing
    enter(GameKind::munchora);
    openCountdown();
    ASSERT_NE(image("countdown_base"), nullptr);
    EXPECT_NE(image("countdown_base")->source().find("UIGameSceneBackground_101"), std::string::npos);
    ASSERT_NE(image("countdown_logo"), nullptr);
    EXPECT_NE(image("countdown_logo")->source().find("images/munchora/overlay/1_menu/logo"), std::string::npos);

    // Without the campaign's pictures all present, the game's own look.
    scenes().closeOverlay();
    settle();
    // The campaign's base picture is still on disk here, so the switch to the built-in source
    // comes from this flag and not from a missing file.
    state().isImage = false;
    openCountdown();
    ASSERT_NE(image("countdown_base"), nullptr);
    EXPECT_NE(image("countdown_base")->source().find("images/munchora/overlay/3_game_over_count/countdown_base"),
              std::string::npos);
}

} // namespace
} // namespace plinkora::testing
