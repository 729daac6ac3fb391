// The startup loader: where each stored account leads, the order and timing of its waits,
// the list pictures, the ways out on failures, and the no-connection screen and trampoline.
#include "app/tests/support/screens_fixture.hpp"

#include "app/screens/entry/loading_scene.hpp"
#include "app/screens/entry/offline_scene.hpp"

#include "app/core/analytics.hpp"
#include "app/core/startup.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// Exercises the startup loader from stored documents to the screen it chooses, along with the
// no-connection screen and the trampoline that lead back to it. The loader moves through its steps
// by waiting on shared flags and server replies, so the tests control it by which documents exist
// and which requests are answered. A request without a scripted reply stays held, which freezes
// the loader at that step for inspection. Request counts show how far a run got, and several tests
// run on after the scene change to prove that nothing of the loader acts late. The picture map for
// the campaign list is checked first, without an app.
TEST(ListImageMap, SharePicturesFirstThenTilesInCampaignOrderLaterKeysWin) {
    CampaignStore store;
    store.image = {{"munchora_default_share", "http://x/m"}, {"appSkin_cover", "http://x/cover"}};
    CampaignRecord a, b, c;
    a.url_image_home = {{"HomeButton_Active_11", "http://x/a"}, {"appSkin_cover", "http://x/a-cover"}};
    b.url_image_home = {{"HomeButton_Active_12", "http://x/b"}, {"appSkin_cover", "http://x/b-cover"}};
    c.url_image_home = {{"HomeButton_Active_13", "http://x/c"}}; // past total_campaigns
    store.campaign = {a, b, c};
    store.total_campaigns = 2;
    const ImageMap m = listImageMap(store);
    EXPECT_EQ(m, (ImageMap{{"munchora_default_share", "http://x/m"},
                           {"appSkin_cover", "http://x/b-cover"},
                           {"HomeButton_Active_11", "http://x/a"},
                           {"HomeButton_Active_12", "http://x/b"}}));
}

class LoaderTest : public ScreensFixture {};

// Where the account check and the profile check send a fresh run.
TEST_F(LoaderTest, StoredDocumentsChooseTheNextScreen) {
    // `next` and `logins` belong together: the server log-in is sent only when both the account
    // and its profile are stored, so the first two rows expect no request.
    struct Case {
        const char* what;
        bool userdata, profile;
        const char* next;
        std::size_t logins;
    } cases[] = {
        {"no account", false, false, "script/scene/login", 0},
        {"account without profile", true, false, "script/scene/data_login", 0},
        {"account with profile", true, true, "script/scene/home", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Documents from the row before would change the route, so the folder is emptied. It is
        // made again at once because the helpers below write files straight into it.
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        if (c.userdata) storeEmailAccount(c.profile);
        makeApp();
        answerProbe();
        // Scripted for every row, also where no log-in is expected, so a request sent by mistake
        // would be answered and carry the run on to a wrong screen.
        answer("/user/login", ScriptedReply::ok(loginReply()));
        answer("/backend/json", ScriptedReply::ok(emptyCampaignDocument()));
        start("script/scene/loading");
        EXPECT_TRUE(runUntilScene(c.next));
        EXPECT_EQ(requestCount("/user/login"), c.logins);
        // Whatever the way out, nothing of the loader is left to act later.
        EXPECT_FALSE(app_->scenes().isLoaded("script/scene/loading"));
        run(2000);
        EXPECT_EQ(scene(), c.next);
        EXPECT_EQ(requestCount("/user/login"), c.logins);
    }
}

// What a hostile device or an earlier build may have stored: the start goes on as if each
// unusable document were absent, and the documents are good again once rewritten.
TEST_F(LoaderTest, NoStoredDocumentStopsAStart) {
    // 30000 opening and 30000 closing brackets: well-formed JSON whose trouble is its depth. A
    // parser or destructor that recurses once per level could run out of stack on it.
    const std::string deep = std::string(30000, '[') + std::string(30000, ']');
    storeEmailAccount(true);
    writeDoc("token", R"({"id":7,"lives":3,"token":)" + deep + "}");
    writeDoc("user", R"({"lives":3,"id":)" + deep + "}");
    writeDoc("jsonSkin", R"({"Campaigns":[{"Campaign":{"MainAssets":{"UIGameColorBase":)" + deep + "}}}]}");
    // 2,097,152 digits where a day of one or two digits belongs.
    writeDoc("lastDay", std::string(2 * 1024 * 1024, '7'));
    // Written as a raw byte stream because the text is not valid UTF-8.
    std::ofstream(root_ / "docs" / "mixpanel.txt", std::ios::binary) << "\xff\xfe not an id";
    std::ofstream(root_ / "docs" / "twitter.dat", std::ios::binary) << R"({"accessToken":)" + deep + "}";
    // Stands for a write that was cut off before its temporary file could replace the real
    // document. The start has to clear it away, as checked at the end.
    std::ofstream(root_ / "docs" / ".token.txt.tmp-0123456789ab", std::ios::binary) << R"({"token":"half")";
    makeApp();
    answerProbe();
    answer("/user/login", ScriptedReply::ok(loginReply()));
    answer("/backend/json", ScriptedReply::ok(emptyCampaignDocument()));
    // Goes through the app's whole startup and not just the loader scene, since the leftover
    // documents are read by more than the loader.
    runStartup(*app_);
    ASSERT_TRUE(runUntilScene("script/scene/home"));
    // The LOGIN request was built without the unusable session, and its reply made it good.
    const auto logins = requestsTo("/user/login");
    ASSERT_EQ(logins.size(), 1u);
    // `rfind` with position 0 tests for a prefix. The body must open with an empty token, so
    // nothing of the unusable document was sent.
    EXPECT_EQ(logins[0].body.rfind("token=&", 0), 0u) << logins[0].body.substr(0, 60);
    EXPECT_EQ(docJson("token"), nlohmann::json::parse(loginReply()));
    EXPECT_EQ(app_->state().userData.token, nlohmann::json("t-123"));
    // The junk distinct id was made again, and the campaign list's profile update then made
    // the account's e-mail the id: either way the kept file holds one of its two forms.
    std::string kept;
    // With a zero byte as delimiter, `getline` reads past line breaks, so stray text after the id
    // would show up in the comparison.
    std::getline(std::ifstream(root_ / "docs" / "mixpanel.txt", std::ios::binary), kept, '\0');
    EXPECT_EQ(kept, app_->mixpanelClient().distinctId());
    EXPECT_TRUE(analytics::isKeptDistinctId(kept)) << kept;
    EXPECT_FALSE(std::filesystem::exists(root_ / "docs" / ".token.txt.tmp-0123456789ab"));
}

// A document so large that reading it would stretch every start reads as absent: a
// player whose account document is over its cap chooses an account again.
TEST_F(LoaderTest, AnAccountDocumentOverItsCapIsNoAccount) {
    // The document is well-formed and has an id and an e-mail, so its size is the one reason to
    // refuse it. The padding alone is 2 MiB.
    writeDoc("userdata",
             R"({"id":"1","email":"ana.lopez@example.com","pad":")" + std::string(2 * 1024 * 1024, 'x') + "\"}");
    makeApp();
    answerProbe();
    start("script/scene/loading");
    EXPECT_TRUE(runUntilScene("script/scene/login"));
    EXPECT_EQ(requestCount("/user/login"), 0u);
}

TEST_F(LoaderTest, FullSequenceShowsStepsInOrderAndClearsItsFlagsAtTheFinish) {
    storeEmailAccount(true);
    App& app = makeApp();
    answerProbe();
    start("script/scene/loading");
    auto* loader = dynamic_cast<LoadingScene*>(app.scenes().loadedScene("script/scene/loading"));
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(hasNamed(app.engine(), "step_picture_4"));
    EXPECT_TRUE(automationShown(app.engine(), "Pensando en juegos nuevos..."));
    // No log-in reply is scripted yet, so the loader stops at that request and the state of the
    // wait can be checked.
    run(200);
    // Step 3 waits for LOGIN with picture 2 and caption 3 up.
    ASSERT_EQ(requestCount("/user/login"), 1u);
    EXPECT_EQ(requestCount("/backend/json"), 0u);
    const auto& held = transport_->held();
    // Guards the `back()` below, which is undefined on an empty list.
    ASSERT_FALSE(held.empty());
    // Answers the held request by hand, so the moment the loader moves on is fixed by the test.
    transport_->complete(held.back(), ScriptedReply::ok(loginReply()));
    answer("/backend/json", ScriptedReply::ok(emptyCampaignDocument()));
    // Every change of the shown step picture (or the plop) and caption, in order.
    std::vector<std::string> shown;
    // At most 300 frames, so a loader that stalls fails the comparison below instead of looping
    // for ever.
    for (int f = 0; f < 300 && scene() != "script/scene/home"; ++f) {
        std::string picture, caption;
        // Objects detached from the stage are skipped, because a scene's parts may still be found
        // in the tree after they have left the screen.
        app.engine().visit([&](engine::DisplayObject& o, int) {
            if ((o.name().rfind("step_picture_", 0) == 0 || o.name() == "plop") && o.visible() &&
                !o.detachedFromStage())
                picture += o.name() + " ";
            if (o.name() == "step_caption" && !o.detachedFromStage()) caption = o.text();
        });
        const std::string now = picture + caption;
        // An entry is added when picture and caption together differ from the last one. A frame
        // showing neither is ignored, so a gap during the scene change adds nothing.
        if (!now.empty() && (shown.empty() || shown.back() != now)) shown.push_back(now);
        app.engine().frame();
    }
    // The pictures count down while the captions move forward: picture 2, picture 1, then the
    // plop. The list starts at picture 2 because the earlier steps passed before the watch began.
    EXPECT_EQ(shown, (std::vector<std::string>{"step_picture_2 Programando los juegos...",
                                               "step_picture_1 Espera, ¡los vamos a probar!...",
                                               "plop ¡Listo, ya puedes jugar!"}));
    ASSERT_TRUE(runUntilScene("script/scene/home"));
    EXPECT_EQ(requestCount("/backend/json"), 1u);
    // Must be unset again, not merely false, since the flag is an optional with three states.
    EXPECT_FALSE(app.api().isCampaignActive.has_value());
    EXPECT_FALSE(app.api().isLogin);
    EXPECT_FALSE(app.state().isFacebook);
    EXPECT_FALSE(app.state().isDownloadImages);
}

TEST_F(LoaderTest, AFlagLeftSetByAnEarlierScreenDoesNotSkipTheLogin) {
    storeEmailAccount(true);
    App& app = makeApp();
    answerProbe();
    // Both flags are raised before the loader starts, as if its replies had already come. If it
    // trusted them it would skip the log-in or the campaign list.
    app.api().isLogin = true;
    app.api().isCampaignActive = true;
    start("script/scene/loading");
    run(1000);
    // The request went out, so the loader did not take the old flag for its own answer.
    EXPECT_EQ(requestCount("/user/login"), 1u);
    EXPECT_EQ(requestCount("/backend/json"), 0u); // still waiting for its own LOGIN reply
    EXPECT_EQ(scene(), "script/scene/loading");
}

// An e-mail account sets `isFacebook` inside step 1 itself; step 2 (and its LOGIN) must
// still come on a later frame, never inside the step that caused it.
TEST_F(LoaderTest, AFlagSetAtOnceIsSeenOnTheNextFrame) {
    storeEmailAccount(true);
    App& app = makeApp();
    answerProbe();
    start("script/scene/loading");
    auto shown = [&](const char* name) {
        bool v = false;
        app.engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && o.visible()) v = true;
        });
        return v;
    };
    // -1 means not seen yet; both are later set to frame numbers.
    std::int64_t step1At = -1, loginAt = -1;
    for (int f = 0; f < 60 && loginAt < 0; ++f) {
        app.engine().frame();
        // Step 1 is recognised by picture 3 becoming visible, and the first frame that shows it is
        // kept.
        if (step1At < 0 && shown("step_picture_3")) step1At = app.engine().frameCount();
        if (requestCount("/user/login") > 0) loginAt = app.engine().frameCount();
    }
    ASSERT_GE(step1At, 0);
    // Exactly one frame later. An equal number would mean that step 2 ran inside step 1, and a
    // larger one that the loader lost a frame.
    EXPECT_EQ(loginAt, step1At + 1);
}

TEST_F(LoaderTest, CampaignPicturesAlreadyStoredEndTheStepWithoutDownloads) {
    storeEmailAccount(true);
    // The file has the same name as the key in the campaign's picture map, without an extension.
    // Its three bytes are no real image, so being present is enough to count as stored.
    std::ofstream(root_ / "docs" / "HomeButton_Active_11", std::ios::binary) << "png";
    App& app = makeApp();
    // With this flag off, the pictures already stored are kept.
    app.state().isNewImages = false;
    answerProbe();
    answer("/user/login", ScriptedReply::ok(loginReply()));
    answer("/backend/json",
           ScriptedReply::ok(
               R"({"game":{},"image":{},"total_campaigns":1,"campaign":[{"id":"11","campaign_id":"11",)"
               R"("status":"Active","url_image_home":{"HomeButton_Active_11":"http://127.0.0.1:9/a.png"}}]})"));
    start("script/scene/loading");
    ASSERT_TRUE(runUntilScene("script/scene/home"));
    EXPECT_EQ(requestCount("a.png"), 0u);
}

TEST_F(LoaderTest, FailuresLeadToTheNoConnectionScreen) {
    // One row for each way to fail before the campaign list: no connection, a log-in that gets no
    // reply, and a reply that arrives but lacks `lives`. The last shows that a well-formed answer
    // alone is not enough to go on.
    struct Case {
        const char* what;
        bool probeOnline;
        ScriptedReply login;
    } cases[] = {
        {"probe fails", false, ScriptedReply::ok(loginReply())},
        {"LOGIN fails in transport", true, ScriptedReply::failure()},
        {"LOGIN answered without lives", true, ScriptedReply::ok(R"({"id":7})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        storeEmailAccount(true);
        LogCapture log;
        makeApp();
        answerProbe(c.probeOnline);
        answer("/user/login", c.login);
        start("script/scene/loading");
        EXPECT_TRUE(runUntilScene("script/scene/offline"));
        EXPECT_FALSE(app_->scenes().isLoaded("script/scene/loading"));
        // The campaign list must not be asked for without a valid log-in.
        EXPECT_EQ(requestCount("/backend/json"), 0u);
    }
}

TEST_F(LoaderTest, BannedPlayerStopsAtTheLogin) {
    storeEmailAccount(true);
    makeApp();
    answerProbe();
    // The body is the bare number 500, sent as an ordinary successful reply, so the loader has to
    // judge it by its content.
    answer("/user/login", ScriptedReply::ok("500"));
    start("script/scene/loading");
    run(5000);
    // After five seconds the loader is still up: it neither goes on nor falls back to the
    // no-connection screen, and the single request shows that it does not retry.
    EXPECT_EQ(scene(), "script/scene/loading");
    EXPECT_EQ(requestCount("/user/login"), 1u);
    EXPECT_EQ(requestCount("/backend/json"), 0u);
}

TEST_F(LoaderTest, ForcedLogoutDuringLoginRestartsAtTheLoginChooserWithNothingLeftBehind) {
    storeEmailAccount(true);
    App& app = makeApp();
    answerProbe();
    answer("/user/login", ScriptedReply::ok("\"Invalid_Token\""), true);
    start("script/scene/loading");
    ASSERT_TRUE(runUntilScene("script/scene/login"));
    // The account document has to go, or the next start would send the same account to the server
    // again.
    EXPECT_FALSE(docExists("userdata"));
    // A late LOGIN flag must not move the chooser or a later loader.
    app.api().isLogin = true;
    run(1000);
    EXPECT_EQ(scene(), "script/scene/login");
    EXPECT_EQ(requestCount("/backend/json"), 0u);
}

TEST_F(LoaderTest, AndroidBackKeyIsConsumedDuringTheSequence) {
    storeEmailAccount(true);
    App& app = makeApp("Android");
    answerProbe();
    start("script/scene/loading");
    // The log-in is left unanswered, so the key arrives in the middle of the sequence.
    run(200);
    engine::PlatformEvent up{engine::PlatformEvent::Type::key, "back", "up", ""};
    EXPECT_TRUE(app.engine().injectPlatformEvent(up));
    EXPECT_EQ(scene(), "script/scene/loading");
}

class OfflineTest : public ScreensFixture {};

TEST_F(OfflineTest, RetryProbesOnceAtATimeAlertsOnFailureAndEndsPracticeOnSuccess) {
    App& app = makeApp();
    app.state().isDebug = true;
    start("script/scene/offline");
    run(100);
    auto* screen = dynamic_cast<OfflineScene*>(app.scenes().loadedScene("script/scene/offline"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(app.state().actualScene, "script/scene/offline");

    // Looks the button up anew at each press and touches the centre of its bounds, so the test
    // goes through real hit testing. The fatal check inside leaves this lambda only; the test
    // itself would carry on.
    auto press = [&] {
        engine::DisplayObject* b = nullptr;
        app.engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == "white_button_normal") b = &o;
        });
        ASSERT_NE(b, nullptr);
        const engine::Rect r = b->contentBounds();
        app.engine().injectTouch(engine::TouchPhase::began, r.x + r.w / 2, r.y + r.h / 2);
        app.engine().injectTouch(engine::TouchPhase::ended, r.x + r.w / 2, r.y + r.h / 2);
    };
    // No probe reply is scripted yet, so the first probe stays held and the screen stays busy.
    press();
    EXPECT_TRUE(screen->busy());
    press(); // ignored while the first probe runs
    EXPECT_EQ(requestCount("/probe"), 1u);
    // Fails the held probe, which has to clear the busy state and raise the alert.
    transport_->complete(transport_->held().back(), ScriptedReply::failure());
    run(100);
    EXPECT_FALSE(screen->busy());
    // A failed retry leaves practice mode on; it ends below, once a probe succeeds.
    EXPECT_TRUE(app.state().isDebug);
    const auto shown = ui_->alerts().current();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, "Error de Conexión");
    EXPECT_EQ(shown->text, "Verificar de nuevo");
    EXPECT_EQ(shown->buttons, std::vector<std::string>{"OK"});
    // The alert is closed before the next press, as a player would have to do.
    EXPECT_TRUE(ui_->alerts().press("OK"));

    answerProbe();
    press();
    ASSERT_TRUE(runUntilScene("script/scene/loading"));
    EXPECT_FALSE(app.state().isDebug);
    // The failed first probe makes one, the successful retry two, and the loader's own three.
    EXPECT_EQ(requestCount("/probe"), 3u); // the retry, then the loader's own
}

TEST_F(OfflineTest, TrampolineHandsOverToTheLoaderAtOnce) {
    App& app = makeApp();
    answerProbe();
    start("script/scene/wildcard");
    // No account is stored, so the loader goes straight on to the chooser. Arriving there proves
    // that the trampoline started it.
    ASSERT_TRUE(runUntilScene("script/scene/login"));
    EXPECT_FALSE(app.scenes().isLoaded("script/scene/wildcard"));
}

} // namespace
} // namespace plinkora::testing
