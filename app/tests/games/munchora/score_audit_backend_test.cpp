// The score audit lists of a played round, sent in SEND_SCORE's parameter list to the local
// backend, which reads them and replays their scoring log against the score.
#include "munchora_round_fixture.hpp"

#include "app/tests/support/devbackend_process.hpp"

#include "app/core/action_params.hpp"
#include "app/core/file_store.hpp"
#include "app/core/request_signer.hpp"

#include "engine/http.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <thread>

namespace plinkora::munchora {
namespace {

using nlohmann::json;

// Plays real rounds and sends their score to a backend process, then reads that process's log to
// see whether the audit lists replay to the same number. The process is shared by the whole suite,
// so SetUp resets it and logs in again before each test. sendAction builds the parameters from the
// app's current state and documents, which means a round must have put its score there first. The
// answer is then compared with the last SEND_SCORE line of the log.
class ScoreAuditBackend : public testing::MunchoraRoundFixture {
  protected:
    static void SetUpTestSuite() {
        backend_ = std::make_unique<plinkora::testing::DevbackendProcess>();
        ASSERT_TRUE(backend_->started()) << backend_->error();
    }
    static void TearDownTestSuite() { backend_.reset(); }

    void SetUp() override {
        MunchoraRoundFixture::SetUp();
        // A fatal failure in SetUp makes the test body be skipped, so no test goes on without a
        // running backend.
        ASSERT_TRUE(backend_ && backend_->started());
        ASSERT_EQ(send(plain("POST", "/__control/reset")).status, 200);
        // The login's parameters are built from the stored documents, so the user data has to be
        // saved before sendAction is called, and the reply saved before any score is sent.
        app().files().saveData(R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
                               R"("id":"10150000000000001"})",
                               doc::userdata);
        const engine::HttpResponse login = sendAction("LOGIN", "/user/login");
        ASSERT_EQ(login.status, 200) << login.response;
        app().files().saveData(login.response, doc::token);
        app().files().saveData(login.response, doc::user);
    }

    engine::HttpResponse send(engine::HttpRequest req) {
        req.limits.totalTimeoutMs = 5000;
        // The callback writes to this local, so the 5 s limit on the request must stay below the
        // 10 s deadline: the answer or failure is then due before the function returns.
        std::optional<engine::HttpResponse> got;
        http_.request(std::move(req), scope_, [&](const engine::HttpResponse& r) { got = r; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!got && std::chrono::steady_clock::now() < deadline) {
            // The wait has to poll, because the test itself drives the transfer and its callback.
            // The short sleep keeps the loop from spinning.
            http_.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got.value_or(engine::transportFailure("test deadline"));
    }
    engine::HttpRequest plain(std::string method, const std::string& path) {
        engine::HttpRequest r;
        r.method = std::move(method);
        r.url = backend_->base() + path;
        return r;
    }
    // The action's list as the API client builds it from the App's state and documents, signed.
    engine::HttpResponse sendAction(const char* action, const char* path) {
        const KeyTable& k = app().KEY();
        const SigningSettings signing{k.OAUTH_CONSUMER_KEY, k.OAUTH_CONSUMER_SECRET, k.OAUTH_TOKEN,
                                      k.OAUTH_TOKEN_SECRET};
        const ActionSources sources{state(), app().files(), app().settings(), "dev-42", "Android", 0};
        const auto params = insertKeysAndVals(action, sources);
        EXPECT_TRUE(params);
        // Static, so the sequence of nonces runs on from one action to the next instead of
        // starting over with each call.
        static NonceMaker nonces("kqzwyt");
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        return send(
            makeRequest(backend_->base() + path, *params, signing, "POST", nonces.next(now), getTimestamp(now)));
    }
    json lastScoreLog() {
        const engine::HttpResponse r = send(plain("GET", "/__control/log"));
        json last;
        std::size_t start = 0;
        while (start < r.response.size()) {
            const std::size_t end = r.response.find('\n', start);
            // Parsing without exceptions turns a malformed line into a discarded value, which is
            // not an object and is skipped. If no line matches, the result stays null, so callers
            // can test it with is_object.
            json line = json::parse(r.response.substr(start, end - start), nullptr, false);
            if (line.is_object() && line.value("action", "") == "SEND_SCORE") last = line;
            start = end == std::string::npos ? r.response.size() : end + 1;
        }
        return last;
    }
    static std::string param(const json& logLine, const std::string& key) {
        for (const auto& pair : logLine["params"])
            if (pair[0] == key) return pair[1];
        // Differs from an empty value, so a list sent empty can be told from one that was not
        // sent.
        return "<absent>";
    }

    static inline std::unique_ptr<plinkora::testing::DevbackendProcess> backend_;
    engine::Http http_{engine::makeCurlTransport()};
    engine::Scope scope_;
};

TEST_F(ScoreAuditBackend, APlayedRoundsListsReplayToItsScore) {
    enterRound();
    // Cookies of every kind, misses, a bomb, and a continue in between: 300 + 200 - 25 ->
    // 475 -> half 238 -> + 400 - 25 - 25 + 100 = 688.
    tapBackground();
    // The second argument is the kind, and a cookie scores 100 times its kind, here 300. The
    // background tap before it costs nothing and leaves no log entry.
    make(1, 3, 1);
    tapObject(1);
    make(1, 2, 1);
    tapObject(1);
    tapBackground();
    make(1, kBomb, kBomb);
    tapObject(1);
    lib().clock.endGameTimeHour();
    scenes().closeOverlay();
    settle();
    // Play goes on in the same round: neither the score nor the log starts again, so the 238
    // points left by the bomb carry over.
    munchora()->codeGame();
    lib().board.clean();
    lib().board.newCreate(2, false, 0);
    make(1, 4, 1);
    tapObject(1);
    tapBackground();
    tapBackground();
    make(2, 1, 1);
    tapObject(2);
    lib().clock.endGameTimeHour();
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 4000));
    // This is the value SEND_SCORE reads, so it is checked before sending. From 238 the steps are
    // 638, 613, 588 and 688.
    ASSERT_EQ(state().userData.score, 688);

    const engine::HttpResponse r = sendAction("SEND_SCORE", "/score/send");
    ASSERT_EQ(r.status, 200) << r.response;
    EXPECT_EQ(json::parse(r.response, nullptr, false).value("score", 0), 688) << r.response;
    const json line = lastScoreLog();
    ASSERT_TRUE(line.is_object());
    EXPECT_EQ(line["signature"], "ok");
    EXPECT_EQ(param(line, "value"), "688");
    std::string alphabeth;
    // The separator follows each symbol, the last one included, so the expected string ends with
    // it too.
    for (const auto& a : state().alpha)
        alphabeth += a + " ! ";
    EXPECT_EQ(param(line, "alphabeth"), alphabeth);
    // Four tokens have 5 characters and the fifth has 3, each followed by a 3-character separator:
    // 32 + 6 = 38.
    EXPECT_EQ(param(line, "tableNum").size(), 4 * (5 + 3) + (3 + 3)) << param(line, "tableNum");
    const json& audit = line["audit"];
    EXPECT_EQ(audit["form"], "ok") << audit.dump();
    EXPECT_EQ(audit["replay"], 688);
    EXPECT_EQ(audit["matches"], true);
    // Four cookies, three misses and one bomb make the eight entries.
    EXPECT_EQ(audit["tableNumSco"].size(), 8u);
}

TEST_F(ScoreAuditBackend, ANegativeScoreIsSentAndSignedAsItShows) {
    enterRound();
    make(1, 1, 1);
    tapObject(1); // 100
    for (int i = 0; i < 3; ++i) {
        // The log marks a bomb without its amount, so the replay must round as the game does: with
        // 25 halved to 13, it would end at -12 instead of -13.
        make(1, kBomb, kBomb);
        tapObject(1); // 50, 25, 12 (half of 25 to the even 12)
    }
    tapBackground(); // -13
    EXPECT_EQ(lib().score.scoreText(ScoreCounter::kGameKey)->text(), "-13");
    lib().clock.endGameTimeHour();
    ASSERT_TRUE(runUntilOverlay(scene_id::secondChance, 4000));
    const engine::HttpResponse r = sendAction("SEND_SCORE", "/score/send");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.response, "300") << "the digest signs the score as it is sent";
    EXPECT_NE(r.response, "100") << "the value reads as a number";
    const json line = lastScoreLog();
    EXPECT_EQ(param(line, "value"), "-13");
    EXPECT_EQ(line["audit"]["form"], "ok");
    EXPECT_EQ(line["audit"]["replay"], -13);
    EXPECT_EQ(line["audit"]["matches"], true);
}

TEST_F(ScoreAuditBackend, AfterTheRoundIsGoneTheListsAreSentEmpty) {
    enterRound();
    tapObject(1);
    scenes().unloadScene(scene_id::munchoraRound);
    settle();
    // Set after the unload, so a score goes out with no round behind it.
    state().userData.score = 40; // another game's score
    const engine::HttpResponse r = sendAction("SEND_SCORE", "/score/send");
    ASSERT_EQ(r.status, 200) << r.response;
    const json line = lastScoreLog();
    for (const char* key : {"alphabeth", "ceros", "tableNum", "tableNumSco"})
        EXPECT_EQ(param(line, key), "") << key;
    EXPECT_EQ(line["audit"]["form"], "empty");
}

} // namespace
} // namespace plinkora::munchora
