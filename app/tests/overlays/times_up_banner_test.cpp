// The time's-up banner: 1500 ms shown, 300 ms fading, then the chooser, once.
#include "app/tests/overlays/overlay_fixture.hpp"

#include "app/overlays/times_up_banner.hpp"

namespace plinkora::testing {
namespace {

// Adds nothing of its own to the fixture. The tests lose a round, then run time on by fixed
// amounts, so that a check lands at a known point of the banner's life.
class TimesUpBannerTest : public OverlayFixture {};

TEST_F(TimesUpBannerTest, ShowsThenFadesThenTheChoosersOverlayTakesItsPlace) {
    play(GameKind::munchora);
    spy()->lose(250);
    const std::int64_t built = now(); // the clock's end opens it at once
    ASSERT_EQ(overlay(), scene_id::timesUp);
    auto* text = named("times_up_text");
    auto* shadow = named("times_up_shadow");
    auto* veil = named("times_up_veil");
    ASSERT_TRUE(text && shadow && veil);
    EXPECT_EQ(text->text(), "¡SE ACABÓ EL TIEMPO!");
    EXPECT_EQ(shadow->text(), text->text());
    EXPECT_NEAR(shadow->x() - text->x(), 4, 1e-3);
    EXPECT_NEAR(shadow->y() - text->y(), 4, 1e-3);
    EXPECT_FLOAT_EQ(veil->alpha(), 0.6f);

    // Ten milliseconds short of the 1500 ms hold, so the text must still be fully opaque.
    runUntil(built + 1490);
    EXPECT_FLOAT_EQ(text->alpha(), 1);
    // 150 ms into the 300 ms fade. The text's alpha need only lie strictly between 0 and 1, so the
    // check does not depend on the fade's curve.
    runUntil(built + 1650);
    EXPECT_GT(text->alpha(), 0);
    EXPECT_LT(text->alpha(), 1);
    EXPECT_LT(veil->alpha(), 0.6f);
    EXPECT_EQ(overlay(), scene_id::timesUp);
    // 20 ms before 1500 + 300 = 1800, so the banner is still the open overlay.
    runUntil(built + 1780);
    EXPECT_EQ(overlay(), scene_id::timesUp);
    // The chooser runs once as the banner starts to close; its overlay follows the close.
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 2000));
    EXPECT_EQ(log_.count("script/overlay/share_and_buy----->show will"), 1);
    run(5000);
    EXPECT_EQ(overlay(), scene_id::secondChance);
    EXPECT_EQ(log_.count("script/overlay/end_time----->hide will"), 1);
}

TEST_F(TimesUpBannerTest, SponsoredCampaignsTextOnlyWithAllItsPictures) {
    for (const bool isImage : {true, false}) {
        SCOPED_TRACE(isImage);
        fresh();
        // The record is held by reference, so its text has to be set before the game is entered
        // below.
        CampaignRecord& r = sponsoredContext(GameKind::munchora);
        r.game_texts.timesUpText = "¡SE TE ACABÓ LA LECHE!";
        state().isImage = isImage;
        tickTutorial("101");
        enter(GameKind::munchora);
        spy()->lose(10);
        ASSERT_TRUE(runUntilOverlay(scene_id::timesUp));
        EXPECT_EQ(named("times_up_text")->text(), isImage ? "¡SE TE ACABÓ LA LECHE!" : "¡SE ACABÓ EL TIEMPO!");
    }
}

TEST_F(TimesUpBannerTest, RoundGoneBeforeTheBannersEndRunsNoChooser) {
    play(GameKind::munchora);
    spy()->lose(10);
    ASSERT_TRUE(runUntilOverlay(scene_id::timesUp));
    scenes().unloadScene(scene_id::munchoraRound);
    // Well past the 1800 ms the banner lasts, so a chooser that still ran would have opened its
    // overlay by now.
    run(5000);
    EXPECT_EQ(overlay(), "");
    EXPECT_FALSE(scenes().isLoaded(scene_id::secondChance));
}

} // namespace
} // namespace plinkora::testing
