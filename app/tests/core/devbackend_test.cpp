// Round trips to a real local backend started as a child process: every action signed by
// the app's signer and verified by the backend, tampered requests refused, and the
// one-shot answer modes of its control address.
#include "app/core/action_params.hpp"
#include "app/core/api_client.hpp"
#include "app/core/campaign_store.hpp"
#include "app/core/file_store.hpp"
#include "app/core/request_signer.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "app/tests/support/devbackend_process.hpp"
#include "engine/crypto.hpp"
#include "engine/http.hpp"
#include "engine/scope.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Needs PLK_SOURCE_DIR to be a string literal so the two parts join at compile time. The backend
// and the tests load this same file, which is how both sides come to hold the same keys.
const char* kSettings = PLK_SOURCE_DIR "/assets/settings.json";

// One backend process serves a whole suite, while each test gets its own HTTP client, scope and
// files. State that builds up in the backend is cleared by the reset request in SetUp, so tests
// don't depend on the order they run in.
class DevbackendTest : public ::testing::Test {
  protected:
    // base_ is filled only after the process is known to have started, because SetUp reads an
    // empty base_ as no backend.
    static void SetUpTestSuite() {
        backend_ = std::make_unique<testing::DevbackendProcess>(
            testing::DevbackendArgs{.settings = kSettings, .stallMs = 300});
        ASSERT_TRUE(backend_->started()) << backend_->error();
        base_ = backend_->base();
    }
    // Destroys the process object at the end of the suite instead of at program exit, and leaves
    // the shared pointer free for the next suite to fill.
    static void TearDownTestSuite() { backend_.reset(); }

    // A fatal failure here keeps gtest from running the test body. The reset must come before
    // anything a test sends, since several tests compare the log's exact length and the
    // leaderboard places they reach.
    void SetUp() override {
        if (base_.empty()) GTEST_FAIL() << "no backend";
        loaded_ = loadSettingsFile(kSettings);
        ASSERT_TRUE(loaded_) << loaded_.error;
        const KeyTable& k = loaded_.settings->KEY;
        // Filled by position from four strings, so two swapped entries would still compile and
        // show up only as refused signatures.
        signing_ = {k.OAUTH_CONSUMER_KEY, k.OAUTH_CONSUMER_SECRET, k.OAUTH_TOKEN, k.OAUTH_TOKEN_SECRET};
        ASSERT_EQ(send(plain("POST", "/__control/reset")).status, 200);
        // Both folders lie under root_, which TearDown deletes, so a token or user document saved
        // by one test is not there for the next.
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
    }
    void TearDown() override { fs::remove_all(root_); }

    // Turns the asynchronous client into a blocking call: the callback stores the reply in a
    // local, and polling here is what lets it run. The 5 s request limit must stay below the 10 s
    // wait, otherwise a late callback could write to a local that is gone.
    engine::HttpResponse send(engine::HttpRequest req) {
        req.limits.totalTimeoutMs = 5000;
        std::optional<engine::HttpResponse> got;
        http_.request(std::move(req), scope_, [&](const engine::HttpResponse& r) { got = r; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!got && std::chrono::steady_clock::now() < deadline) {
            http_.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got.value_or(engine::transportFailure("test deadline"));
    }
    // Builds an unsigned request, for the control address and for the paths that need no
    // signature. The path must start with a slash because it is appended directly to base_.
    engine::HttpRequest plain(std::string method, const std::string& path, std::string body = {}) {
        engine::HttpRequest r;
        r.method = std::move(method);
        r.url = base_ + path;
        r.body = std::move(body);
        return r;
    }
    // Signs with whatever signing_ holds at the moment of the call, which the wrong-secret case
    // relies on. A clockOffset in seconds shifts both the timestamp and the time given to the
    // nonce, imitating a client whose clock is off.
    engine::HttpRequest signedFor(const std::string& path, const ParamList& params, std::int64_t clockOffset = 0) {
        // Static, so one maker serves all tests in the process and two requests signed within the
        // same second still draw from one sequence.
        static NonceMaker nonces("kqzwyt");
        const auto now = static_cast<std::int64_t>(std::time(nullptr)) + clockOffset;
        return makeRequest(base_ + path, params, signing_, "POST", nonces.next(now), getTimestamp(now));
    }
    // The assertion leaves only this helper, not the calling test, so a refused mode is reported
    // and the caller goes on.
    void nextMode(const std::string& action, const std::string& mode) {
        const json body = {{"action", action}, {"mode", mode}};
        ASSERT_EQ(send(plain("POST", "/__control/next", body.dump())).status, 200) << action << " " << mode;
    }
    // Splits the log into one JSON value per line. Control requests, this one included, are not in
    // the log, so its length can be compared with the number of requests a test sent.
    std::vector<json> logLines() {
        std::vector<json> out;
        const engine::HttpResponse r = send(plain("GET", "/__control/log"));
        std::size_t start = 0;
        while (start < r.response.size()) {
            const std::size_t end = r.response.find('\n', start);
            out.push_back(json::parse(r.response.substr(start, end - start)));
            // Handles a last line with or without a line feed. For "{}\n{}" the first pass moves
            // start to 3, the second finds no line feed and sets start to the size, 5, which ends
            // the loop. A blank line in between would make json::parse throw.
            start = end == std::string::npos ? r.response.size() : end + 1;
        }
        return out;
    }

    // Shared by the suites derived from this fixture as well: DevbackendShapedTest puts its own
    // process and address into these same two variables.
    static inline std::unique_ptr<testing::DevbackendProcess> backend_;
    static inline std::string base_;

    SettingsResult loaded_;
    SigningSettings signing_;
    // gtest constructs a new fixture object for each test, so the client and its transport start
    // fresh here; only the two statics above carry over.
    engine::Http http_{engine::makeCurlTransport()};
    engine::Scope scope_;
    engine::testing::TempFolder root_{"plk-devbackend"};
    FileStore files_;
};

// Runs the actions in table order against one backend state, then reads the log to confirm that
// each arrived under its own name and with a valid signature.
TEST_F(DevbackendTest, EveryActionRoundTripsWithItsSignatureVerified) {
    files_.saveData(R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
                    R"("id":"10150000000000001"})",
                    doc::userdata);
    // An accent, a blank and a line feed go through both encodings and the backend's check.
    files_.saveData(R"({"birth":"05/14/1990","gender":"female","country":"México","stateText":"Nuevo\nLeón",)"
                    R"("last_name":"López"})",
                    doc::userdata_2);
    // OAuth 1 percent-encoding must escape the blank but leave ~ and - as they are, so a signer
    // and a verifier that disagree on either would compute different signatures.
    files_.saveData("EAAfb token~x-y", doc::sessionToken);
    SharedState state;
    state.campaignID = "101";
    state.limit = 100;
    state.offset = 0;
    state.actualGame = "munchora";
    state.isIAP = true;
    state.code = "GALLETA5";
    state.isBrand = true;
    state.positionTable = 1;
    // The SEND_SHARE step expects SharesLimit 0 and SharesTimer 600, which is one share less than
    // the limit set here and the same timer.
    CampaignRecord record;
    record.sharesLimit = 1;
    record.sharesLimitDay = 5;
    record.sharesTimer = 600;
    record.sharesLimitCampaign = 30;
    state.json.campaign.push_back(record);
    state.userData.email = "beto.ramos@example.com";
    // The field holds the MD5 hex digest rather than the typed password, and the API client test
    // fills it the same way before SIGN.
    state.userData.password = engine::crypto::md5Hex("secreto123");
    state.userData.score = 250;
    state.alpha = {"a", "b"};

    // The check receives the raw reply text because not every action answers with an object:
    // REGISTER, TAKE_LIFE and PLUS_LIFE answer with a bare number.
    struct Step {
        const char* action;
        const char* path;
        std::function<bool(const std::string&)> replyOk;
    };
    // Bad text gives a discarded value instead of an exception, and contains is then false. value
    // still throws on anything that is not an object.
    const auto object = [](const std::string& t) { return json::parse(t, nullptr, false); };
    // The order matters. The score must be sent before the leaderboard is read, and PLUS_LIFE
    // builds on TAKE_LIFE: 2 lives are left after the take, and the 3 given to ActionSources bring
    // them to 5.
    const Step steps[] = {
        {"LOGIN", "/user/login", [&](const std::string& t) { return object(t).contains("lives"); }},
        {"LOGIN", "/user/login", [&](const std::string& t) { return object(t).contains("lives"); }},
        {"SIGN", "/user/sign", [&](const std::string& t) { return object(t).value("is_verify_email", false); }},
        {"REGISTER", "/user/register", [](const std::string& t) { return t == "200"; }},
        {"ADD_LEADERBOARD", "/score/addtoleaderboard", [](const std::string&) { return true; }},
        {"GET_USER", "/user/get", [&](const std::string& t) { return object(t).value("id", 0) > 0; }},
        {"SEND_SCORE", "/score/send", [&](const std::string& t) { return object(t).value("pos", 0) == 4; }},
        {"GET_LEADERBOARD", "/leaderboard/get",
         [&](const std::string& t) {
             // The size is tested before rows[3] is touched. Place 4 from SEND_SCORE is index 3
             // here, with the score of 250 set in the state above.
             const json rows = object(t);
             return rows.is_array() && rows.size() == 4 && rows[3]["name"] == "Ana López" && rows[3]["score"] == 250;
         }},
        {"SEND_SHARE", "/user/shared",
         [&](const std::string& t) {
             // The default of -1 makes a missing key fail, where a default of 0 would pass as the
             // expected value.
             return object(t).value("SharesLimit", -1) == 0 && object(t)["SharesTimer"] == 600;
         }},
        {"TAKE_LIFE", "/user/take", [](const std::string& t) { return t == "2"; }},
        {"PLUS_LIFE", "/user/plus", [](const std::string& t) { return t == "5"; }},
        {"CODE_EXCHANGE", "/code/exchange",
         [&](const std::string& t) { return object(t).value("result", 0) == 100 && object(t)["param"] == 5; }},
    };
    for (const Step& s : steps) {
        // Parameters are gathered anew on each pass, so the second LOGIN picks up the documents
        // that the first one saved.
        const ActionSources sources{state, files_, *loaded_.settings, "dev-42", "Android", 3};
        const auto params = insertKeysAndVals(s.action, sources);
        ASSERT_TRUE(params);
        const engine::HttpResponse r = send(signedFor(s.path, *params));
        ASSERT_FALSE(r.isError) << s.action << ": " << r.errorText;
        EXPECT_EQ(r.status, 200) << s.action << ": " << r.response;
        EXPECT_TRUE(s.replyOk(r.response)) << s.action << ": " << r.response;
        // Comparing through string_view compares the text; two const char pointers would be
        // compared by address. The saved reply is what switches the next LOGIN to its token form.
        if (std::string_view(s.action) == "LOGIN") {
            files_.saveData(r.response, doc::token);
            files_.saveData(r.response, doc::user);
        }
    }
    const auto log = logLines();
    // Must stop the test on a mismatch, because the loop below uses the log's index to read steps.
    ASSERT_EQ(log.size(), std::size(steps) + 0);
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i]["action"], steps[i].action);
        EXPECT_EQ(log[i]["signature"], "ok") << log[i].dump();
    }
    // The first log-in was the form without a token, the second the one with it.
    EXPECT_EQ(log[0]["params"][0][0], "auth_query");
    // Logged parameters are pairs in the order sent, so the indexes read as second request, first
    // pair, name.
    EXPECT_EQ(log[1]["params"][0][0], "token");
}

// Each case builds its request only when the loop reaches it, starting from a correctly signed one
// and spoiling a single thing.
TEST_F(DevbackendTest, TamperedOrMisaddressedRequestsAreRefusedWith401PlainText) {
    const ParamList params{{"email", "ana.lopez@example.com"}, {"campaign_id", "101"}};
    struct Case {
        const char* what;
        std::function<engine::HttpRequest()> make;
    };
    const Case cases[] = {
        {"body changed after signing",
         [&] {
             engine::HttpRequest r = signedFor("/user/get", params);
             // The replacement has the same length, so only the value differs and the body stays
             // well formed. If the campaign id were not in the body as plain 101, replace would
             // throw std::out_of_range.
             r.body.replace(r.body.find("101"), 3, "102");
             return r;
         }},
        {"signed for another path",
         [&] {
             engine::HttpRequest r = signedFor("/user/login", params);
             // The request URL is part of the text an OAuth 1 signature covers, so a signature
             // made for one path can't hold for another.
             r.url = base_ + "/user/get";
             return r;
         }},
        {"wrong consumer secret",
         [&] {
             // signing_ belongs to the fixture and the next case signs with it too, so the changed
             // secret has to be put back.
             const SigningSettings saved = signing_;
             signing_.consumerSecret += "x";
             engine::HttpRequest r = signedFor("/user/get", params);
             signing_ = saved;
             return r;
         }},
        {"no Authorization header",
         [&] {
             engine::HttpRequest r = signedFor("/user/get", params);
             // Relies on makeRequest adding the Authorization header last; a header added after it
             // would be the one removed instead.
             r.headers.pop_back();
             return r;
         }},
    };
    for (const auto& c : cases) {
        const engine::HttpResponse r = send(c.make());
        ASSERT_FALSE(r.isError) << c.what;
        EXPECT_EQ(r.status, 401) << c.what;
        EXPECT_EQ(r.response.find("html"), std::string::npos) << c.what;
        EXPECT_FALSE(r.response.empty()) << c.what;
    }
    for (const auto& line : logLines())
        EXPECT_EQ(line["signature"], "bad");
}

// A request signed by a clock minutes away from the backend's is refused, as OAuth servers
// refuse one outside their five-minute window.
TEST_F(DevbackendTest, TimestampsMoreThanFiveMinutesFromTheBackendClockAreRefused) {
    const ParamList params{{"email", "ana.lopez@example.com"}, {"campaign_id", "101"}};
    // Offsets sit a minute to either side of the 300 s limit: 240 is inside and 360 outside. That
    // margin absorbs the time between signing and checking.
    const struct {
        std::int64_t offset;
        long status;
    } cases[] = {{-360, 401}, {-240, 200}, {0, 200}, {240, 200}, {360, 401}};
    for (const auto& c : cases) {
        const engine::HttpResponse r = send(signedFor("/user/get", params, c.offset));
        EXPECT_EQ(r.status, c.status) << c.offset << " s: " << r.response;
    }
    const auto log = logLines();
    // Refused requests are logged as well, so all five are here, and the first and last lines are
    // the -360 and 360 cases.
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_EQ(log.front()["reason"], "timestamp out of range");
    EXPECT_EQ(log.back()["reason"], "timestamp out of range");
}

TEST_F(DevbackendTest, ControlModesAnswerTheNextRequestOfTheirActionOnce) {
    files_.saveData(R"({"first_name":"Ana","email":"ana.lopez@example.com","id":"1"})", doc::userdata);
    SharedState state;
    const ActionSources sources{state, files_, *loaded_.settings, "dev-42", "Android", 0};
    // The optional is dereferenced unchecked, so the user document saved above must be enough to
    // build a LOGIN.
    const ParamList login = *insertKeysAndVals("LOGIN", sources);
    struct Case {
        std::string action, mode;
        bool transportFailure;
        std::string reply; // expected text, or a part of it for an error page
    };
    // The quotes in the Invalid_Token entry are part of the body, which is a JSON string. A
    // "reply" mode sends back the text after the blank, and "probe" stands for the unsigned GET
    // /probe rather than a signed action.
    const Case cases[] = {
        {"LOGIN", "html", false, "html"}, {"LOGIN", "invalid-token", false, "\"Invalid_Token\""},
        {"LOGIN", "ban", false, "500"},   {"LOGIN", "reply {\"odd\":1}", false, "{\"odd\":1}"},
        {"LOGIN", "drop", true, ""},      {"LOGIN", "stall", true, ""},
        {"probe", "drop", true, ""},      {"probe", "html", false, "html"},
    };
    for (const auto& c : cases) {
        nextMode(c.action, c.mode);
        const bool probe = c.action == "probe";
        // A function rather than a stored request, so the follow-up is signed with a nonce and
        // timestamp of its own instead of repeating the first.
        const auto request = [&] { return probe ? plain("GET", "/probe") : signedFor("/user/login", login); };
        const engine::HttpResponse r = send(request());
        EXPECT_EQ(r.isError, c.transportFailure) << c.action << " " << c.mode << ": " << r.errorText;
        // A dropped or stalled request yields no reply body, so there is only the error flag to
        // check.
        if (!c.transportFailure) {
            if (c.mode == "html")
                EXPECT_NE(r.response.find("html"), std::string::npos);
            else
                EXPECT_EQ(r.response, c.reply) << c.mode;
        }
        // One shot: the next request is answered normally.
        const engine::HttpResponse after = send(request());
        ASSERT_FALSE(after.isError) << c.mode;
        EXPECT_EQ(after.status, 200);
        EXPECT_TRUE(probe ? after.response == "ok" : json::parse(after.response, nullptr, false).contains("lives"))
            << after.response;
    }
    // An account reply carries the session token and is hidden; a bare code is logged as sent.
    int accounts = 0, bans = 0;
    for (const auto& line : logLines()) {
        if (line.value("action", "") != "LOGIN") continue;
        if (line["mode"] == "ok") {
            EXPECT_EQ(line["reply"], "<redacted>") << line.dump();
            ++accounts;
        } else if (line["mode"] == "ban") {
            EXPECT_EQ(line["reply"], "500") << line.dump();
            ++bans;
        }
    }
    // Without these counts the loop above would also pass if no line matched either branch.
    EXPECT_GT(accounts, 0);
    EXPECT_EQ(bans, 1);
    // An unknown mode and an unknown action are both refused, which is why nextMode can take a 200
    // to mean the mode was accepted.
    EXPECT_EQ(send(plain("POST", "/__control/next", R"({"action":"LOGIN","mode":"melt"})")).status, 400);
    EXPECT_EQ(send(plain("POST", "/__control/next", R"({"action":"NOPE","mode":"ok"})")).status, 400);
}

TEST_F(DevbackendTest, ServesTheCampaignDocumentWithItsOwnAddressAndSafePictureNames) {
    const engine::HttpResponse doc = send(plain("GET", "/backend/json?email=ana.lopez@example.com"));
    ASSERT_EQ(doc.status, 200);
    // The stored document carries a placeholder where the server's address belongs; the picture
    // links must come out with the address this process runs at.
    EXPECT_EQ(doc.response.find("{{BASE}}"), std::string::npos);
    EXPECT_NE(doc.response.find(base_ + "/images/"), std::string::npos);
    EXPECT_EQ(send(plain("GET", "/images/app_cover.png")).status, 200);
    // The slashes are percent-encoded because curl resolves plain ../ segments itself before
    // sending. Decoded, the name is ../../accounts.json, and it must give a 404 rather than a file
    // from outside the picture folder.
    EXPECT_EQ(send(plain("GET", "/images/..%2F..%2Faccounts.json")).status, 404);
    const auto log = logLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["query"]["email"], "ana.lopez@example.com");
}

// A long list for measuring the campaign list: the fixture's campaigns, then copies of them
// with ids and names of their own, their statuses known to the score check.
// A backend with its fixtures shaped by options: leaderboards filled to 1,100 players, and
// campaign 101 cut to one prize.
class DevbackendShapedTest : public DevbackendTest {
  protected:
    // Hides the base version, and gtest calls this one for the suite. Teardown and the per-test
    // SetUp are inherited, so the reset request is sent here too and must leave the shaped
    // leaderboards in place.
    static void SetUpTestSuite() {
        backend_ = std::make_unique<testing::DevbackendProcess>(
            testing::DevbackendArgs{.settings = kSettings, .players = 1100, .prizes = {"101=1"}});
        ASSERT_TRUE(backend_->started()) << backend_->error();
        base_ = backend_->base();
    }
    // Fetches up to 100 rows from a zero-based offset. The bare text null becomes a null value,
    // while unreadable text becomes a discarded one, so the caller can tell the end of the list
    // from a bad reply.
    json page(const std::string& campaign, int offset) {
        const ParamList params = {{"campaign_id", campaign}, {"limit", "100"}, {"offset", std::to_string(offset)}};
        const engine::HttpResponse r = send(signedFor("/leaderboard/get", params));
        return r.response == "null" ? json() : json::parse(r.response, nullptr, false);
    }
};

TEST_F(DevbackendShapedTest, LeaderboardsOfAnySizeAndACampaignWithOnePrize) {
    // Every campaign's leaderboard, a built-in game's too, holds 1,100 players in order.
    for (const std::string campaign : {"101", "0"}) {
        SCOPED_TRACE(campaign);
        // Starts above the scores and is carried from page to page, so the descending order is
        // checked across page borders too. Equal scores are allowed.
        double last = 1e18;
        // Eleven pages of 100 make the 1,100 players. Places count from 1, so the page at offset
        // 100 starts with place 101.
        for (int offset = 0; offset <= 1000; offset += 100) {
            const json rows = page(campaign, offset);
            ASSERT_TRUE(rows.is_array());
            ASSERT_EQ(rows.size(), 100u);
            EXPECT_EQ(rows[0]["pos"], offset + 1);
            for (const json& row : rows) {
                EXPECT_LE(row["score"].get<double>(), last);
                last = row["score"].get<double>();
                EXPECT_FALSE(row["name"].get<std::string>().empty());
            }
        }
        // An offset just past the last player is answered with null, not with an empty array.
        EXPECT_TRUE(page(campaign, 1100).is_null());
    }
    const engine::HttpResponse doc = send(plain("GET", "/backend/json?email=ana.lopez@example.com"));
    const auto store = parseCampaignDocument(doc.response);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->campaign[0].total_prizes, 1);
    EXPECT_EQ(store->campaign[1].total_prizes, 3); // the others as they are
}

TEST(DevbackendCampaigns, ServesAsManyCampaignsAsAsked) {
    // Outside the fixture because it needs a process with options of its own, and the campaign
    // document is read without a signature.
    const testing::DevbackendProcess backend(testing::DevbackendArgs{.campaigns = 50});
    ASSERT_GT(backend.port(), 0) << backend.error();
    engine::Http http(engine::makeCurlTransport());
    engine::Scope scope;
    std::optional<engine::HttpResponse> reply;
    engine::HttpRequest get;
    get.url = backend.base() + "/backend/json?email=ana.lopez@example.com";
    http.request(get, scope, [&](const engine::HttpResponse& r) { reply = r; });
    // At most 500 rounds of 10 ms, about 5 s; the assertion below tests that a reply exists before
    // reading its status.
    for (int i = 0; i < 500 && !reply; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reply && reply->status == 200);
    const auto store = parseCampaignDocument(reply->response);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->total_campaigns, 50);
    std::set<std::string> ids;
    // The set drops repeats, so 50 entries at the end mean 50 different ids. Records without an id
    // would all fall together as the empty string.
    for (const CampaignRecord& r : store->campaign)
        ids.insert(r.id.value_or(""));
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_EQ(store->campaign[0].id, "101");
    // As a zero-based index this is also the first generated entry: own = 8 gives id "1009" and
    // the name "Galletas Doradas 9", with the status of the first campaign.
    const std::size_t own = 8; // the fixture's own campaigns come first
    EXPECT_EQ(store->campaign[own].id, std::to_string(1000 + own + 1));
    EXPECT_EQ(store->campaign[own].name, "Galletas Doradas " + std::to_string(own + 1));
    EXPECT_EQ(store->campaign[own].status, store->campaign[0].status);
    EXPECT_EQ(reply->response.find("{{BASE}}"), std::string::npos);
}

TEST_F(DevbackendTest, AcceptsAndLogsAnalyticsPushAndGraph) {
    const std::string data = engine::crypto::base64Encode(R"({"event":"Open Application Simulator"})");
    // Base64 can contain +, / and =, and a form body reads + as a blank, so the data is
    // form-encoded on top of the base64.
    EXPECT_EQ(send(plain("POST", "/mixpanel/track/", "data=" + engine::crypto::formEncode(data))).response, "1");
    engine::HttpRequest push = plain("POST", "/push/json/1.3/registerDevice", R"({"request":{"hwid":"dev-42"}})");
    push.headers = {{"Content-Type", "application/json"}};
    EXPECT_EQ(send(push).status, 200);
    const engine::HttpResponse me = send(plain("GET", "/graph/me?fields=id,email"));
    EXPECT_EQ(json::parse(me.response, nullptr, false).value("email", ""), "ana.lopez@example.com");
    EXPECT_EQ(send(plain("GET", "/graph/10150000000000001/picture?width=200&height=200")).status, 200);
    const auto log = logLines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0]["data"]["event"], "Open Application Simulator");
    EXPECT_EQ(log[1]["json"]["request"]["hwid"], "dev-42");
}

// A campaign's pictures start one transfer each, and curl keeps every connection alive
// afterwards. The backend's keep-alive is 5 s, so a connection that had to wait for a
// worker, or whose handshake was dropped from a short listen queue, ends seconds late.
TEST_F(DevbackendTest, ABurstOfKeptAliveConnectionsIsServedWithoutWaitingOnAnother) {
    constexpr int kTransfers = 80;
    int ended = 0, ok = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTransfers; ++i) {
        engine::HttpRequest r = plain("GET", "/images/app_cover.png?n=" + std::to_string(i));
        // Longer than the bound asserted below, so a slow answer is measured instead of cut off,
        // and shorter than the 25 s loop, so callbacks finish while the counters they refer to
        // still exist.
        r.limits.totalTimeoutMs = 20000;
        http_.request(std::move(r), scope_, [&](const engine::HttpResponse& got) {
            // Failures count as ended too, so the loop stops when every transfer is over, whether
            // or not it succeeded.
            ++ended;
            ok += got.status == 200 ? 1 : 0;
        });
    }
    while (ended < kTransfers && std::chrono::steady_clock::now() - start < std::chrono::seconds(25)) {
        http_.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(ok, kTransfers);
    // Set below the 5 s keep-alive: a transfer that had to wait for another connection to expire
    // would push the total past it.
    EXPECT_LT(took.count(), 4000) << "the burst waited on the backend for " << took.count() << " ms";
}

TEST_F(DevbackendTest, TheApiClientReachesEveryOutcomeAgainstTheRealBackend) {
    files_.saveData(R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
                    R"("id":"10150000000000001"})",
                    doc::userdata);
    files_.saveData(R"({"birth":"05/14/1990","gender":"female","country":"México","stateText":"Jalisco"})",
                    doc::userdata_2);
    SharedState state;
    state.isBrand = false;
    state.actualGame = "munchora";
    state.code = "GALLETA5";
    state.limit = 100;
    // A copy, so pointing the API address at the local backend keeps the real keys and leaves the
    // loaded settings unchanged.
    Settings settings = *loaded_.settings;
    settings.KEY.API = base_;
    ApiClient client({state, files_, settings, http_, "dev-42", "Android", {}, {}, {}});
    // Waits until the client has nothing pending rather than for one reply, so a request started
    // from within a callback is finished as well. http_ is the same object the ApiClient was
    // given, which is why polling it here drives the client.
    const auto run = [&](std::string_view action) {
        if (action == api::GET_CAMPAIGN)
            client.requestGET(action);
        else
            client.requestPOST(action);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (http_.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            http_.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    run(api::LOGIN);
    EXPECT_TRUE(client.isLogin);
    run(api::GET_CAMPAIGN);
    EXPECT_EQ(client.isCampaignActive, true);
    EXPECT_EQ(client.ACTION, "");
    state.campaignID = "101";
    run(api::ADD_LEADERBOARD);
    run(api::GET_USER);
    EXPECT_TRUE(client.isGetUser);
    EXPECT_EQ(state.userData.pos, 4);
    // The player was in place 4 before this; a score of 5000 is expected to lift them to place 1.
    state.userData.score = 5000;
    run(api::SEND_SCORE);
    EXPECT_TRUE(client.isScoreSend);
    EXPECT_EQ(state.userData.pos, 1);
    run(api::GET_LEADERBOARD);
    EXPECT_EQ(client.isDoneT, true);
    EXPECT_EQ(state.users.at(1).name, "Ana López");
    run(api::SEND_SHARE);
    EXPECT_TRUE(state.shareResponse);
    EXPECT_EQ(state.shareForGame, 99997);
    run(api::TAKE_LIFE);
    EXPECT_TRUE(client.isTakeLife);
    EXPECT_EQ(state.lives, 2);
    // The number of lives to add is set on the client, while the total is read from the state: 2 +
    // 3 = 5.
    client.lifes = 3;
    run(api::PLUS_LIFE);
    EXPECT_TRUE(client.isPlus);
    EXPECT_EQ(state.lives, 5);
    run(api::CODE_EXCHANGE);
    EXPECT_EQ(state.result, 100);
    EXPECT_EQ(state.var, 5.0);
    run(api::REGISTER);
    EXPECT_EQ(client.isRegister, false);
    // SIGN logs in with an email and password, so the state is switched to a different account
    // than the one used so far.
    state.userData.email = "beto.ramos@example.com";
    state.userData.password = engine::crypto::md5Hex("secreto123");
    run(api::SIGN);
    EXPECT_EQ(client.isSign, true);
    const auto log = logLines();
    // Twelve calls to run must leave exactly twelve lines, so no action was repeated or skipped.
    // The campaign document is the one request sent without a signature.
    ASSERT_EQ(log.size(), 12u);
    for (const auto& line : log)
        EXPECT_EQ(line["signature"], line["path"] == "/backend/json" ? "unsigned" : "ok") << line.dump();
}

} // namespace
} // namespace plinkora
