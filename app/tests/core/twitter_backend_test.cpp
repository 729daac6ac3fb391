// The Twitter client against the local backend over loopback: the whole authorisation,
// status posts with and without a picture checked by the backend's own OAuth verifier,
// and requests that verifier refuses.
#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/twitter_client.hpp"
#include "app/tests/support/devbackend_process.hpp"

#include "engine/engine.hpp"
#include "engine/http.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// PLK_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
const char* kSettings = PLK_SOURCE_DIR "/assets/settings.json";
// Nothing has to listen at this address. The tests do not follow the redirect to it; they hand the
// redirect's target to the fake popup themselves.
constexpr const char* kCallback = "http://127.0.0.1:9/twitter-callback";

class TwitterBackendTest : public ::testing::Test {
  protected:
    // One backend process serves the whole suite. If it does not start, the assertion leaves this
    // function before base_ is set, and the empty base_ then makes each test fail in SetUp.
    static void SetUpTestSuite() {
        backend_ = std::make_unique<testing::DevbackendProcess>(testing::DevbackendArgs{.settings = kSettings});
        ASSERT_TRUE(backend_->started()) << backend_->error();
        base_ = backend_->base();
    }
    static void TearDownTestSuite() { backend_.reset(); }

    void SetUp() override {
        if (base_.empty()) GTEST_FAIL() << "no backend";
        loaded_ = loadSettingsFile(kSettings);
        ASSERT_TRUE(loaded_) << loaded_.error;
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
        // The HTTP client delivers its answers from poll(), which runs once per frame through this
        // hook. Waiting for an answer therefore means running frames, as pumpUntil does.
        eng_.addFrameHook(
            engine::FramePhase::network, [this] { http_.poll(); }, scope_);
        // This is a copy of the loaded settings with only the service's address changed to the
        // local backend.
        TwitterSettings t = loaded_.settings->twitter;
        t.apiBase = base_ + "/twitter";
        engine::HttpLimits limits;
        limits.totalTimeoutMs = 5000;
        // The clock callback reads clockOffset_ each time it is called, so a test can shift the
        // app's clock after the client has been built.
        twitter_ = std::make_unique<Twitter>(
            Twitter::Deps{http_,
                          files_,
                          popup_,
                          t,
                          limits,
                          [this] { return static_cast<std::int64_t>(std::time(nullptr)) + clockOffset_; },
                          {},
                          {}});
        // The backend outlives the single test, so its state is reset here. The tests count log
        // entries exactly and would otherwise see those of earlier tests. This has to come after
        // the frame hook is added, because send() needs it to receive the answer.
        ASSERT_EQ(send(plain("POST", "/__control/reset")).status, 200);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs frames in real time until `done` holds (or a deadline passes).
    template <class Done> bool pumpUntil(Done done) {
        // Real time is used because the backend is a separate process that the engine's clock does
        // not drive. The 10 seconds are longer than the 5 second request limit, so a stuck request
        // normally ends by its own timeout first.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            eng_.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Redirects are not followed, so the 302 of the authorize page comes back as it is and
    // authoriseFully can read its Location.
    engine::HttpRequest plain(std::string method, const std::string& path) {
        engine::HttpRequest r;
        r.method = std::move(method);
        r.url = base_ + path;
        r.limits.totalTimeoutMs = 5000;
        r.limits.maxRedirects = 0;
        return r;
    }
    // The call looks synchronous to the test but runs frames until the callback has stored the
    // answer. On the deadline it records a failure and returns a made-up transport failure, so
    // callers need not deal with an empty result.
    engine::HttpResponse send(engine::HttpRequest req) {
        std::optional<engine::HttpResponse> got;
        http_.request(std::move(req), scope_, [&](const engine::HttpResponse& r) { got = r; });
        EXPECT_TRUE(pumpUntil([&] { return got.has_value(); }));
        return got.value_or(engine::transportFailure("test deadline"));
    }
    // An empty consumerSecret means the one from the settings; a test passes another to get its
    // signatures refused.
    std::unique_ptr<TwitterClient> client(std::string consumerSecret = {}) {
        const KeyTable& k = loaded_.settings->KEY;
        return twitter_->newClient(
            k.TWT_CONSUMER_KEY, consumerSecret.empty() ? k.TWT_CONSUMER_SECRET : consumerSecret,
            [this](const TwitterEvent& e) { events_.push_back(e); }, std::string(kCallback));
    }
    // seen_ counts the events already handed out, so one that came in before this call is returned
    // at once. If several are new, only the last is returned and the others are skipped. The
    // pointer leads into events_ and may dangle once another event is added.
    const TwitterEvent* waitEvent() {
        const std::size_t before = seen_;
        if (!pumpUntil([&] { return events_.size() > before; })) return nullptr;
        seen_ = events_.size();
        return &events_.back();
    }
    // The log is text with one JSON object per line. Parsing is told not to throw, so a line that
    // is not valid JSON fails the is_object check and is skipped. Without a final newline, end is
    // npos; substr then takes the rest and start moves to the end of the text.
    std::vector<json> logFor(const std::string& path) {
        std::vector<json> out;
        const engine::HttpResponse r = send(plain("GET", "/__control/log"));
        std::size_t start = 0;
        while (start < r.response.size()) {
            const std::size_t end = r.response.find('\n', start);
            json line = json::parse(r.response.substr(start, end - start), nullptr, false);
            if (line.is_object() && line.value("path", "") == path) out.push_back(std::move(line));
            start = end == std::string::npos ? r.response.size() : end + 1;
        }
        return out;
    }
    // The whole authorisation, as an approving player would go through it.
    void authoriseFully(TwitterClient& c) {
        // The client opens the popup once it has its request token. The test fetches that page in
        // place of a browser, cutting off base_ because plain() adds it again, and then sends the
        // popup to the redirect's target, which lets the client finish the exchange.
        c.authorise();
        ASSERT_TRUE(pumpUntil([&] { return popup_.isOpen(); })) << "no authorize page";
        const engine::HttpResponse page = send(plain("GET", popup_.shown().back().substr(base_.size())));
        ASSERT_EQ(page.status, 302);
        const auto location = engine::headerValue(page.headers, "Location");
        ASSERT_TRUE(location);
        popup_.gotoUrl(*location);
        const TwitterEvent* e = waitEvent();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->phase, "authorised");
    }

    static inline std::unique_ptr<testing::DevbackendProcess> backend_;
    static inline std::string base_;

    engine::Engine eng_;
    SettingsResult loaded_;
    engine::testing::TempFolder root_{"plk-twitter-backend"};
    FileStore files_;
    engine::Http http_{engine::makeCurlTransport()};
    engine::FakeWebPopup popup_{eng_};
    engine::Scope scope_;
    std::unique_ptr<Twitter> twitter_;
    std::vector<TwitterEvent> events_;
    std::size_t seen_ = 0;
    std::int64_t clockOffset_ = 0; // how far the app's clock is from the real one
};

TEST_F(TwitterBackendTest, AuthorisesAndPostsWithAndWithoutAPicture) {
    auto c = client();
    authoriseFully(*c);
    EXPECT_FALSE(popup_.isOpen());
    ASSERT_TRUE(files_.openFile(file::twitter));

    // The status mixes accented letters, a percent sign, a hash and a line break, all of which
    // must be percent-encoded the same way in the request and in its signature. The service echoes
    // it back unchanged.
    const std::string status = "¡Voy en 1er lugar! 100% Plinkora\nsegunda línea #juego";
    c->post(status);
    const TwitterEvent* e = waitEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->phase, "posted");
    ASSERT_TRUE(e->response);
    EXPECT_EQ(e->response->value("text", ""), status);

    // The bytes run from 255 down to 156, so none is plain ASCII and the picture would not survive
    // being treated as text.
    std::string picture;
    for (int i = 0; i < 100; ++i)
        picture += static_cast<char>(255 - i);
    ASSERT_TRUE(files_.saveFile("tw_image_1_25", picture));
    auto again = client(); // a new share reads twitter.dat
    ASSERT_TRUE(again->isAuthorised());
    again->post("uno\ndos", std::string("tw_image_1_25"));
    e = waitEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->phase, "posted");
    ASSERT_TRUE(e->response);
    EXPECT_TRUE(e->response->contains("entities") && (*e->response)["entities"].contains("media"))
        << e->response->dump();

    const auto media = logFor("/twitter/1.1/statuses/update_with_media.json");
    // The first post had no picture and went to another path, so only one entry is expected here.
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0]["signature"], "ok");
    EXPECT_EQ(media[0]["media"]["bytes"], 100);
    // The file is sent under its name with "./" in front. In this kind of post the line break of
    // the text arrives as CRLF, while the plain post above kept its single newline.
    EXPECT_EQ(media[0]["media"]["filename"], "./tw_image_1_25");
    EXPECT_EQ(media[0]["media"]["contentType"], "image/png");
    EXPECT_EQ(media[0]["text"], "uno\r\ndos");
}

TEST_F(TwitterBackendTest, RequestsTheVerifierRefusesEndAsTheClientStates) {
    // A wrong consumer secret: the request token is refused, so the authorisation fails.
    auto forged = client("not-the-consumer-secret-0000000000000000000000000000");
    forged->authorise();
    const TwitterEvent* e = waitEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->phase, "failed");
    EXPECT_FALSE(popup_.isOpen());

    // A stored token the service does not know: the post still completes, as "posted",
    // carrying the service's error answer.
    files_.saveFile(file::twitter, R"({"accessToken":"4000001-dead","accessTokenSecret":"gone"})");
    auto dead = client();
    dead->post("hola");
    e = waitEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->phase, "posted");
    ASSERT_TRUE(e->response);
    // The phase "posted" only says that the service answered. A caller that needs to know whether
    // the status was accepted has to look for errors in the response.
    EXPECT_EQ((*e->response)["errors"][0]["code"], 32);

    const auto refused = logFor("/twitter/oauth/request_token");
    // The post with the stored token does not ask for a request token, so the forged attempt is
    // the only entry.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["signature"], "bad");
}

// The service holds signed requests to five minutes either side of its own clock.
TEST_F(TwitterBackendTest, AClockMoreThanFiveMinutesOffIsRefusedItsRequestToken) {
    // The offsets are in seconds, four and six minutes to each side. Both lie a full minute from
    // the five-minute limit, so the time the test itself takes cannot tip a case over.
    const struct {
        std::int64_t offset;
        bool accepted;
    } cases[] = {{-360, false}, {-240, true}, {240, true}, {360, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        clockOffset_ = c.offset;
        auto tw = client();
        const std::size_t before = events_.size();
        tw->authorise();
        // An accepted clock shows itself by the popup opening and a refused one by a new event, so
        // the wait ends on either and does not run into the deadline.
        ASSERT_TRUE(pumpUntil([&] { return popup_.isOpen() || events_.size() > before; }));
        EXPECT_EQ(popup_.isOpen(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(events_.back().phase, "failed");
        }
        // The popup is closed so that the next case does not find it open, and seen_ is moved past
        // whatever events this case has left.
        popup_.close();
        seen_ = events_.size();
    }
    const auto log = logFor("/twitter/oauth/request_token");
    // Each case makes exactly one request, logged in the order of the table, so entry i belongs to
    // case i.
    ASSERT_EQ(log.size(), std::size(cases));
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i]["signature"], cases[i].accepted ? "ok" : "bad") << log[i].dump();
        if (!cases[i].accepted) {
            EXPECT_EQ(log[i]["reason"], "timestamp out of range");
        }
    }
}

} // namespace
} // namespace plinkora
