// The app's automation commands played by the script runner: over the scripted transport
// (what each line sends, reads and reports, secrets never shown) and against a real local
// backend child process (its next replies really change).
#include "app/core/app_commands.hpp"

#include "app/core/api_client.hpp"
#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "app/tests/support/devbackend_process.hpp"
#include "engine/engine.hpp"
#include "engine/http.hpp"
#include "engine/log.hpp"
#include "engine/scenes.hpp"
#include "engine/scope.hpp"
#include "engine/script_runner.hpp"
#include "engine/scripted_transport.hpp"
#include "engine/tcp_probe.hpp"

#include "engine_test/log_capture.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using engine::ScriptedReply;
using nlohmann::json;

// Adjacent string literals are joined at compile time, so PLK_SOURCE_DIR must expand to a quoted
// literal. The scripted rigs and the backend child process are both given this one path, so the
// two sides work from the same settings.
const char* kSettingsFile = PLK_SOURCE_DIR "/assets/settings.json";

// EXPECT is used because gtest's ASSERT macros can only return from void functions. On a failed
// load the test is marked failed and default Settings come back, so the empty result is never
// dereferenced.
Settings loadedSettings() {
    SettingsResult r = loadSettingsFile(kSettingsFile);
    EXPECT_TRUE(r) << r.error;
    return r ? *r.settings : Settings{};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EmptyScene final : public engine::Scene {};

// What the app hands the commands, built from its parts: an engine with a scene, one Http
// polled by the frame loop, a connection probe, the record, the documents and the client.
struct Rig {
    // Members are destroyed in reverse order of declaration, so the objects that the client and
    // the commands are built from stand above api and runner. Keep that order when adding a member
    // that a command uses.
    engine::testing::TempFolder root{"plk-app-commands"};
    engine::Engine engine{engine::EngineConfig{}};
    engine::SceneManager scenes{engine};
    engine::Http http;
    engine::TcpProbe probe;
    Settings settings;
    SharedState state;
    FileStore files;
    std::unique_ptr<ApiClient> api;
    std::vector<AlertSpec> alerts;
    // Shared by the frame hook, the fetch requests and the probes a test starts, so one end() in
    // the destructor covers them together.
    engine::Scope scope;
    std::vector<std::string> out; // the runner's report lines
    std::vector<std::string> log; // the console while a script runs
    // Responses in the order they completed, failed ones included. run() does not empty this list,
    // so entries pile up across scripts until a test clears it.
    std::vector<engine::HttpResponse> fetched;
    std::unique_ptr<engine::ScriptRunner> runner;

    Rig(std::unique_ptr<engine::Transport> transport, Settings s, long controlTimeoutMs)
        : http(std::move(transport)), settings(std::move(s)) {
        // The store is assigned before the client is built, since the client's dependencies name
        // it.
        files = FileStore(engine::Folder(root / "docs", true), engine::Folder(root / "res", false));
        UiHooks ui;
        // Alerts are collected rather than shown, so a request that raises one does not need a
        // user interface.
        ui.alert = [this](AlertSpec a) { alerts.push_back(std::move(a)); };
        api = std::make_unique<ApiClient>(ApiClient::Deps{state, files, settings, http, "dev-42", "Linux", ui, {}, {}});
        // Requests and probes make progress only when these polls run, that is, while frames run.
        // A command that blocked without letting the engine advance would never see its
        // completion, which is why the waiting commands go through waitReal.
        engine.addFrameHook(
            engine::FramePhase::network,
            [this] {
                http.poll();
                probe.poll();
            },
            scope);
        // The scene gets frames of its own before the runner exists, so scripts start with the
        // scene request already behind them.
        scenes.registerScene("test/scene/empty", [] { return std::make_unique<EmptyScene>(); });
        scenes.changeScene("test/scene/empty");
        engine.runFrames(2);

        runner = std::make_unique<engine::ScriptRunner>(
            engine, scenes, engine::ScriptOptions{root, [this](const std::string& l) { out.push_back(l); }, 2000});
        // The address is read from these settings when a backend line runs, not at registration: a
        // later test changes KEY.API on a finished rig and expects the next line to use it.
        const AppCommandDeps deps{state, *api, files, http, &probe, settings, controlTimeoutMs};
        registerAppCommands(runner->commands(), deps);
        addAppDumpSections(*runner, deps);
        // Test tooling: a request of the app between two lines, waited for in real time.
        runner->commands().registerCommand(
            "fetch", "fetch [METHOD] PATH", [this](engine::Automation& au, const engine::CommandArgs& a) {
                engine::HttpRequest req;
                // With two arguments the first is the method and the last the path; with one, the
                // request keeps its default method and back() is still the path. "fetch POST
                // /__control/reset" posts to KEY.API followed by "/__control/reset".
                if (a.size() == 2) req.method = a[0];
                req.url = settings.KEY.API + a.back();
                req.limits.totalTimeoutMs = 5000;
                // Completion is seen as growth of the list, so responses left from earlier lines
                // cannot satisfy the wait.
                const std::size_t before = fetched.size();
                http.request(std::move(req), scope, [this](const engine::HttpResponse& r) { fetched.push_back(r); });
                // An error response also counts as completion. The step therefore passes for an
                // offline or dropped request, and tests must look at fetched to learn how it
                // ended.
                const bool done = waitReal(au, [&] { return fetched.size() > before; });
                return done ? engine::StepResult::pass() : engine::StepResult::fail("no completion");
            });
        runner->commands().registerCommand(
            "send", "send ACTION", [this](engine::Automation& au, const engine::CommandArgs& a) {
                api->requestPOST(a.at(0));
                // This waits until no request at all is pending, not just the one sent here, so
                // other traffic still in flight would prolong the step.
                const bool done = waitReal(au, [&] { return http.pending() == 0; });
                return done ? engine::StepResult::pass() : engine::StepResult::fail("no completion");
            });
    }
    // The runner goes first because its commands capture this Rig and the client. The scope ends
    // next, while http, probe and the result lists still exist; left to member destruction,
    // fetched would be gone before the scope its callbacks were registered with.
    ~Rig() {
        runner.reset();
        scope.end();
    }

    // Waits in real time while the script's engine keeps advancing. The predicate also returns
    // true once ten seconds have passed, so a true result from waitUntil does not prove success;
    // the final done() tells the two apart. If nothing arrives, the predicate gives true at the
    // deadline, done() gives false, and the caller reports a failed step.
    static bool waitReal(engine::Automation& au, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        return au.waitUntil(
                   [&] {
                       if (done() || std::chrono::steady_clock::now() > deadline) return true;
                       // The short sleep keeps the loop from spinning through its checks at full
                       // speed while a socket or child process needs real time.
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       return false;
                   },
                   1'000'000) &&
               done();
    }

    // Report and console lines are replaced on each call, so a test must inspect them before
    // running another script. The captured lines are copied out while the capture is still alive.
    engine::ScriptSummary run(const std::string& script) {
        out.clear();
        log.clear();
        engine::testing::LogCapture capture;
        const engine::ScriptSummary s = runner->runText(script);
        log = capture.lines;
        return s;
    }
    std::string report() const {
        std::string all;
        for (const auto& l : out)
            all += l + "\n";
        return all;
    }
};

// Each test gets a fresh rig over a scripted transport, so replies, record fields and documents
// set by one test do not reach the next.
class AppCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto t = std::make_unique<engine::ScriptedTransport>();
        // The raw pointer is taken before ownership moves into the rig's Http. It is only for
        // scripting replies and reading requests, and is valid no longer than rig_.
        transport_ = t.get();
        // The 300 is the control timeout in milliseconds, and the unanswered case further down
        // expects it in the message "did not answer in 300 ms". Change both together.
        rig_ = std::make_unique<Rig>(std::move(t), loadedSettings(), 300);
    }
    engine::ScriptedTransport* transport_ = nullptr;
    std::unique_ptr<Rig> rig_;
};

TEST_F(AppCommandsTest, LinesThatCannotRunAreRefusedBeforeAnythingRuns) {
    // The lines cover missing arguments, unknown words, surplus arguments, a mode in the wrong
    // case ("OK"), a reply without text, and document names that contain a folder part or are
    // "..". Unlike modes, action names are accepted in any case, as a later test shows.
    for (const char* line :
         {"net", "net sideways", "net offline now", "backend", "backend login", "backend jump ok", "backend login fly",
          "backend login OK", "backend login reply", "backend login ok extra", "expect state", "expect state lives",
          "expect document", "expect document a b", "expect document ../token.txt",
          "expect no-document docs/userdata.txt", "expect no-document .."}) {
        // A valid first line goes before the bad one. If lines were parsed as they were reached,
        // "net offline" would run, giving one pass and an offline Http; the expected result is no
        // pass, one failure and Http still online, so the whole script is parsed first.
        const engine::ScriptSummary s = rig_->run(std::string("net offline\n") + line);
        EXPECT_EQ(s.failed, 1) << line;
        EXPECT_EQ(s.passed, 0) << line;
        EXPECT_TRUE(contains(rig_->report(), "cannot parse")) << line << "\n" << rig_->report();
        EXPECT_FALSE(rig_->http.offline()) << line << ": a refused script ran its first line";
    }
    EXPECT_TRUE(transport_->requests().empty());
}

TEST_F(AppCommandsTest, NetOfflineFailsEveryNewRequestAndProbeUntilOnline) {
    transport_->replyWhenUrlContains("/probe", ScriptedReply::ok("ok"));
    // A listening loopback socket for the connection probe.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zero initialization leaves the port at 0, which makes bind pick a free one. getsockname then
    // reads the chosen port back, so parallel test runs do not compete for a fixed number.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing calls accept: the kernel completes loopback connections to a listening socket by
    // itself, up to the backlog, and the probe only needs the connection.
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);
    // An empty optional records a failed probe; otherwise the entry is the local address the
    // connection used.
    std::vector<std::optional<std::string>> probed;
    // The command captures this function's locals by reference, while the runner belongs to the
    // fixture and outlives them, so it may only be run inside this test.
    rig_->runner->commands().registerCommand(
        "connect", "connect", [&](engine::Automation& au, const engine::CommandArgs&) {
            const std::size_t before = probed.size();
            rig_->probe.connect("127.0.0.1", port, 2000, rig_->scope,
                                [&](const std::optional<std::string>& local) { probed.push_back(local); });
            return Rig::waitReal(au, [&] { return probed.size() > before; }) ? engine::StepResult::pass()
                                                                             : engine::StepResult::fail("no probe");
        });

    // The same two lines run once in each state, so entry 0 of both result lists is the offline
    // attempt and entry 1 the online one. The probe is checked separately because it connects by
    // itself and leaves no trace in the transport's requests.
    const engine::ScriptSummary s = rig_->run("net offline\n"
                                              "fetch /probe\n"
                                              "connect\n"
                                              "net online\n"
                                              "fetch /probe\n"
                                              "connect\n");
    ::close(fd);
    EXPECT_EQ(s.failed, 0) << rig_->report();
    ASSERT_EQ(rig_->fetched.size(), 2u);
    EXPECT_TRUE(rig_->fetched[0].isError);
    EXPECT_FALSE(rig_->fetched[1].isError);
    EXPECT_EQ(rig_->fetched[1].response, "ok");
    // Two fetches ran but one request was recorded, so the offline one was failed before it
    // reached the transport.
    EXPECT_EQ(transport_->requests().size(), 1u) << "an offline request reached the transport";
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0], std::nullopt);
    EXPECT_EQ(probed[1], std::optional<std::string>("127.0.0.1"));
}

TEST_F(AppCommandsTest, BackendSendsTheModeToTheControlAddressAndWaitsForTheConfirmation) {
    // The delayed reply gives the pending check at the end of the loop its meaning: a command that
    // returned straight after sending would still have a request open.
    transport_->replyWhenUrlContains("/__control/next", ScriptedReply::ok("ok").after(3));
    struct Case {
        const char* line;
        json body;
    };
    // Actions are matched in any case and sent in upper case, except probe, which goes out in
    // lower case. A reply text stays a JSON string even when it looks like a number or null.
    // Quoted text keeps its escaped quotes, while unquoted words are joined by one space, so "dos
    // palabras" becomes "dos palabras".
    const Case cases[] = {
        {"backend login ban", {{"action", "LOGIN"}, {"mode", "ban"}}},
        {"backend Get_User invalid-token", {{"action", "GET_USER"}, {"mode", "invalid-token"}}},
        {"backend PROBE stall", {{"action", "probe"}, {"mode", "stall"}}},
        {"backend get_campaign html", {{"action", "GET_CAMPAIGN"}, {"mode", "html"}}},
        {"backend take_life drop", {{"action", "TAKE_LIFE"}, {"mode", "drop"}}},
        {"backend plus_life ok", {{"action", "PLUS_LIFE"}, {"mode", "ok"}}},
        {"backend send_score reply 700", {{"action", "SEND_SCORE"}, {"mode", "reply"}, {"text", "700"}}},
        {"backend sign reply null", {{"action", "SIGN"}, {"mode", "reply"}, {"text", "null"}}},
        {R"(backend code_exchange reply "{\"result\":100}")",
         {{"action", "CODE_EXCHANGE"}, {"mode", "reply"}, {"text", R"({"result":100})"}}},
        {"backend register reply dos  palabras", {{"action", "REGISTER"}, {"mode", "reply"}, {"text", "dos palabras"}}},
    };
    for (const Case& c : cases) {
        // Clearing per case lets the count of one below also prove that a line sends its mode only
        // once.
        transport_->clearRequests();
        const engine::ScriptSummary s = rig_->run(c.line);
        EXPECT_EQ(s.failed, 0) << c.line << "\n" << rig_->report();
        ASSERT_EQ(transport_->requests().size(), 1u) << c.line;
        const engine::RecordedRequest& r = transport_->last();
        EXPECT_EQ(r.method, "POST") << c.line;
        EXPECT_EQ(r.url, rig_->settings.KEY.API + "/__control/next") << c.line;
        EXPECT_EQ(r.header("Content-Type"), std::optional<std::string>("application/json")) << c.line;
        // Comparing parsed JSON ignores key order and spacing, but an extra or missing member,
        // such as "text" on a mode other than reply, still fails.
        EXPECT_EQ(json::parse(r.body), c.body) << c.line;
        EXPECT_EQ(rig_->http.pending(), 0u) << c.line << ": the line ended before the confirmation";
    }
}

TEST_F(AppCommandsTest, BackendGoesOutWhileTheAppIsOfflineAndLeavesItOffline) {
    transport_->replyWhenUrlContains("/__control/next", ScriptedReply::ok("ok"));
    transport_->replyWhenUrlContains("/probe", ScriptedReply::ok("ok"));
    const engine::ScriptSummary s = rig_->run("net offline\nbackend login ban\nfetch /probe\n");
    EXPECT_EQ(s.failed, 0) << rig_->report();
    // The script makes two requests while offline, but only the control one is recorded. Checking
    // the flag and the failed fetch afterwards shows that the command did not simply switch the
    // app online to get through.
    ASSERT_EQ(transport_->requests().size(), 1u);
    EXPECT_TRUE(contains(transport_->last().url, "/__control/next"));
    EXPECT_TRUE(rig_->http.offline());
    ASSERT_EQ(rig_->fetched.size(), 1u);
    EXPECT_TRUE(rig_->fetched[0].isError);
}

TEST_F(AppCommandsTest, BackendFailsWhenTheModeIsNotConfirmed) {
    struct Case {
        std::optional<ScriptedReply> reply; // none: the request is never answered
        const char* reason;
    };
    // A 200 status alone is not a confirmation: the HTML page is refused although its status is
    // fine, as happens when the address belongs to some other server. An unreachable address and a
    // silent one get their own wording.
    const Case cases[] = {
        {ScriptedReply::ok("unknown action or mode", 400), "refused: status 400: unknown action or mode"},
        {ScriptedReply::ok("not found", 404), "refused: status 404"},
        {ScriptedReply::ok("<html>welcome</html>"), "refused: status 200"},
        {ScriptedReply::failure("connection refused"), "could not be reached: connection refused"},
        {std::nullopt, "did not answer in 300 ms"},
    };
    for (const Case& c : cases) {
        // With nothing queued the request stays open, and the command's own timeout has to end the
        // line.
        if (c.reply) transport_->queueReply(*c.reply);
        const engine::ScriptSummary s = rig_->run("backend login ban");
        EXPECT_EQ(s.failed, 1) << c.reason;
        EXPECT_TRUE(contains(rig_->report(), c.reason)) << rig_->report();
        EXPECT_TRUE(contains(rig_->report(), rig_->settings.KEY.API)) << rig_->report();
    }
}

TEST_F(AppCommandsTest, ExpectStateReadsRecordFieldsAndClientFlagsAsText) {
    SharedState& st = rig_->state;
    st.userData.email = "ana.lopez@example.com";
    st.userData.name = "New User";
    st.userData.score = 1250;
    st.campaignID = "101";
    st.lives = 3;
    st.isBrand = false;
    st.preAlpha = {"a", "b"};
    ApiClient& api = *rig_->api;
    api.isLogin = true;
    api.ACTION = "LOGIN";
    api.lifes = 2;
    api.isRegister = false;
    // The text is emptied on purpose, to tell an empty value from an absent one in the last two
    // cases.
    api.URL.clear(); // an empty text is a value, not absent

    struct Case {
        const char* line;
        const char* failure; // nullptr: passes
    };
    // Values are compared as whole text, so "New" does not match "New User", and the quoted and
    // unquoted forms of the full name are equal. List positions count from 1: with two entries,
    // preAlpha.2 is "b" and preAlpha.3 is absent. A flag set to false is a value, while isSign,
    // left unset here, is absent.
    const Case cases[] = {
        {"expect state userData.email ana.lopez@example.com", nullptr},
        {"expect state userData.name New User", nullptr},
        {R"(expect state userData.name "New User")", nullptr},
        {"expect state userData.name New", "userData.name is \"New User\""},
        {"expect state campaignID 101", nullptr},
        {"expect state lives 3", nullptr},
        {"expect state lives 4", "lives is \"3\""},
        {"expect state userData.score 1250", nullptr},
        {"expect state isBrand false", nullptr},
        {"expect state preAlpha.2 b", nullptr},
        {"expect state preAlpha.3 absent", nullptr},
        {"expect state indexGame absent", nullptr},
        {"expect state indexGame 1", "indexGame is absent"},
        // A mistyped name is an error, not an absent value.
        {"expect state noSuchField absent", "no field \"noSuchField\" in the state"},
        {"expect state userData.noSuchMember absent", "no field \"userData.noSuchMember\" in the state"},
        {"expect state userData.sessionToken absent", nullptr},
        {"expect state shareForCampaign absent", nullptr},
        {"expect state isLogin true", nullptr},
        {"expect state isLogin false", "isLogin is \"true\""},
        {"expect state ACTION LOGIN", nullptr},
        {"expect state lifes 2", nullptr},
        {"expect state isSign absent", nullptr},
        {"expect state isRegister false", nullptr},
        {"expect state isRegister absent", "isRegister is \"false\""},
        {"expect state isLoginFailed false", nullptr},
        {"expect state URL absent", "URL is \"\""},
        {R"(expect state URL "")", nullptr},
    };
    for (const Case& c : cases) {
        const engine::ScriptSummary s = rig_->run(c.line);
        EXPECT_EQ(s.failed, c.failure ? 1 : 0) << c.line << "\n" << rig_->report();
        if (c.failure) {
            EXPECT_TRUE(contains(rig_->report(), c.failure)) << c.line << "\n" << rig_->report();
        }
    }
}

TEST_F(AppCommandsTest, SecretsAreComparedButNeverPrintedNorDumped) {
    const std::string token = "tok-SECRET-9f31";
    const std::string session = "EAAsession-SECRET-77";
    const std::string digest = "5ebe2294ecd0e0f08eab7690d2a6ee69";
    SharedState& st = rig_->state;
    st.userData.email = "ana.lopez@example.com";
    st.userData.token = token;
    st.userData.sessionToken = session;
    st.userData.password = digest;
    rig_->api->isLogin = true;

    // Of seven lines, two pass: the comparison with the right token and the dump. The three wrong
    // secrets, the whole record against "nope", and "absent" for a session token that is set make
    // the five failures. The counts also show that the runner goes on after a failed line.
    const engine::ScriptSummary s = rig_->run("expect state userData.token nope\n"
                                              "expect state userData.sessionToken nope\n"
                                              "expect state userData.password nope\n"
                                              "expect state userData nope\n"
                                              "expect state userData.token " +
                                              token +
                                              "\n"
                                              "expect state userData.sessionToken absent\n"
                                              "dump state.json\n");
    EXPECT_EQ(s.passed, 2) << rig_->report();
    EXPECT_EQ(s.failed, 5) << rig_->report();
    // The failure message names the field but masks its value. The passing token line proves that
    // the comparison itself works on the real value, not on the mask.
    EXPECT_TRUE(contains(rig_->report(), "userData.token is \"<redacted>\"")) << rig_->report();
    EXPECT_TRUE(contains(rig_->report(), "ana.lopez@example.com")) << "the record is shown, redacted";

    // The dump name is resolved against the folder given to the runner's options, which is the
    // rig's temporary root.
    std::ifstream in(rig_->root / "state.json");
    std::stringstream dumped;
    dumped << in.rdbuf();
    const json d = json::parse(dumped.str());
    EXPECT_EQ(d["state"]["userData"]["token"], "<redacted>");
    EXPECT_EQ(d["state"]["userData"]["email"], "ana.lopez@example.com");
    EXPECT_EQ(d["api"]["isLogin"], true);
    // ACTION was not set in this test and is still dumped as empty text, whereas an unset optional
    // flag has no key at all.
    EXPECT_EQ(d["api"]["ACTION"], "");
    EXPECT_FALSE(d["api"].contains("isSign")) << "an absent flag is left out";

    // Each secret is looked for in the report, the dump and the console. The script contains the
    // real token, so merely echoing a script line would fail this check too.
    for (const std::string& secret : {token, session, digest}) {
        EXPECT_FALSE(contains(rig_->report(), secret)) << rig_->report();
        EXPECT_FALSE(contains(dumped.str(), secret));
        for (const auto& l : rig_->log)
            EXPECT_FALSE(contains(l, secret)) << l;
    }
}

TEST_F(AppCommandsTest, ExpectDocumentTakesTheDocumentNameOrTheExactFileName) {
    ASSERT_TRUE(rig_->files.saveData(R"({"email":"ana.lopez@example.com"})", doc::userdata));
    ASSERT_TRUE(rig_->files.saveFile(file::twitter, "oauth_token=x"));
    ASSERT_TRUE(rig_->files.saveFile("Prize1_101", "\x89PNG"));
    // A folder inside the documents folder must not count as a document, which the "pictures" case
    // relies on.
    fs::create_directories(rig_->root / "docs" / "pictures");

    struct Case {
        const char* line;
        const char* failure; // nullptr: passes
    };
    // A bare name also finds the file with ".txt" added, so "userdata" matches userdata.txt and
    // the message says which file was found. Other extensions are not tried: "twitter" counts as
    // missing although twitter.dat exists, and only the exact file name finds it.
    const Case cases[] = {
        {"expect document userdata", nullptr},
        {"expect document userdata.txt", nullptr},
        {"expect document twitter.dat", nullptr},
        {"expect document Prize1_101", nullptr},
        {"expect document token", "no document \"token\""},
        {"expect document pictures", "no document \"pictures\""},
        {"expect no-document token", nullptr},
        {"expect no-document twitter", nullptr},
        {"expect no-document userdata", "the document \"userdata\" is in the documents folder (as \"userdata.txt\")"},
        {"expect no-document twitter.dat", "(as \"twitter.dat\")"},
    };
    for (const Case& c : cases) {
        const engine::ScriptSummary s = rig_->run(c.line);
        EXPECT_EQ(s.failed, c.failure ? 1 : 0) << c.line << "\n" << rig_->report();
        if (c.failure) {
            EXPECT_TRUE(contains(rig_->report(), c.failure)) << c.line << "\n" << rig_->report();
        }
    }
    // The same line that failed in the table now passes, so the check reads the folder anew on
    // each run.
    ASSERT_TRUE(rig_->files.removeData(doc::userdata));
    EXPECT_EQ(rig_->run("expect no-document userdata").failed, 0) << rig_->report();
}

TEST_F(AppCommandsTest, ExpectWholeDocumentsFindsUnfinishedWritesAndCutJson) {
    // These three are all whole: JSON, plain text in a .txt file, and binary bytes without an
    // extension. The check must not demand that a document be JSON, only that JSON which was begun
    // is complete.
    ASSERT_TRUE(rig_->files.saveData(R"({"email":"ana.lopez@example.com"})", doc::userdata));
    ASSERT_TRUE(rig_->files.saveFile("sessionToken.txt", "abc123"));
    ASSERT_TRUE(rig_->files.saveFile("Prize1_101", "\x89PNG"));
    EXPECT_EQ(rig_->run("expect whole-documents").failed, 0) << rig_->report();

    const fs::path docs = rig_->files.documents().root();
    // The broken files are written directly, going around the store, to leave the state of an
    // interrupted write. Each temporary stream closes at the end of its statement, so the bytes
    // are on file before the script runs.
    std::ofstream(docs / "userdata_2.txt") << R"({"name":"Ana","coun)";
    std::ofstream(docs / ".jsonSkin.txt.tmp-a1b2c3") << "{";
    EXPECT_EQ(rig_->run("expect whole-documents").failed, 1);
    // Both files are expected in the report of a single failed step, so the check goes through the
    // whole folder instead of stopping at its first finding.
    EXPECT_TRUE(contains(rig_->report(), "userdata_2.txt (JSON cut short)")) << rig_->report();
    EXPECT_TRUE(contains(rig_->report(), ".jsonSkin.txt.tmp-a1b2c3 (an unfinished write)")) << rig_->report();
}

// A real local backend, started once for these tests.
class AppCommandsBackendTest : public ::testing::Test {
  protected:
    // An ASSERT here only leaves this function. If the process does not start, base_ stays empty,
    // and the check in SetUp then fails each test with "no backend" instead of letting it send to
    // an empty address.
    static void SetUpTestSuite() {
        backend_ = std::make_unique<testing::DevbackendProcess>(
            testing::DevbackendArgs{.settings = kSettingsFile, .stallMs = 300});
        ASSERT_TRUE(backend_->started()) << backend_->error();
        base_ = backend_->base();
    }
    static void TearDownTestSuite() { backend_.reset(); }
    void SetUp() override {
        ASSERT_FALSE(base_.empty()) << "no backend";
        Settings s = loadedSettings();
        // Only the API address is changed; the remaining settings are the ones the backend was
        // started with. The control timeout is 5000 ms here because a real process answers, not a
        // script.
        s.KEY.API = base_;
        rig_ = std::make_unique<Rig>(engine::makeCurlTransport(), std::move(s), 5000);
        // The process is shared by the tests of this suite, so its state is reset before each one.
        // The fetch leaves its own response in fetched, which is why later code clears the list
        // before counting or indexing.
        ASSERT_EQ(rig_->run("fetch POST /__control/reset").failed, 0);
    }
    // The backend's log of what it received, one JSON object a line.
    std::vector<json> backendLog() {
        // Clearing makes entry 0 the log itself, but discards earlier responses, and run()
        // replaces the report. Check those before calling this.
        rig_->fetched.clear();
        EXPECT_EQ(rig_->run("fetch /__control/log").failed, 0);
        std::vector<json> lines;
        std::istringstream in(rig_->fetched.at(0).response);
        // Blank lines are skipped, since json::parse throws on empty text.
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) lines.push_back(json::parse(l));
        return lines;
    }

    static inline std::unique_ptr<testing::DevbackendProcess> backend_;
    static inline std::string base_;
    std::unique_ptr<Rig> rig_;
};

TEST_F(AppCommandsBackendTest, EachModeAnswersTheNextRequestOfItsActionOnce) {
    rig_->fetched.clear();
    // Seven fetches give the seven results below. The second /probe gets plain "ok" because "hola"
    // was used up by the first. Arming invalid-token and then ok before a single fetch shows that
    // the later mode replaces the earlier one.
    const engine::ScriptSummary s = rig_->run("backend probe reply hola\n"
                                              "fetch /probe\n"
                                              "fetch /probe\n"
                                              "backend PROBE html\n"
                                              "fetch /probe\n"
                                              "backend probe drop\n"
                                              "fetch /probe\n"
                                              "backend get_campaign ban\n"
                                              "fetch /backend/json?email=ana\n"
                                              "backend probe invalid-token\n"
                                              "backend probe ok\n"
                                              "fetch /probe\n"
                                              "backend probe stall\n"
                                              "fetch /probe\n");
    EXPECT_EQ(s.failed, 0) << rig_->report();
    // A null body means only that the reply must contain "html". For an error the status and body
    // columns are not compared.
    struct Want {
        bool isError;
        long status;
        const char* body;
    };
    const Want want[] = {{false, 200, "hola"}, {false, 200, "ok"}, {false, 500, nullptr}, {true, 0, nullptr},
                         {false, 200, "500"},  {false, 200, "ok"}, {true, 0, nullptr}};
    // The count must stop the test on a mismatch, because the loop indexes fetched by the
    // positions in want.
    ASSERT_EQ(rig_->fetched.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const engine::HttpResponse& r = rig_->fetched[i];
        EXPECT_EQ(r.isError, want[i].isError) << i;
        if (want[i].isError) continue;
        EXPECT_EQ(r.status, want[i].status) << i;
        if (want[i].body)
            EXPECT_EQ(r.response, want[i].body) << i;
        else
            EXPECT_TRUE(contains(r.response, "html")) << i << ": " << r.response;
    }
}

TEST_F(AppCommandsBackendTest, ModeReachesTheAppsSignedActionAndUnknownNamesAreRefused) {
    // One armed mode followed by two sends: the first LOGIN is answered with the ban and its "500"
    // body, and the second is logged with mode "ok" again. The backend's log is read instead of
    // the client's state, so the signature it received is checked as well.
    const engine::ScriptSummary s = rig_->run("backend login ban\n"
                                              "send LOGIN\n"
                                              "send LOGIN\n");
    EXPECT_EQ(s.failed, 0) << rig_->report();
    std::vector<json> logins;
    // The log may hold lines for other requests; value() gives an empty text for a line without an
    // action, so such lines are passed over instead of throwing.
    for (const json& l : backendLog())
        if (l.value("action", "") == "LOGIN") logins.push_back(l);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0]["signature"], "ok");
    EXPECT_EQ(logins[0]["mode"], "ban");
    EXPECT_EQ(logins[0]["reply"], "500");
    EXPECT_EQ(logins[1]["mode"], "ok");

    // The command's own checks stop a bad mode; the backend's answer is shown when it refuses.
    rig_->settings.KEY.API = base_ + "/nowhere";
    const engine::ScriptSummary refused = rig_->run("backend login ban");
    EXPECT_EQ(refused.failed, 1);
    EXPECT_TRUE(contains(rig_->report(), "refused: status 404")) << rig_->report();
}

} // namespace
} // namespace plinkora
