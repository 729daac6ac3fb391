// The App's social and purchase services over its own platform services: a Facebook
// log-in reaching the state and documents, a purchase reaching the store, and the Twitter
// authorisation returning to the settings' callback address (fake and desktop pop-up).
#include "app/tests/support/app_fixture.hpp"

#include "app/core/api_client.hpp"
#include "app/core/file_store.hpp"
#include "engine/tcp_probe.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace plinkora {
namespace {

using engine::ScriptedReply;
using nlohmann::json;
using testing::AppFixture;
using Ids = std::vector<std::string>;

constexpr const char* kProfile = R"({"id":"10150000000000001","name":"Ana López","first_name":"Ana",)"
                                 R"("last_name":"López","gender":"female","email":"ana.lopez@example.com"})";

class AppServicesTest : public AppFixture {
  protected:
    // Replaces the App's alert hook with one that records.
    void recordAlerts(App& app) {
        app.ui().alert = [this](AlertSpec a) { alerts_.push_back(std::move(a)); };
    }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> out;
        for (const auto& a : alerts_)
            out.push_back(a.title);
        return out;
    }
    // An App with the desktop platform services (headless), the scripted transport, and
    // the Twitter callback on `port`.
    App& makeDesktopApp(int port) {
        fakePlatform_ = false;
        tweakSettings_ = [port](Settings& s) {
            s.twitter.callbackUrl = "http://127.0.0.1:" + std::to_string(port) + "/twitter/callback";
        };
        return makeApp();
    }
    std::vector<AlertSpec> alerts_;
};

TEST_F(AppServicesTest, FacebookLogInReachesTheStateAndDocumentsWithTheBuildDate) {
    App& app = makeApp();
    recordAlerts(app);
    auto* fb = dynamic_cast<engine::FakeFacebook*>(&app.facebook());
    ASSERT_NE(fb, nullptr);
    const engine::CalendarDate built = app.engine().clock().localDate();
    // The run date stays the one taken when the App was built, also past a date change.
    app.engine().clock().shiftWall(45.0 * 24 * 3600);

    app.facebookLink().loginUser();
    app.engine().runFrames(2);
    ASSERT_EQ(fb->logins().size(), 1u);
    EXPECT_EQ(fb->logins()[0].appId, app.KEY().FACEBOOK_ID);
    ASSERT_TRUE(fb->answerLogin(engine::FacebookControl::LoginAnswer::login));
    app.engine().runFrames(3);
    ASSERT_EQ(fb->graphRequests().size(), 1u);
    EXPECT_EQ(fb->graphRequests()[0].path, "me");
    ASSERT_TRUE(fb->answerGraph(engine::FakeFacebook::jsonReply(kProfile)));
    app.engine().runFrames(3);

    const SharedState& s = app.state();
    EXPECT_TRUE(s.isFacebook);
    EXPECT_FALSE(app.facebookLink().isFacebookFailed);
    EXPECT_EQ(s.userData.name, "Ana");
    EXPECT_EQ(s.userData.lastName, "López");
    EXPECT_EQ(s.userData.email, "ana.lopez@example.com");
    EXPECT_EQ(s.userData.sessionToken, "fake-access-token");
    const FileStore& files = app.files();
    EXPECT_EQ(files.openData2(doc::sessionToken), "fake-access-token");
    EXPECT_EQ(files.openData2(doc::userdata), kProfile);
    EXPECT_EQ(files.openData2(doc::lastDay), std::to_string(built.day));
    EXPECT_EQ(files.openData2(doc::lastMonth), std::to_string(built.month));
    EXPECT_EQ(files.openData2(doc::lastYear), std::to_string(built.year));

    // The picture goes over the App's HTTP to the configured Graph host; its failure
    // alerts through the App's hook.
    const auto pictures = requestsTo("/picture");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].url.rfind(app.settings().facebookGraphUrl + "/10150000000000001/picture", 0), 0u)
        << pictures[0].url;
    const auto held = transport_->held();
    ASSERT_EQ(held.size(), 1u);
    ASSERT_TRUE(transport_->complete(held[0], ScriptedReply::ok("gone", 500)));
    app.engine().runFrames(3);
    EXPECT_EQ(alertTitles(), Ids{"Network Error"});
}

TEST_F(AppServicesTest, PurchaseReachesTheStoreWithThePackReadWhenTheTimerFires) {
    struct Row {
        const char* platform;
        const char* store;
        engine::StoreControl::Answer answer;
        const char* bought;
        bool isTrans;
        Ids alerts;
    };
    const std::vector<Row> rows = {
        // The purchase coordinator takes each purchased transaction up at once.
        {"Android", "google", engine::StoreControl::Answer::approve, "10", false, {}},
        {"iOS", "apple", engine::StoreControl::Answer::fail, "2", false, {"Error"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.platform);
        App& app = makeApp(std::string(r.platform));
        alerts_.clear();
        recordAlerts(app);
        auto* store = dynamic_cast<engine::FakeStore*>(&app.store());
        ASSERT_NE(store, nullptr);
        StorePurchases& purchases = app.storePurchases();

        purchases.checkStore();
        EXPECT_EQ(store->inits(), Ids{r.store});
        app.api().buy = 1;
        purchases.buyTry();
        app.api().buy = 2; // set just after the call: this is the pack bought
        EXPECT_TRUE(app.systemUi().activityIndicatorShown());
        app.engine().advance(150);
        EXPECT_TRUE(store->purchases().empty());
        app.engine().advance(100);
        ASSERT_EQ(store->purchases(), std::vector<Ids>{Ids{r.bought}});

        ASSERT_TRUE(store->answerPurchase(r.answer));
        app.engine().runFrames(3);
        EXPECT_EQ(purchases.isTrans, r.isTrans);
        EXPECT_FALSE(app.systemUi().activityIndicatorShown());
        EXPECT_EQ(alertTitles(), r.alerts);
        // The purchase's transaction is finished first (on Android its consumption follows).
        ASSERT_FALSE(store->finished().empty());
        EXPECT_EQ(store->finished()[0].productId, r.bought);
    }

    // No store on the desktop: the notice, and nothing bought.
    App& app = makeApp(std::string("Linux"));
    alerts_.clear();
    recordAlerts(app);
    app.storePurchases().checkStore();
    app.api().buy = 1;
    app.storePurchases().buyTry();
    app.engine().advance(300);
    EXPECT_EQ(alertTitles(), Ids{"Notice"});
    auto* store = dynamic_cast<engine::FakeStore*>(&app.store());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->inits().empty());
    EXPECT_TRUE(store->purchases().empty());
}

TEST_F(AppServicesTest, TwitterAuthorisationReturnsToTheSettingsCallback) {
    App& app = makeApp();
    auto* popup = dynamic_cast<engine::FakeWebPopup*>(&app.webPopup());
    ASSERT_NE(popup, nullptr);
    const std::string callback = app.settings().twitter.callbackUrl;
    ASSERT_FALSE(callback.empty());
    std::vector<std::string> phases;
    auto client = app.twitter().newClient("ck", "cs", [&](const TwitterEvent& e) { phases.push_back(e.phase); });
    EXPECT_EQ(client->url(), callback);

    transport_->queueReply(ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1&oauth_callback_confirmed=true"));
    client->authorise();
    app.engine().runFrames(3);
    const auto tokens = requestsTo("/oauth/request_token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].url.rfind(app.settings().twitter.apiBase, 0), 0u) << tokens[0].url;
    EXPECT_NE(tokens[0].body.find("oauth_callback=" + engine::crypto::percentEncodeRfc3986(callback)),
              std::string::npos)
        << tokens[0].body;
    ASSERT_TRUE(popup->isOpen());
    ASSERT_EQ(popup->shown().size(), 1u);

    // A lookalike of the callback is only a page load; the callback itself ends it.
    transport_->queueReply(ScriptedReply::ok("oauth_token=AT1&oauth_token_secret=AS1"));
    popup->gotoUrl(callback + "x?oauth_token=RT1&oauth_verifier=V9");
    app.engine().runFrames(3);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_TRUE(requestsTo("/oauth/access_token").empty());
    popup->gotoUrl(callback + "?oauth_token=RT1&oauth_verifier=V9");
    app.engine().runFrames(3);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(requestsTo("/oauth/access_token").size(), 1u);
    EXPECT_EQ(phases, Ids{"authorised"});
    EXPECT_TRUE(app.files().openFile(file::twitter));
}

// The oauth_timestamp of a signed request's header or body.
std::optional<std::int64_t> oauthTimestamp(const engine::RecordedRequest& r) {
    const std::string text = r.header("Authorization").value_or("") + "&" + r.body;
    for (const std::string key : {"oauth_timestamp=\"", "oauth_timestamp="}) {
        if (const auto at = text.find(key); at != std::string::npos) return std::stoll(text.substr(at + key.size()));
    }
    return std::nullopt;
}

// A script may wait hours of app time in seconds; what goes to other machines still
// carries the real time, while the game's own wall clock moves with the app's.
TEST_F(AppServicesTest, SignedRequestsAndAnalyticsCarryTheRealTimeWhateverAppTimeHasPassed) {
    wireTimeFromSystem_ = true;
    App& app = makeApp();
    app.mixpanel().init();
    const double gameWallBefore = app.engine().clock().wallSeconds();
    app.engine().clock().advance(3 * 3600 * 1000);
    EXPECT_NEAR(app.engine().clock().wallSeconds() - gameWallBefore, 3 * 3600, 1);

    app.api().requestPOST(api::GET_USER);
    app.twitter().newClient("ck", "cs", [](const TwitterEvent&) {})->authorise();
    app.mixpanel().trackEvent("Home Campaigns");
    app.engine().runFrames(2);
    const auto real = static_cast<std::int64_t>(std::time(nullptr));
    for (const char* path : {"/user/get", "/oauth/request_token"}) {
        SCOPED_TRACE(path);
        const auto sent = requestsTo(path);
        ASSERT_EQ(sent.size(), 1u);
        const auto stamp = oauthTimestamp(sent[0]);
        ASSERT_TRUE(stamp) << sent[0].body;
        EXPECT_NEAR(static_cast<double>(*stamp), static_cast<double>(real), 5);
    }
    const auto tracks = requestsTo("/mixpanel/track/");
    ASSERT_EQ(tracks.size(), 1u);
    const auto event = testing::analyticsData(tracks[0].body);
    ASSERT_TRUE(event);
    EXPECT_NEAR((*event)["properties"]["time"].get<double>(), static_cast<double>(real), 5);
}

TEST_F(AppServicesTest, DesktopPopupCatchesTheSettingsCallbackOnLoopback) {
    const int port = engine::freeLoopbackPort();
    ASSERT_GT(port, 0);
    App& app = makeDesktopApp(port);
    auto* popup = dynamic_cast<engine::DesktopWebPopup*>(&app.webPopup());
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> phases;
    auto client = app.twitter().newClient("ck", "cs", [&](const TwitterEvent& e) { phases.push_back(e.phase); });

    transport_->queueReply(ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1&oauth_callback_confirmed=true"));
    client->authorise();
    app.engine().runFrames(3);
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->listeningPort(), port);
    ASSERT_EQ(popup->browserUrls().size(), 1u);
    EXPECT_EQ(popup->browserUrls()[0], app.settings().twitter.apiBase + "/oauth/authorize?oauth_token=RT1");

    // The browser comes back to the callback: the listener catches it and the client goes on.
    transport_->queueReply(ScriptedReply::ok("oauth_token=AT1&oauth_token_secret=AS1"));
    httplib::Client browser("127.0.0.1", port);
    const auto reply = browser.Get("/twitter/callback?oauth_token=RT1&oauth_verifier=V9");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    app.engine().runFrames(3);
    EXPECT_FALSE(popup->isOpen());
    const auto access = requestsTo("/oauth/access_token");
    ASSERT_EQ(access.size(), 1u);
    const std::string signedWith = access[0].body + access[0].header("Authorization").value_or("");
    EXPECT_NE(signedWith.find("V9"), std::string::npos) << signedWith;
    EXPECT_EQ(phases, Ids{"authorised"});
}

} // namespace
} // namespace plinkora
