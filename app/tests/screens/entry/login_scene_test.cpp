// The login chooser: its lower buttons by platform name and where each leads, and the
// practice round's entry.
#include "app/tests/support/screens_fixture.hpp"

#include "app/screens/entry/login_scene.hpp"

namespace plinkora::testing {
namespace {

TEST(LowerButtons, ByPlatformName) {
    EXPECT_EQ(lowerButtonsFor("Android"), LowerButtons::practice);
    EXPECT_EQ(lowerButtonsFor("iPhone OS"), LowerButtons::practice);
    EXPECT_EQ(lowerButtonsFor("iOS"), LowerButtons::practice);
    EXPECT_EQ(lowerButtonsFor("Mac OS X"), LowerButtons::practiceSignIn);
    EXPECT_EQ(lowerButtonsFor("Linux"), LowerButtons::emailForms);
    EXPECT_EQ(lowerButtonsFor("Windows"), LowerButtons::emailForms);
    // The match is case-sensitive: "Android" gives the practice layout, while "android" falls
    // through to the e-mail forms along with "Linux" and "Windows".
    EXPECT_EQ(lowerButtonsFor("android"), LowerButtons::emailForms);
}

class LoginTest : public ScreensFixture {};

// Each row pairs a button its platform must show with one from another layout that must be
// missing, so a mixed-up layout fails even when the tap itself works.
TEST_F(LoginTest, EachLowerButtonLeadsToItsScreen) {
    struct Case {
        const char* platform;
        const char* button;
        const char* absent;
        const char* next;
    } cases[] = {
        {"Linux", "btn_registro_normal", "practice_button_normal", "script/scene/register"},
        {"Linux", "btn_sesion_normal", "practice_button_normal", "script/scene/sign_up"},
        {"Mac OS X", "practice_button_normal", "btn_registro_normal", "script/scene/sign_up"},
        {"Android", "practice_button_normal", "btn_sesion_normal", "script/scene/game/blipdash/game_off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.button);
        // The layout depends on the platform name given to makeApp, so every row needs an app of
        // its own.
        App& app = makeApp(c.platform);
        start("script/scene/login");
        run(100);
        EXPECT_EQ(app.state().actualScene, "script/scene/login");
        EXPECT_TRUE(hasNamed(app.engine(), "login_button_normal"));
        EXPECT_FALSE(hasNamed(app.engine(), c.absent));
        ASSERT_TRUE(tapNamed(app.engine(), c.button));
        EXPECT_TRUE(runUntilScene(c.next));
        // Arriving at the next scene isn't enough: the chooser must also be unloaded, not left
        // behind it.
        EXPECT_FALSE(app.scenes().isLoaded("script/scene/login"));
    }
}

TEST_F(LoginTest, PracticeEntersThePracticeRoundInPracticeMode) {
    App& app = makeApp("iOS");
    // Set before the scene starts so that the check below can show that entering practice leaves
    // an earlier campaign id alone.
    app.state().campaignID = "77";
    start("script/scene/login");
    run(100);
    ASSERT_TRUE(tapNamed(app.engine(), "practice_button_normal"));
    ASSERT_TRUE(runUntilScene("script/scene/game/blipdash/game_off"));
    // A reference, not a copy: the last check, after the exit, reads the state as it is then.
    const SharedState& s = app.state();
    EXPECT_TRUE(s.isDebug);
    EXPECT_EQ(s.actualGame, "blipdash");
    EXPECT_EQ(s.indexGame, 2);
    EXPECT_EQ(s.campaignID, "77");
    // The whole parameter object is compared, so an extra or missing key fails as well as a wrong
    // value.
    EXPECT_EQ(app.scenes().currentScene()->params(),
              (nlohmann::json{{"isConnected", false}, {"someKey", "Conectado"}, {"mode", false}}));
    // A lifted finger loses the round; its end overlay leads back to the startup loader.
    run(600);
    app.engine().injectTouch(engine::TouchPhase::began, 160, 300);
    app.engine().injectTouch(engine::TouchPhase::ended, 160, 300);
    run(1200);
    EXPECT_EQ(app.scenes().overlayId(), "script/overlay/game_over_tap");
    // The probe gets its answer here, before "exit" is tapped, because the way back to the chooser
    // runs through the startup loader.
    answerProbe();
    ASSERT_TRUE(tapNamed(app.engine(), "exit"));
    EXPECT_TRUE(runUntilScene("script/scene/login")); // still no account
    EXPECT_TRUE(s.isDebug);
}

} // namespace
} // namespace plinkora::testing
