// The analytics requests as the local backend receives them: one event and one profile
// update sent by the App over the real network stack.
#include "app/tests/support/app_fixture.hpp"
#include "app/tests/support/devbackend_process.hpp"

#include "app/core/file_store.hpp"

#include "engine/http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace plinkora {
namespace {

using nlohmann::json;

// One backend process serves the whole suite, and the helpers reach it through the App's own HTTP
// client. Waiting therefore means running frames: a plain sleep would never advance the engine.
class AnalyticsBackendTest : public testing::AppFixture {
  protected:
    static void SetUpTestSuite() {
        backend_ = std::make_unique<testing::DevbackendProcess>();
        // A failed start returns here with port_ still 0, which the test checks before it sends
        // anything.
        ASSERT_TRUE(backend_->started()) << backend_->error();
        port_ = backend_->port();
    }
    static void TearDownTestSuite() { backend_.reset(); }

    // Runs frames in real time until `done` or a few seconds have passed.
    template <class F> bool pumpUntil(App& app, F done) {
        // The steady clock keeps the wait at ten seconds even if the wall clock is set meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            app.engine().runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The condition is evaluated once more for the result, so `done` must tolerate being
        // called again after it has come true. A `done` that fetches the log fetches it one extra
        // time.
        return done();
    }
    // The backend's log of what it received.
    std::vector<json> backendLog(App& app) {
        engine::HttpRequest req;
        req.url = base() + "/__control/log";
        std::optional<engine::HttpResponse> got;
        app.http().request(req, app.scope(), [&](const engine::HttpResponse& r) { got = r; });
        pumpUntil(app, [&] { return got.has_value(); });
        std::vector<json> out;
        // No reply in time gives the same empty list as an empty log, so callers have to check the
        // size.
        if (!got) return out;
        std::size_t start = 0;
        while (start < got->response.size()) {
            // The log holds one JSON document per line. A last line without a line end gives npos,
            // where substr stops at the end of the text; a closing line end leaves start equal to
            // the size, so no empty line is parsed.
            const std::size_t end = got->response.find('\n', start);
            out.push_back(json::parse(got->response.substr(start, end - start)));
            start = end == std::string::npos ? got->response.size() : end + 1;
        }
        return out;
    }
    static std::string base() { return "http://127.0.0.1:" + std::to_string(port_); }

    static inline std::unique_ptr<testing::DevbackendProcess> backend_;
    static inline int port_ = 0;
};

TEST_F(AnalyticsBackendTest, TrackAndEngageArriveAsSent) {
    ASSERT_GT(port_, 0);
    realNetwork_ = true;
    tweakSettings_ = [](Settings& s) {
        s.analytics.apiBase = base() + "/mixpanel";
        s.analytics.lookupHost = "127.0.0.1";
        s.analytics.lookupPort = port_;
    };
    App& app = makeApp(std::string("Android"));
    app.mixpanel().init();
    app.mixpanel().trackEvent("Home Campaigns");
    ASSERT_TRUE(app.files().saveData(json{{"email", "ana.lopez@example.com"}}.dump(), "userdata"));
    app.state().userData.name = "Ana";
    app.mixpanel().updateProfile();

    std::vector<json> log;
    pumpUntil(app, [&] {
        log = backendLog(app);
        return log.size() >= 2;
    });
    ASSERT_EQ(log.size(), 2u);
    // The two requests may arrive in either order, since the profile waits for its address lookup.
    const json& track = log[0]["path"] == "/mixpanel/track/" ? log[0] : log[1];
    const json& engage = log[0]["path"] == "/mixpanel/track/" ? log[1] : log[0];

    EXPECT_EQ(track["method"], "POST");
    ASSERT_EQ(track["params"].size(), 3u);
    EXPECT_EQ(track["params"][0], json::array({"ip", "1"}));
    EXPECT_EQ(track["params"][1][0], "data");
    EXPECT_EQ(track["params"][2], json::array({"callback", "Home Campaigns"}));
    EXPECT_EQ(track["data"]["event"], "Home Campaigns");
    EXPECT_EQ(track["data"]["properties"]["$os"], "android");
    EXPECT_EQ(track["data"]["properties"]["token"], app.KEY().MIXPANEL_TOKEN);
    EXPECT_TRUE(track["data"]["properties"]["date"].is_string());

    EXPECT_EQ(engage["method"], "POST");
    ASSERT_EQ(engage["params"].size(), 2u);
    EXPECT_EQ(engage["params"][0], json::array({"ip", "1"}));
    const json& updates = engage["data"];
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0]["$set"]["$email"], "ana.lopez@example.com");
    EXPECT_EQ(updates[0]["$set"]["$first_name"], "Ana");
    EXPECT_EQ(updates[0]["$ip"], "127.0.0.1");
    EXPECT_EQ(updates[1]["$union"]["$ios_devices"], json::array({app.system().deviceId()}));
    EXPECT_EQ(updates[1]["$distinct_id"], "ana.lopez@example.com");
}

} // namespace
} // namespace plinkora
