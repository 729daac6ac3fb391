// The Facebook way in: the loader's 30-day rule and renewed log-in, and the chooser's
// log-in with its busy state, its success and its recovery when the log-in ends without one.
#include "app/tests/support/screens_fixture.hpp"

#include "app/screens/entry/login_scene.hpp"

#include "engine/platform/facebook.hpp"

namespace plinkora::testing {
namespace {

using engine::FacebookControl;
using engine::ScriptedReply;

// Drives the startup loader and the log-in chooser against a fake Facebook, so a test decides when
// and how a log-in ends. The usual path is to store account documents, build the app, script the
// probe reply, start a scene and run it for a while. A log-in then stays pending until
// `answerLogin` ends it, which lets a test look at the waiting state first. Outcomes are read from
// the current scene, the number of `/user/login` requests and the stored documents.
class FacebookEntryTest : public ScreensFixture {
  protected:
    // Dereferences `app_`, so `makeApp` must have run. The reference cast throws `std::bad_cast`
    // if the app holds another kind of Facebook object, which fails the test at once.
    engine::FakeFacebook& fb() { return dynamic_cast<engine::FakeFacebook&>(app_->facebook()); }
    // With `recentLogin` false no date document is written at all, so those tests cover a log-in
    // date that is absent, not one that is too old.
    void storeFacebookAccount(bool recentLogin) {
        writeDoc("userdata", R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
                             R"("gender":"female","id":"10203040","name":"Ana López"})");
        writeDoc("userdata_2",
                 R"({"first_name":"Ana","last_name":"López","gender":"Female","email":"ana.lopez@example.com",)"
                 R"("birth":"1990-04-30","country":"México","stateText":"Jalisco","id":"10203040"})");
        if (recentLogin) {
            // Today's date is read at run time, so the stored log-in is zero days old whenever the
            // test runs. A fixed date would drop out of the 30-day rule.
            const engine::CalendarDate d = engine::Clock().localDate();
            writeDoc("lastDay", std::to_string(d.day));
            writeDoc("lastMonth", std::to_string(d.month));
            writeDoc("lastYear", std::to_string(d.year));
        }
    }
    static engine::GraphReply profile() {
        return engine::FakeFacebook::jsonReply(
            R"({"id":"10203040","first_name":"Ana","last_name":"López",)"
            R"("name":"Ana López","email":"ana.lopez@example.com","gender":"female"})");
    }
};

TEST_F(FacebookEntryTest, RecentLoginPassesTheAccountCheckWithoutFacebook) {
    storeFacebookAccount(true);
    App& app = makeApp();
    answerProbe();
    start("script/scene/loading");
    run(500);
    EXPECT_TRUE(fb().logins().empty());
    // One server log-in request proves the loader got past the account check. No reply is scripted
    // for it, so the test ends while that request waits.
    EXPECT_EQ(requestCount("/user/login"), 1u);
    EXPECT_EQ(app.state().userData.name, "Ana");
    EXPECT_EQ(app.state().userData.id, "10203040");
}

TEST_F(FacebookEntryTest, RenewedLoginThatEndsWithoutAnAccountLeadsToTheChooser) {
    storeFacebookAccount(false);
    makeApp();
    answerProbe();
    start("script/scene/loading");
    run(300);
    // Fatal on purpose: the answer below needs a pending log-in to act on.
    ASSERT_EQ(fb().logins().size(), 1u);
    EXPECT_EQ(scene(), "script/scene/loading");
    ASSERT_TRUE(fb().answerLogin(FacebookControl::LoginAnswer::cancel));
    EXPECT_TRUE(runUntilScene("script/scene/login"));
    EXPECT_EQ(requestCount("/user/login"), 0u);
}

TEST_F(FacebookEntryTest, RenewedLoginThatSucceedsGoesOnToTheServerLogin) {
    storeFacebookAccount(false);
    makeApp();
    answerProbe();
    // Scripted before the log-in is answered, because the profile is asked for once the log-in
    // succeeds.
    fb().setGraphReply("me", profile());
    start("script/scene/loading");
    run(300);
    ASSERT_TRUE(fb().answerLogin(FacebookControl::LoginAnswer::login));
    run(500);
    EXPECT_EQ(scene(), "script/scene/loading");
    EXPECT_EQ(requestCount("/user/login"), 1u);
}

TEST_F(FacebookEntryTest, ChooserIsBusyDuringTheLogInAndIdleAgainWhenItEndsWithoutAnAccount) {
    App& app = makeApp("Android");
    start("script/scene/login");
    run(100);
    auto* chooser = dynamic_cast<LoginScene*>(app.scenes().loadedScene("script/scene/login"));
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(tapNamed(app.engine(), "login_button_normal"));
    EXPECT_TRUE(chooser->busy());
    // A second Facebook press and a practice press while busy do nothing.
    ASSERT_TRUE(tapNamed(app.engine(), "login_button_normal"));
    ASSERT_TRUE(tapNamed(app.engine(), "practice_button_normal"));
    // Still one log-in after two presses: the second was dropped, not queued.
    EXPECT_EQ(fb().logins().size(), 1u);
    // Vector equality also fixes the order of the permissions, not just the set.
    EXPECT_EQ(fb().logins()[0].permissions, (std::vector<std::string>{"user_friends", "email", "user_birthday"}));
    run(100);
    EXPECT_EQ(scene(), "script/scene/login");
    EXPECT_FALSE(app.state().isDebug);

    ASSERT_TRUE(fb().answerLogin(FacebookControl::LoginAnswer::fail));
    run(200);
    EXPECT_FALSE(chooser->busy());
    ASSERT_TRUE(tapNamed(app.engine(), "login_button_normal"));
    // A second log-in request shows that the button works again, which the cleared busy flag alone
    // would not prove.
    EXPECT_EQ(fb().logins().size(), 2u);

    fb().setGraphReply("me", profile());
    answerProbe();
    ASSERT_TRUE(fb().answerLogin(FacebookControl::LoginAnswer::login));
    ASSERT_TRUE(runUntilScene("script/scene/loading"));
    EXPECT_FALSE(app.scenes().isLoaded("script/scene/login"));
    // This test stores no account beforehand, so the document can only come from the log-in that
    // just succeeded.
    EXPECT_TRUE(docExists("userdata"));
}

TEST_F(FacebookEntryTest, RegistrationStillLeavesWhileTheFacebookLogInIsPending) {
    App& app = makeApp("Linux");
    start("script/scene/login");
    run(100);
    auto* chooser = dynamic_cast<LoginScene*>(app.scenes().loadedScene("script/scene/login"));
    ASSERT_NE(chooser, nullptr);
    // This log-in is left unanswered to the end, so the move to registration happens while the
    // chooser is still busy.
    ASSERT_TRUE(tapNamed(app.engine(), "login_button_normal"));
    EXPECT_TRUE(chooser->busy());
    ASSERT_TRUE(tapNamed(app.engine(), "btn_registro_normal"));
    ASSERT_TRUE(runUntilScene("script/scene/register"));
}

} // namespace
} // namespace plinkora::testing
