// The API client and its answer dispatcher over the scripted transport: each handler,
// reply form and failure outcome, the forced log-out, replies bound to their own action,
// and what the client's log lines may show.
#include "app/core/api_client.hpp"

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "engine/json_util.hpp"
#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"

#include "engine_test/log_capture.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using engine::ScriptedReply;
using nlohmann::json;

// An alert's title, text and buttons, byte for byte.
struct ShownAlert {
    std::string title, text;
    std::vector<std::string> buttons;
    // Member-wise equality lets EXPECT_EQ compare whole alert lists, so one different button
    // label, or the same buttons in another order, fails a test.
    bool operator==(const ShownAlert&) const = default;
};
using Alerts = std::vector<ShownAlert>;
// gtest finds this operator through argument-dependent lookup and uses it to print a ShownAlert in
// a failure message; it has to stay in the same namespace as the struct.
std::ostream& operator<<(std::ostream& out, const ShownAlert& a) {
    out << '"' << a.title << "\" / \"" << a.text << '"';
    for (const auto& b : a.buttons)
        out << " [" << b << "]";
    return out;
}

// The dispatcher's alerts (the ban's ends with the support address of the test settings).
const ShownAlert kBanned{"¡Te descubrimos!",
                         "¡Has sido baneado de Plinkora por hacer trampa!, si tienes dudas escríbenos a "
                         "soporte@plinkora.example",
                         {"Acepto mi culpa"}};
// Expected when SEND_SCORE fails in transport, gets an error page, or gets a reply that cannot be
// read as a score, such as one with a null position.
const ShownAlert kScoreLost{"Se perdió la conexión 2", "Verifica tu conexión", {"OK"}};
// The button reads "Ok" here and "OK" in the other one-word alerts. The comparison is byte for
// byte, so the difference matters.
const ShownAlert kVerifyMail{"¡Verifica tu mail!", "¡", {"Ok"}};
const ShownAlert kCampaignOver{"Lo sentimos", "La Campaña finalizó, tu puntuación ya no es válida", {"OK"}};
const ShownAlert kNoSuchUser{"Error", "No Existe el usuario", {"OK"}};
// Expected for reply 700 on the platforms other than iOS; pressing it is what opens the store page
// and raises the score flag.
const ShownAlert kUpdateApp{
    "¡Oops!", "¡Hemos mejorado Plinkora!, para seguir concursando es necesario que actualices la aplicación.", {"OK"}};
// The iOS wording for reply 700. Its press opens no page, and the score flag is already up when it
// appears.
const ShownAlert kNewVersion{"Nueva version", "¡Hemos mejorado Plinkora!", {"OK"}};

// Collects what the client reported through its UI hooks. Tests assign an empty Shown between
// cases, so counts and lists then cover one case alone.
struct Shown {
    std::vector<std::pair<std::string, int>> toasts;
    // The whole AlertSpec is kept, including its onButton callback, so that press() can later act
    // as the player.
    std::vector<AlertSpec> alerts;
    int logouts = 0;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, double>> purchases;
    int indicatorHidden = 0;
};

// Gives each test its own temporary folder, stored documents, settings, shared state and scripted
// transport. A request stays pending until the test completes it, so replies can be delivered late
// or out of order. Requests go out through sendAction(), replies come in through answer(), and the
// effects are read from client_, state_, files_ and shown_.
class ApiClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
        // These stored documents feed the requests and the login handling: LOGIN takes the name
        // and gender from here, and the campaign address takes the e-mail.
        files_.saveData(R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
                        R"("id":"10150000000000001","gender":"female"})",
                        doc::userdata);
        files_.saveData(R"({"id":1001,"token":"tok-secret-123","lives":3})", doc::token);
        files_.saveData("EAAfb-session-secret", doc::sessionToken);
        // Every expected request address in the tests starts with this base, so changing it means
        // changing those literals too.
        settings_.KEY.API = "http://backend.test:8765";
        settings_.KEY.SECRET_KEY = "score-key-secret";
        settings_.KEY.OAUTH_CONSUMER_KEY = "plkdevck";
        settings_.KEY.OAUTH_CONSUMER_SECRET = "consumer-secret-value";
        settings_.KEY.OAUTH_TOKEN = "plkdevtokn";
        settings_.KEY.OAUTH_TOKEN_SECRET = "token-secret-value";
        settings_.oauthNonceKey = "kqzwyt";
        // This address ends the text of kBanned, so the two must agree.
        settings_.supportEmail = "soporte@plinkora.example";
        settings_.storePageUrl = "http://store.test/plinkora";
        state_.campaignID = "101";
        // A game other than blipdash is the default because a code grant changes the campaign
        // lives differently in blipdash; tests that need that game set it themselves.
        state_.actualGame = "munchora";
        makeClient("Android");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Replaces the client, which puts its flags and ACTION back to their initial values. The
    // transport with its request list, the files, the state and shown_ all carry over, so a test
    // resets those separately. The hooks capture the fixture and write to whatever shown_ holds at
    // the time, which is why assigning a new Shown does not break them.
    void makeClient(std::string platform) {
        UiHooks ui;
        ui.toast = [this](std::string t, int ms) { shown_.toasts.emplace_back(std::move(t), ms); };
        ui.alert = [this](AlertSpec a) { shown_.alerts.push_back(std::move(a)); };
        ui.forcedLogout = [this] { ++shown_.logouts; };
        ui.openUrl = [this](std::string u) { shown_.urls.push_back(std::move(u)); };
        ui.trackPurchase = [this](std::string w, double a) { shown_.purchases.emplace_back(std::move(w), a); };
        ui.hideActivityIndicator = [this] { ++shown_.indicatorHidden; };
        // The clock is a constant, so nothing in a test depends on the time it runs at.
        client_ = std::make_unique<ApiClient>(ApiClient::Deps{
            state_, files_, settings_, http_, "dev-42", std::move(platform), ui, [] { return 1798000000; }, {}});
    }

    // Sends the action; its request is held until answer() completes it.
    std::size_t sendAction(std::string_view action) {
        // GET_CAMPAIGN is the one action sent through requestGET here; the rest are signed POSTs.
        if (action == api::GET_CAMPAIGN)
            client_->requestGET(action);
        else
            client_->requestPOST(action);
        // The new request is the last in the transport's list. This holds only for an action that
        // really sends: an unknown one adds no entry, and the index would then point at an earlier
        // request.
        return transport_->requests().size() - 1;
    }
    // Completes the held request at this index, then polls http_ by hand. Nothing else in the
    // fixture polls, so a reply has no effect until a test comes through here.
    void answer(std::size_t index, ScriptedReply reply) {
        // In a helper, ASSERT returns from the helper and not from the test. If the index cannot
        // be completed, the test is marked failed but its later checks still run.
        ASSERT_TRUE(transport_->complete(index, std::move(reply)));
        for (int i = 0; i < 3; ++i)
            http_.poll();
    }
    void roundTrip(std::string_view action, ScriptedReply reply) { answer(sendAction(action), std::move(reply)); }
    // Presses the first button of the alert at this position, the oldest one by default. An alert
    // without a callback is accepted and does nothing.
    void press(std::size_t alert = 0) {
        ASSERT_LT(alert, shown_.alerts.size());
        if (shown_.alerts[alert].onButton) shown_.alerts[alert].onButton(0);
    }
    // Every alert raised, as the player reads it.
    std::vector<ShownAlert> alertsShown() const {
        // Leaves out the callback of each AlertSpec, as a test can compare texts and buttons but
        // not a handler.
        std::vector<ShownAlert> out;
        for (const auto& a : shown_.alerts)
            out.push_back({a.title, a.text, a.buttons});
        return out;
    }
    // Drops the durations so that a test can compare the texts in order; the duration is checked
    // separately where transport failures are tested.
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : shown_.toasts)
            out.push_back(t.first);
        return out;
    }

    // Declared first and therefore destroyed last, after the members that work inside this folder.
    engine::testing::TempFolder root_{"plk-api-client"};
    FileStore files_;
    Settings settings_;
    SharedState state_;
    // Must be declared before http_. Members are initialised in declaration order, so placed after
    // it, the nullptr here would overwrite the pointer that http_'s initialiser stores.
    engine::ScriptedTransport* transport_ = nullptr;
    // The lambda runs once while the fixture is built. It keeps a plain pointer to the transport
    // before handing ownership to http_, so transport_ is valid exactly as long as http_ keeps
    // that object.
    engine::Http http_{[this] {
        auto t = std::make_unique<engine::ScriptedTransport>();
        transport_ = t.get();
        return t;
    }()};
    Shown shown_;
    // Declared last so that the client is destroyed before the state, files, settings and http_ it
    // was given.
    std::unique_ptr<ApiClient> client_;
};

using Strings = std::vector<std::string>;

// Sends each signed action without answering it and checks the address, body, signature header and
// time limit of the recorded request.
TEST_F(ApiClientTest, SignedActionsGoToTheirPathsWithTheirLists) {
    const std::pair<std::string_view, std::string_view> paths[] = {{api::LOGIN, "/user/login"},
                                                                   {api::SIGN, "/user/sign"},
                                                                   {api::REGISTER, "/user/register"},
                                                                   {api::GET_USER, "/user/get"},
                                                                   {api::GET_LEADERBOARD, "/leaderboard/get"},
                                                                   {api::SEND_SCORE, "/score/send"},
                                                                   {api::ADD_LEADERBOARD, "/score/addtoleaderboard"},
                                                                   {api::SEND_SHARE, "/user/shared"},
                                                                   {api::TAKE_LIFE, "/user/take"},
                                                                   {api::PLUS_LIFE, "/user/plus"},
                                                                   {api::CODE_EXCHANGE, "/code/exchange"}};
    for (const auto& [action, path] : paths) {
        // C++17 evaluates the list before the index, so requests() is called before sendAction()
        // adds to it. This works because requests() refers to the live list; a copy would lack the
        // new entry.
        const auto& r = transport_->requests()[sendAction(action)];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.url, "http://backend.test:8765" + std::string(path));
        EXPECT_EQ(client_->ACTION, action);
        // params() still describes the request just sent, so it has to be read before another
        // action goes out.
        EXPECT_EQ(r.body, bodyFunction(client_->params()));
        ASSERT_TRUE(r.header("Authorization"));
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // header starts with this text. The rest of the signature is not compared.
        EXPECT_EQ(r.header("Authorization")->rfind("OAuth oauth_consumer_key=\"plkdevck\"", 0), 0u);
        EXPECT_EQ(r.limits.totalTimeoutMs, settings_.http.totalTimeoutMs);
    }
    // An unknown action must send nothing at all, which shows as an unchanged request count.
    const std::size_t before = transport_->requests().size();
    client_->requestPOST("NOT_AN_ACTION");
    EXPECT_EQ(transport_->requests().size(), before);
}

TEST_F(ApiClientTest, CampaignDocumentAddressEscapesOnlyWhatChangesTheQuery) {
    struct Case {
        const char* userdata;
        const char* url;
    };
    // In the second case "+", "&" and "=" become %2B, %26 and %3D because they would alter the
    // query, while "@" stays as it is. Without a stored e-mail the parameter is still present,
    // with an empty value.
    const Case cases[] = {
        {R"({"email":"ana.lopez@example.com"})", "http://backend.test:8765/backend/json?email=ana.lopez@example.com"},
        {R"({"email":"a+b&c=d@x.mx"})", "http://backend.test:8765/backend/json?email=a%2Bb%26c%3Dd@x.mx"},
        {R"({"first_name":"Ana"})", "http://backend.test:8765/backend/json?email="},
    };
    for (const auto& c : cases) {
        // The address is built from the stored document at send time, so saving a new one before
        // each request is enough and the client need not be rebuilt.
        files_.saveData(c.userdata, doc::userdata);
        const auto& r = transport_->requests()[sendAction(api::GET_CAMPAIGN)];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.url, c.url);
        // Unlike the POST actions, this request goes out without an Authorization header or any
        // other.
        EXPECT_TRUE(r.headers.empty());
        EXPECT_TRUE(r.body.empty());
    }
}

// Runs each action through both kinds of failure, a transport error and an HTML error page with
// status 502, and expects the same flags and alerts from both. Only the toasts differ.
TEST_F(ApiClientTest, TransportFailureShowsTheToastThenEachActionsFailureOutcome) {
    struct Case {
        std::string_view action;
        // Checked after the reply. It receives the client for its flags and the shared state for
        // the values a handler resets or must leave alone.
        std::function<bool(const ApiClient&, const SharedState&)> outcome;
        Alerts alerts;
    };
    const Case cases[] = {
        {api::GET_CAMPAIGN,
         [](const ApiClient& c, const SharedState& s) {
             // isCampaignActive and isImage must become false, not merely stay unset: isImage
             // starts as true in the loop below, so a handler that did nothing would fail here.
             return c.isCampaignActive == false && s.isImage == false && c.ACTION.empty();
         },
         {}},
        {api::GET_USER,
         [](const ApiClient& c, const SharedState& s) {
             // A failed GET_USER still raises isGetUser, so a wait for it ends; the score of 0 and
             // the position "-" stand for a player without a ranking.
             return c.isGetUser && s.userData.score == 0 && s.userData.pos == "-";
         },
         {}},
        {api::GET_LEADERBOARD,
         [](const ApiClient& c, const SharedState& s) { return c.isDoneT == true && s.users.empty(); },
         {}},
        {api::SEND_SCORE, [](const ApiClient& c, const SharedState&) { return !c.isScoreSend; }, {kScoreLost}},
        {api::SEND_SHARE,
         [](const ApiClient&, const SharedState& s) { return s.shareResponse && s.shareForGame == 7; },
         {}},
        {api::CODE_EXCHANGE,
         [](const ApiClient&, const SharedState& s) { return s.isCode == true && !s.result.has_value(); },
         {}},
        {api::LOGIN, [](const ApiClient& c, const SharedState&) { return c.isLoginFailed && !c.isLogin; }, {}},
        {api::SIGN, [](const ApiClient& c, const SharedState&) { return c.isSignFailed && !c.isSign; }, {}},
        {api::REGISTER, [](const ApiClient& c, const SharedState&) { return c.isRegisterFailed && !c.isRegister; }, {}},
        {api::TAKE_LIFE,
         [](const ApiClient& c, const SharedState& s) { return c.isTakeLifeFailed && !c.isTakeLife && s.lives == 4; },
         {}},
        {api::PLUS_LIFE,
         [](const ApiClient& c, const SharedState& s) { return c.isPlusFailed && !c.isPlus && s.lives == 4; },
         {}},
        {api::ADD_LEADERBOARD, [](const ApiClient&, const SharedState&) { return true; }, {}},
    };
    for (const auto& c : cases) {
        // Each pass starts from fresh state and a fresh client, so a flag left by the transport
        // failure cannot satisfy the error page check.
        for (const bool errorPage : {false, true}) {
            // The values set next differ from what a failure should produce or must survive it.
            // For CODE_EXCHANGE, result 100 has to be cleared; for TAKE_LIFE and PLUS_LIFE, lives
            // has to stay 4; for SEND_SHARE, shareForGame has to stay 7.
            state_ = SharedState{};
            state_.isImage = true;
            state_.lives = 4;
            state_.shareForGame = 7;
            state_.result = 100;
            shown_ = {};
            makeClient("Android");
            const std::string html = "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>";
            // Both kinds of failure go through the same send and answer path. The error page is a
            // completed HTTP exchange with a body, while failure() yields no reply to read.
            roundTrip(c.action, errorPage ? ScriptedReply::ok(html, 502) : ScriptedReply::failure());
            const std::string what = std::string(c.action) + (errorPage ? " error page" : " transport");
            EXPECT_TRUE(c.outcome(*client_, state_)) << what;
            EXPECT_EQ(alertsShown(), c.alerts) << what;
            Strings toasts;
            // A transport failure shows the connection toast for every action. An error page shows
            // none, except for GET_CAMPAIGN, which has a text of its own.
            if (!errorPage) toasts = {"Se perdió la conexión 33"};
            if (errorPage && c.action == api::GET_CAMPAIGN)
                toasts = {"No se pudo obtener la campaña actual, intentelo mas tarde."};
            EXPECT_EQ(toastTexts(), toasts) << what;
            for (const auto& t : shown_.toasts)
                EXPECT_EQ(t.second, 2500) << what;
            if (c.action == api::SEND_SCORE) {
                // Its alert, once pressed, publishes the failure: the score was not sent.
                EXPECT_FALSE(client_->isScoreSendFailed) << what;
                // The failure flag waits for the player to close the alert, so code waiting on
                // isScoreSendFailed does not move on while the alert is still up.
                press();
                EXPECT_TRUE(client_->isScoreSendFailed) << what;
                EXPECT_FALSE(client_->isScoreSend) << what;
            }
        }
    }
}

// Each wait holds its own request: a flag is cleared as its action is sent, and a late
// reply to an earlier request raises it without settling the newer request.
TEST_F(ApiClientTest, LateReplyOfAnEarlierRequestSettlesOnlyThatRequest) {
    for (const std::string_view action : {api::SEND_SCORE, api::TAKE_LIFE}) {
        SCOPED_TRACE(std::string(action));
        // A reference to the action's own success flag lets one body test both actions; it stays
        // valid because the client is not rebuilt inside the loop.
        bool& flag = action == api::SEND_SCORE ? client_->isScoreSend : client_->isTakeLife;
        // requestPOST returns a serial number that settled() and failed() take. It is unrelated to
        // the transport index on the next line, which answer() needs.
        const std::uint64_t first = client_->requestPOST(action);
        const std::size_t firstIndex = transport_->requests().size() - 1;
        flag = true; // a leftover of some earlier wait
        const std::uint64_t second = client_->requestPOST(action);
        const std::size_t secondIndex = transport_->requests().size() - 1;
        EXPECT_FALSE(flag) << "cleared as the request is sent";
        ASSERT_LT(first, second);
        // A plain number is a usable reply for both actions, so each answer below raises the flag.
        const std::string body = action == api::SEND_SCORE ? "100" : "2";
        answer(firstIndex, ScriptedReply::ok(body));
        EXPECT_TRUE(flag);
        // The shared flag is already true here, yet only the first serial counts as settled. A
        // wait that looked at the flag alone would take the late reply for its own.
        EXPECT_TRUE(client_->settled(action, first));
        EXPECT_FALSE(client_->settled(action, second));
        answer(secondIndex, ScriptedReply::ok(body));
        EXPECT_TRUE(client_->settled(action, second));
        EXPECT_FALSE(client_->failed(action, second));
    }
    // A failure is the failing request's too; "Se perdió la conexión 2" publishes it when pressed.
    const std::uint64_t lost = client_->requestPOST(api::SEND_SCORE);
    answer(transport_->requests().size() - 1, ScriptedReply::failure());
    // The reply has failed, but the failure is not published until the alert is pressed, so
    // neither the flag nor the serial reports it yet.
    EXPECT_FALSE(client_->failed(api::SEND_SCORE, lost));
    // With no argument this presses alert 0, so it relies on no reply in the loop above having
    // raised an alert.
    press();
    EXPECT_TRUE(client_->failed(api::SEND_SCORE, lost));
    EXPECT_FALSE(client_->settled(api::SEND_SCORE, lost));
    const std::uint64_t life = client_->requestPOST(api::TAKE_LIFE);
    answer(transport_->requests().size() - 1, ScriptedReply::failure());
    // TAKE_LIFE raises no alert on failure, so its failure is published at once, without a press.
    EXPECT_TRUE(client_->failed(api::TAKE_LIFE, life));
    // Zero means that nothing was sent; it is never the serial of a real request.
    EXPECT_EQ(client_->requestPOST("NO_SUCH_ACTION"), 0u);
}

TEST_F(ApiClientTest, ALeaderboardFailureIsPublishedBesideIsDoneTAndAPageRequestReplacesRowsOnlyWithRows) {
    // Each reply is tried as a plain GET_LEADERBOARD request and as a page request, and `failed`
    // is expected to be the same for both.
    struct Case {
        const char* what;
        ScriptedReply reply;
        bool failed;
    } cases[] = {
        {"rows", ScriptedReply::ok(R"([{"pos":5,"score":1,"name":"a"}])"), false},
        {"an empty page", ScriptedReply::ok("null"), false},
        {"transport", ScriptedReply::failure(), true},
        {"error page", ScriptedReply::ok("<html></html>", 500), true},
        {"odd reply", ScriptedReply::ok(R"({"x":1})"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool page : {false, true}) {
            // One row at position 1 is put back before each pass. Replies with rows carry position
            // 5, so the two keys show whether rows were added or replaced.
            state_.users = {{1, LeaderboardRow{1, 9, "kept"}}};
            client_->isDoneT = false;
            client_->isDoneTFailed = true; // a leftover: cleared as the request goes out
            const std::uint64_t serial =
                page ? client_->requestLeaderboardPage() : client_->requestPOST(api::GET_LEADERBOARD);
            EXPECT_FALSE(client_->isDoneTFailed);
            answer(transport_->requests().size() - 1, c.reply);
            EXPECT_EQ(client_->isDoneT, true); // what the campaign loader waits for, in every case
            EXPECT_EQ(client_->isDoneTFailed, c.failed);
            EXPECT_EQ(client_->failed(api::GET_LEADERBOARD, serial), c.failed);
            EXPECT_EQ(client_->settled(api::GET_LEADERBOARD, serial), !c.failed);
            // A page's rows replace the rows held; nothing else empties them.
            const bool rows = std::string(c.what) == "rows";
            // With the "rows" reply, a plain request ends with positions 1 and 5, and a page
            // request with 5 alone. With "null" or any failure, row 1 stays in both, so a page
            // that brings nothing does not blank the list.
            EXPECT_EQ(state_.users.count(1), page && rows ? 0u : 1u);
            EXPECT_EQ(state_.users.count(5), rows ? 1u : 0u);
        }
    }
}

// A reply is an error page because of what it is, not because the text "<html>" occurs somewhere
// in it; here a player's name contains that text.
TEST_F(ApiClientTest, JsonMentioningHtmlIsNotAnErrorPage) {
    roundTrip(api::GET_LEADERBOARD,
              ScriptedReply::ok(R"([{"pos":1,"score":10,"name":"<html> fan"},{"pos":2,"score":5,"name":"b"}])"));
    EXPECT_EQ(client_->isDoneT, true);
    // ASSERT stops the test here if the size is wrong, before at(1) could throw on a missing row.
    ASSERT_EQ(state_.users.size(), 2u);
    EXPECT_EQ(state_.users.at(1).name, "<html> fan");
    EXPECT_TRUE(shown_.toasts.empty());
}

TEST_F(ApiClientTest, QuotedInvalidTokenLogsOutFromAnyActionAndTheBareWordDoesNot) {
    // `tokenStored` says whether a token document exists before the reply, and `logsOut` whether
    // the reply must end the session.
    struct Case {
        std::string_view action;
        std::string body;
        bool tokenStored;
        bool logsOut;
    };
    // The match is exact: the word in quotes logs out, while the bare word or a leading space
    // before the quote does not. LOGIN logs out even with no token stored.
    const Case cases[] = {
        {api::ADD_LEADERBOARD, "\"Invalid_Token\"", true, true}, {api::GET_USER, "\"Invalid_Token\"", true, true},
        {api::LOGIN, "\"Invalid_Token\"", false, true},          {api::GET_USER, "Invalid_Token", true, false},
        {api::SEND_SCORE, " \"Invalid_Token\"", true, false},
    };
    for (const auto& c : cases) {
        // The log-out removes the userdata and token documents, so every pass has to write them
        // again.
        files_.saveData(R"({"first_name":"Ana","email":"ana.lopez@example.com"})", doc::userdata);
        if (c.tokenStored)
            files_.saveData(R"({"token":"t"})", doc::token);
        else
            files_.removeData(doc::token);
        files_.saveData(R"({"birth":"x"})", doc::userdata_2);
        state_.isFacebook = true;
        shown_ = {};
        roundTrip(c.action, ScriptedReply::ok(c.body));
        const std::string what = std::string(c.action) + " " + c.body;
        EXPECT_EQ(shown_.logouts, c.logsOut ? 1 : 0) << what;
        EXPECT_EQ(files_.openData2(doc::userdata).has_value(), !c.logsOut) << what;
        EXPECT_EQ(files_.openData2(doc::token).has_value(), c.tokenStored && !c.logsOut) << what;
        EXPECT_EQ(state_.isFacebook, !c.logsOut) << what;
        // userdata_2 is not part of the session and survives the log-out.
        EXPECT_TRUE(files_.openData2(doc::userdata_2).has_value()) << what;
        const Strings toasts = toastTexts();
        // The one toast is counted instead of comparing the whole list, because a reply that does
        // not log out goes on to its action, which may show toasts of its own.
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Actualiza tu perfil"), c.logsOut ? 1 : 0) << what;
    }
    // Without a userdata document, isFacebook and the token document stay.
    files_.removeData(doc::userdata);
    files_.saveData(R"({"token":"t"})", doc::token);
    state_.isFacebook = true;
    roundTrip(api::GET_USER, ScriptedReply::ok("\"Invalid_Token\""));
    EXPECT_TRUE(state_.isFacebook);
    EXPECT_TRUE(files_.openData2(doc::token).has_value());
}

// Feeds one reply to a fresh client for each row and compares the flags and state, the complete
// toast list and the complete alert list. An extra toast or alert therefore fails a row just as a
// missing one does.
TEST_F(ApiClientTest, RepliesAreHandledByTheirActions) {
    // The body is sent with ScriptedReply::ok, so each row tests how a delivered reply is read,
    // not how a failed request is handled.
    struct Case {
        const char* what;
        std::string_view action;
        std::string body;
        std::function<bool(const ApiClient&, const SharedState&)> outcome;
        Strings toasts;
        Alerts alerts;
    };
    const Case cases[] = {
        {"register created",
         api::REGISTER,
         "100",
         [](const ApiClient& c, const SharedState&) { return c.isRegister == true; },
         {"Registro exitoso "},
         {}},
        {"register created, quoted",
         api::REGISTER,
         "\"100\"",
         [](const ApiClient& c, const SharedState&) { return c.isRegister == true; },
         {"Registro exitoso "},
         {}},
        {"register exists",
         api::REGISTER,
         "\"200\"",
         [](const ApiClient& c, const SharedState&) { return c.isRegister == false; },
         {"Ya existe el usuario"},
         {}},
        {"register other",
         api::REGISTER,
         "300",
         [](const ApiClient& c, const SharedState&) { return !c.isRegister && c.isRegisterFailed; },
         {"Locuras "},
         {}},
        {"login banned",
         api::LOGIN,
         "500",
         [](const ApiClient& c, const SharedState&) { return !c.isLogin && !c.isLoginFailed; },
         {},
         {kBanned}},
        {"login without lives",
         api::LOGIN,
         R"({"id":5})",
         [](const ApiClient& c, const SharedState&) { return !c.isLogin && c.isLoginFailed; },
         {},
         {}},
        {"sign refused",
         api::SIGN,
         "null",
         [](const ApiClient& c, const SharedState&) { return c.isSign == false; },
         {},
         {}},
        {"sign refused, quoted",
         api::SIGN,
         "\"null\"",
         [](const ApiClient& c, const SharedState&) { return c.isSign == false; },
         {},
         {}},
        {"sign refused, empty",
         api::SIGN,
         "",
         [](const ApiClient& c, const SharedState&) { return c.isSign == false; },
         {},
         {}},
        {"sign unverified",
         api::SIGN,
         R"({"lives":1,"is_verify_email":"\"false\""})",
         [](const ApiClient& c, const SharedState&) { return !c.isSign && c.isSignFailed; },
         {},
         {kVerifyMail}},
        {"user not in campaign",
         api::GET_USER,
         R"({"id":"0","lives":9})",
         [](const ApiClient& c, const SharedState& s) {
             // An id of "0" marks a player outside the campaign. The rest of the reply is then
             // ignored: lives stays at the starting 4 although the reply says 9.
             return c.isGetUser && s.userData.score == 0 && s.userData.pos == "-" && s.lives == 4;
         },
         {},
         {}},
        {"user in campaign",
         api::GET_USER,
         R"({"id":1001,"lives":2,"lives_campaign":3,"score":"450","pos":7,"lives_enabled":"t"})",
         [](const ApiClient& c, const SharedState& s) {
             // Numbers sent as text are accepted, so "450" gives a score of 450, and lives_enabled
             // "t" switches showGifts on.
             return c.isGetUser && s.lives == 2 && s.livesCampaign == 3 && s.userData.score == 450 &&
                    s.userData.pos == 7 && s.showGifts;
         },
         {},
         {}},
        {"user without id",
         api::GET_USER,
         R"({"lives":2})",
         [](const ApiClient& c, const SharedState& s) { return c.isGetUser && s.userData.pos == "-"; },
         {"Error en el servidor"},
         {}},
        {"user with a null id",
         api::GET_USER,
         R"({"id":null,"lives":2})",
         [](const ApiClient& c, const SharedState& s) { return c.isGetUser && s.userData.pos == "-" && s.lives == 4; },
         {"Error en el servidor"},
         {}},
        {"score with a null position",
         api::SEND_SCORE,
         R"({"pos":null,"score":900})",
         [](const ApiClient& c, const SharedState& s) { return !c.isScoreSend && s.userData.score == 0; },
         {},
         {kScoreLost}},
        {"leaderboard null",
         api::GET_LEADERBOARD,
         "null",
         [](const ApiClient& c, const SharedState& s) { return c.isDoneT == true && s.users.empty(); },
         {},
         {}},
        {"leaderboard empty",
         api::GET_LEADERBOARD,
         "[]",
         [](const ApiClient& c, const SharedState& s) { return c.isDoneT == true && s.users.empty(); },
         {},
         {}},
        {"leaderboard rows",
         api::GET_LEADERBOARD,
         R"([{"pos":3,"score":9,"name":"x"},{"score":1},{"pos":4}])",
         [](const ApiClient& c, const SharedState& s) {
             // The second row has no position and is dropped; the third has a position and nothing
             // else and is kept. Three rows therefore give two entries, at 3 and 4.
             return c.isDoneT == true && s.users.size() == 2 && s.users.count(3) && s.users.count(4);
         },
         {},
         {}},
        {"leaderboard odd",
         api::GET_LEADERBOARD,
         R"({"pos":1})",
         [](const ApiClient& c, const SharedState& s) { return c.isDoneT == true && s.users.empty(); },
         {"Error en el servidor"},
         {}},
        {"score refused 300",
         api::SEND_SCORE,
         "300",
         [](const ApiClient& c, const SharedState& s) {
             // Reply 300 ends the wait as a success, but the position and the shares left keep
             // their starting values "-" and 7.
             return c.isScoreSend && s.userData.pos == "-" && s.shareForGame == 7;
         },
         {},
         {}},
        {"score settled 400",
         api::SEND_SCORE,
         "400",
         [](const ApiClient& c, const SharedState&) { return c.isScoreSend; },
         {},
         {}},
        {"score banned",
         api::SEND_SCORE,
         "500",
         [](const ApiClient& c, const SharedState&) { return c.isScoreSend; },
         {},
         {kBanned}},
        {"score quoted 500 is no ban",
         api::SEND_SCORE,
         "\"500\"",
         [](const ApiClient& c, const SharedState&) { return !c.isScoreSend; },
         {},
         {kScoreLost}},
        {"score campaign over",
         api::SEND_SCORE,
         "\"false\"",
         [](const ApiClient& c, const SharedState&) { return !c.isScoreSend; },
         {"Campaña agotada"},
         {kCampaignOver}},
        {"score kept",
         api::SEND_SCORE,
         R"({"pos":3,"score":900,"sharesLimitDay":4,"sharesLimit":1,"sharesLimitCampaign":20})",
         [](const ApiClient& c, const SharedState& s) {
             // The three limits land in different fields: sharesLimitDay 4 in shareForDay,
             // sharesLimit 1 in shareForGame and sharesLimitCampaign 20 in shareForCampaign. These
             // keys start in lower case, while those of the SEND_SHARE reply start with a capital.
             return c.isScoreSend && s.userData.pos == 3 && s.userData.score == 900 && s.shareForDay == 4 &&
                    s.shareForGame == 1 && s.shareForCampaign == 20.0;
         },
         {},
         {}},
        {"share with shares left",
         api::SEND_SHARE,
         R"({"SharesLimit":2,"SharesLimitDay":3,"SharesTimer":600})",
         [](const ApiClient&, const SharedState& s) {
             // With 2 shares left the timer of 600 is not applied and shareTime stays 0. The next
             // row sends the same timer with 0 shares left, and there shareTime becomes 600.
             return s.shareResponse && s.shareForGame == 2 && s.shareForDay == 3 && s.shareTime == 0;
         },
         {},
         {}},
        {"share starting the cooldown",
         api::SEND_SHARE,
         R"({"SharesLimit":0,"SharesTimer":600})",
         [](const ApiClient&, const SharedState& s) { return s.shareResponse && s.shareTime == 600; },
         {},
         {}},
        {"take life",
         api::TAKE_LIFE,
         "0",
         [](const ApiClient& c, const SharedState& s) { return c.isTakeLife && s.lives == 0 && s.livesCampaign == 0; },
         {},
         {}},
        {"take life, unknown player",
         api::TAKE_LIFE,
         "-1",
         [](const ApiClient& c, const SharedState& s) { return c.isTakeLife && s.lives == -1; },
         {},
         {kNoSuchUser}},
        {"take life, not a number",
         api::TAKE_LIFE,
         "\"x\"",
         [](const ApiClient& c, const SharedState& s) { return c.isTakeLife && s.lives == 4; },
         {},
         {}},
        {"take life, beyond any count",
         api::TAKE_LIFE,
         "1e12",
         [](const ApiClient& c, const SharedState& s) { return c.isTakeLife && s.lives == 4 && s.livesCampaign == 2; },
         {},
         {}},
        {"user with lives beyond any count",
         api::GET_USER,
         R"({"id":1001,"lives":1e12,"lives_campaign":3})",
         [](const ApiClient& c, const SharedState& s) { return c.isGetUser && s.lives == 4 && s.livesCampaign == 3; },
         {},
         {}},
        {"leaderboard row beyond any position",
         api::GET_LEADERBOARD,
         R"([{"pos":2,"score":9,"name":"x"},{"pos":1e300,"score":1,"name":"y"}])",
         [](const ApiClient& c, const SharedState& s) {
             // A position of 1e300 fits no integer, and converting it would be undefined behaviour
             // in C++. That row alone is dropped and the row at position 2 is kept.
             return c.isDoneT == true && s.users.size() == 1 && s.users.count(2);
         },
         {},
         {}},
        {"code with a fractional result",
         api::CODE_EXCHANGE,
         R"({"result":100.5,"param":3})",
         [](const ApiClient&, const SharedState& s) {
             // 100.5 must not be cut down to the success code 100. The reply counts as having no
             // result, so its param is ignored as well, and isCode still rises to end the wait.
             return s.isCode == true && !s.result && s.livesCampaign == 2 && !s.var;
         },
         {},
         {}},
        {"code granted with a grant beyond any count",
         api::CODE_EXCHANGE,
         R"({"result":100,"param":1e300})",
         [](const ApiClient&, const SharedState& s) {
             // The result is valid and stays 100, but a grant too large for a count leaves the
             // campaign lives at 2.
             return s.isCode == true && s.result == 100 && s.livesCampaign == 2;
         },
         {},
         {}},
        {"code granted in blipdash",
         api::CODE_EXCHANGE,
         R"({"result":100,"param":3,"bonus_text":"Taza","premio":"P"})",
         [](const ApiClient&, const SharedState& s) {
             // In this game the campaign lives go from 2 to 4, which is not the plain sum 2 + 3 =
             // 5; the param itself is kept in var. Outside blipdash the same grant leaves the
             // campaign lives at 2.
             return s.isCode == true && s.result == 100 && s.var == 3.0 && s.livesCampaign == 4 && s.premio == "P" &&
                    s.codeTxt == "Taza";
         },
         {},
         {}},
        {"code used",
         api::CODE_EXCHANGE,
         R"({"result":200})",
         [](const ApiClient&, const SharedState& s) { return s.isCode == true && s.result == 200; },
         {},
         {}},
        {"code without result",
         api::CODE_EXCHANGE,
         R"({"param":3})",
         [](const ApiClient&, const SharedState& s) { return s.isCode == true && !s.result; },
         {},
         {}},
        {"leaderboard add is not read",
         api::ADD_LEADERBOARD,
         R"({"pos":1})",
         [](const ApiClient& c, const SharedState& s) { return !c.isDoneT && !c.isScoreSend && s.users.empty(); },
         {},
         {}},
    };
    for (const auto& c : cases) {
        state_ = SharedState{};
        // lives and livesCampaign start at different values, so a row can tell an untouched count
        // from one copied from the other.
        state_.lives = 4;
        state_.livesCampaign = 2;
        state_.shareForGame = 7;
        // Set explicitly because several rows expect the position to be left at "-".
        state_.userData.pos = "-";
        // Needed by the row for a code granted in blipdash; in another game its campaign lives
        // would not change.
        state_.actualGame = "blipdash";
        shown_ = {};
        // A fresh client per row keeps a flag raised by one reply from passing the check of the
        // next.
        makeClient("Android");
        roundTrip(c.action, ScriptedReply::ok(c.body));
        EXPECT_TRUE(c.outcome(*client_, state_)) << c.what;
        EXPECT_EQ(toastTexts(), c.toasts) << c.what;
        EXPECT_EQ(alertsShown(), c.alerts) << c.what;
    }
}

// Relies on the game chosen in SetUp, which is not blipdash. The grant is still published through
// var, and a reply without "premio" gives an empty text.
TEST_F(ApiClientTest, CodeGrantOutsideBlipdashLeavesCampaignLives) {
    state_.livesCampaign = 2;
    roundTrip(api::CODE_EXCHANGE, ScriptedReply::ok(R"({"result":100,"param":3,"bonus_text":""})"));
    EXPECT_EQ(state_.livesCampaign, 2);
    EXPECT_EQ(state_.var, 3.0);
    EXPECT_EQ(state_.premio, "");
}

TEST_F(ApiClientTest, CodeGrantLeftOutKeepsThePendingGrant) {
    struct Case {
        const char* reply;
        // The expected pending grant after the reply; an empty optional means that it was cleared.
        std::optional<double> var;
    };
    // Starting from 5: a grant without param keeps 5, an unreadable param "x" clears it, the text
    // "4" replaces it with 4, and result 300 is no grant, so its param 9 is ignored and 5 stays.
    for (const Case c : {Case{R"({"result":100,"bonus_text":""})", 5.0}, Case{R"({"result":100,"param":"x"})", {}},
                         Case{R"({"result":100,"param":"4"})", 4.0}, Case{R"({"result":300,"param":9})", 5.0}}) {
        // Set again before each reply, because the earlier case may have cleared or replaced it.
        state_.var = 5;
        roundTrip(api::CODE_EXCHANGE, ScriptedReply::ok(c.reply));
        EXPECT_EQ(state_.var, c.var) << c.reply;
        EXPECT_EQ(state_.isCode, true) << c.reply;
    }
}

// LOGIN completes the account from documents already stored, while SIGN takes it from the reply
// and rewrites those documents. LOGIN therefore has to run first here, while the data from SetUp
// is still in place.
TEST_F(ApiClientTest, LoginAndSignStoreTheAccount) {
    roundTrip(api::LOGIN, ScriptedReply::ok(R"({"id":1001,"token":"tok-new","lives":6})"));
    EXPECT_TRUE(client_->isLogin);
    EXPECT_EQ(state_.lives, 6);
    EXPECT_EQ(state_.userData.idAPI, json(1001));
    EXPECT_EQ(state_.userData.token, json("tok-new"));
    // The LOGIN reply holds no name; this one and the fields below come from the userdata and
    // session token documents written in SetUp.
    EXPECT_EQ(state_.userData.name, "Ana");
    EXPECT_EQ(state_.userData.lastName, "López");
    EXPECT_EQ(state_.userData.gender, "female");
    EXPECT_EQ(state_.userData.sessionToken, "EAAfb-session-secret");
    // The reply is stored byte for byte, not written again from parsed JSON.
    EXPECT_EQ(files_.openData2(doc::user), R"({"id":1001,"token":"tok-new","lives":6})");

    const std::string signReply = R"({"id":77,"token":"tok-sign","lives":2,"is_verify_email":true,"name":"Beto",)"
                                  R"("facebook_id":"1","email":"beto@example.com"})";
    roundTrip(api::SIGN, ScriptedReply::ok(signReply));
    EXPECT_EQ(client_->isSign, true);
    EXPECT_EQ(state_.userData.idAPI, json(77));
    EXPECT_EQ(state_.userData.name, "Beto");
    // The SIGN reply has no last name, so the one left by LOGIN, "López", must be emptied and not
    // carried over to the new player.
    EXPECT_EQ(state_.userData.lastName, "");
    // The reply's facebook_id becomes userData.id, while the reply's own id, 77, goes to idAPI.
    EXPECT_EQ(state_.userData.id, "1");
    EXPECT_EQ(state_.userData.email, "beto@example.com");
    // After SIGN the whole reply text serves as the session token, both in memory and in the four
    // documents checked below.
    EXPECT_EQ(state_.userData.sessionToken, signReply);
    for (const auto name : {doc::user, doc::token, doc::userdataSign, doc::sessionToken})
        EXPECT_EQ(files_.openData2(name), signReply) << name;
    // userdata is built anew with these four members, and facebook_id is written under "id".
    // Comparing parsed JSON makes the member order irrelevant.
    EXPECT_EQ(files_.openDocumentJson(doc::userdata),
              (json{{"first_name", "Beto"}, {"last_name", ""}, {"email", "beto@example.com"}, {"id", "1"}}));

    // The backend user id is kept as the number it holds, also when sent as text.
    roundTrip(api::LOGIN, ScriptedReply::ok(R"({"id":"1002","token":"tok-text","lives":1})"));
    EXPECT_EQ(state_.userData.idAPI, json(1002));
}

// `depth` nested lists around a text.
std::string deepList(std::size_t depth) { return std::string(depth, '[') + "\"x\"" + std::string(depth, ']'); }

// A token or id that is a list, an object or a boolean makes the whole reply unusable for both
// LOGIN and SIGN. The stored session must survive such a reply unchanged.
TEST_F(ApiClientTest, ASessionOfTheWrongKindIsAnUnusableReplyAndNothingIsStored) {
    // Taken before any reply, so that the documents can be compared with what SetUp left. No user
    // document exists yet, hence the value_or on the next line.
    const std::string token = *files_.openData2(doc::token);
    const std::string user = files_.openData2(doc::user).value_or("");
    for (const std::string& reply : {
             std::string(R"({"id":1001,"token":["tok"],"lives":6})"),
             std::string(R"({"id":1001,"token":{"t":"tok"},"lives":6})"),
             std::string(R"({"id":1001,"token":true,"lives":6})"),
             std::string(R"({"id":[1001],"token":"tok","lives":6})"),
             std::string(R"({"id":{"n":1},"token":"tok","lives":6})"),
             // Nested past the JSON limit: not JSON at all.
             R"({"id":1001,"lives":6,"token":)" + deepList(30000) + "}",
         }) {
        // The last reply is about 60,000 characters long, so failure messages show only its first
        // 48.
        const std::string label = reply.substr(0, 48);
        for (const std::string_view action : {api::LOGIN, api::SIGN}) {
            // One client serves all passes, so its flags and the lives are cleared by hand before
            // each reply.
            client_->isLogin = false;
            client_->isLoginFailed = client_->isSignFailed = false;
            client_->isSign.reset();
            state_.lives = 0;
            roundTrip(action, ScriptedReply::ok(reply));
            EXPECT_FALSE(client_->isLogin) << label;
            EXPECT_FALSE(client_->isSign.has_value()) << label;
            // Only the flag of the action that was sent is checked; the conditional picks it.
            EXPECT_TRUE(action == api::LOGIN ? client_->isLoginFailed : client_->isSignFailed) << action << label;
            EXPECT_EQ(state_.lives, 0) << label;
            EXPECT_EQ(files_.openData2(doc::token), token) << label;
            EXPECT_EQ(files_.openData2(doc::user).value_or(""), user) << label;
            // This document is written by a successful SIGN, so its absence shows that nothing was
            // stored even in part.
            EXPECT_FALSE(files_.doesFileExist("userdataSign.txt")) << label;
        }
    }
    // Texts and numbers are the session's forms; null counts as left out.
    roundTrip(api::LOGIN, ScriptedReply::ok(R"({"id":"1001","token":12345,"lives":6})"));
    EXPECT_TRUE(client_->isLogin);
    // Lowered again so that the check after the next reply cannot pass on the success of this one.
    client_->isLogin = false;
    roundTrip(api::LOGIN, ScriptedReply::ok(R"({"id":1001,"token":null,"lives":6})"));
    EXPECT_TRUE(client_->isLogin);
}

// The nesting sits inside one member of an otherwise valid reply. The reply is refused as a whole,
// and each action ends the way it does for an unreadable one.
TEST_F(ApiClientTest, DeeplyNestedRepliesAreNotJsonAndEndInTheirFailureOutcome) {
    // A member nested far past the limit, each reply a few kilobytes.
    const std::string deep = deepList(6000);
    roundTrip(api::GET_CAMPAIGN, ScriptedReply::ok(R"({"Games":{},"Campaigns":[{"Campaign":{"Campaign_id":8,)"
                                                   R"("Campaign":"Active","Tipo":)" +
                                                   deep + "}}]}"));
    EXPECT_EQ(client_->isCampaignActive, false);
    EXPECT_EQ(state_.isImage, false);
    // The refused campaign document must not reach the disk, where a later run could load it.
    EXPECT_FALSE(files_.doesFileExist("jsonSkin.txt"));

    roundTrip(api::GET_LEADERBOARD, ScriptedReply::ok(R"([{"pos":1,"score":10,"name":)" + deep + "}]"));
    EXPECT_EQ(client_->isDoneT, true);
    EXPECT_TRUE(state_.users.empty());

    roundTrip(api::GET_USER, ScriptedReply::ok(R"({"id":1001,"pos":)" + deep + "}"));
    EXPECT_TRUE(client_->isGetUser);
    // The position falls back to "-" and does not take the nested list.
    EXPECT_EQ(state_.userData.pos, json("-"));

    // At the limit the document is taken, and what it carries is copied safely.
    const std::string atLimit = deepList(engine::kJsonMaxDepth - 4);
    // The value sits inside four levels: the outer object, the Campaigns list, its element and the
    // Campaign object. Those four and kJsonMaxDepth - 4 lists add up to exactly the limit.
    roundTrip(api::GET_CAMPAIGN, ScriptedReply::ok(R"({"Games":{},"Campaigns":[{"Campaign":{"Campaign_id":8,)"
                                                   R"("Campaign":"Active","Tipo":)" +
                                                   atLimit + "}}]}"));
    EXPECT_EQ(client_->isCampaignActive, true);
    ASSERT_EQ(state_.json.campaign.size(), 1u);
    // Writing the value out again gives the same text, so no level was lost in copying.
    EXPECT_EQ(state_.json.campaign[0].type->dump(), atLimit);
}

TEST_F(ApiClientTest, AStoredDocumentThatCannotBeUsedReadsAsAbsentWhenARequestIsBuilt) {
    // What an earlier build stored from a hostile LOGIN reply: requests are still built.
    const std::string deepToken = R"({"id":1001,"lives":6,"token":)" + deepList(30000) + "}";
    // Both the token and the user document are made unusable, because the requests below draw on
    // the stored session.
    files_.saveData(deepToken, doc::token);
    files_.saveData(deepToken, doc::user);
    files_.saveData(R"({"email":"ana.lopez@example.com","extra":)" + deepList(50000) + "}", doc::userdata_2);
    for (const std::string_view action : {api::LOGIN, api::SEND_SCORE, api::GET_USER, api::TAKE_LIFE}) {
        const auto& r = transport_->requests()[sendAction(action)];
        // "token=&" means the parameter is present with an empty value and another one follows.
        // The request keeps its shape and does not fail or leave the parameter out.
        EXPECT_NE(r.body.find("token=&"), std::string::npos) << action << ": " << r.body.substr(0, 80);
    }
    const auto& score = transport_->requests()[sendAction(api::SEND_SCORE)];
    EXPECT_NE(score.body.find("user_id=&"), std::string::npos);
}

// Reply 700 says the app is too old. On iOS the score flag rises at once; on the other platforms
// it rises only when the alert is pressed, and that press also opens the store page.
TEST_F(ApiClientTest, VersionTooOldAlertDependsOnPlatform) {
    struct Case {
        const char* platform;
        ShownAlert alert;
        // True where the flag must be up before the alert is pressed; the same platforms must open
        // no address.
        bool flagAtOnce;
    };
    for (const Case& c :
         {Case{"Android", kUpdateApp, false}, Case{"Mac OS X", kUpdateApp, false}, Case{"Linux", kUpdateApp, false},
          Case{"iOS", kNewVersion, true}, Case{"iPhone OS", kNewVersion, true}}) {
        shown_ = {};
        makeClient(c.platform);
        roundTrip(api::SEND_SCORE, ScriptedReply::ok("700"));
        ASSERT_EQ(alertsShown(), Alerts{c.alert}) << c.platform;
        EXPECT_EQ(client_->isScoreSend, c.flagAtOnce) << c.platform;
        press();
        EXPECT_TRUE(client_->isScoreSend) << c.platform;
        // Checked after the press, so an empty list proves that the iOS alert opens nothing even
        // then.
        EXPECT_EQ(shown_.urls, c.flagAtOnce ? Strings{} : Strings{"http://store.test/plinkora"}) << c.platform;
    }
}

TEST_F(ApiClientTest, PlusLifeCountsTheLivesOfEachGrantAndTracksOnlyTheFirstPack) {
    for (const int pack : {1, 2}) {
        shown_ = {};
        // Set in each pass because a granted purchase puts lifes and buy back to 0.
        client_->lifes = 3;
        client_->buy = pack;
        const std::size_t i = sendAction(api::PLUS_LIFE);
        // The lives bought earlier are still the only ones counted at this point: 0 for the first
        // pack and 3 for the second. The reply then brings the figure to 3 and 6.
        EXPECT_EQ(client_->actual_lifes, 3 * (pack - 1)); // counted when the reply grants them
        answer(i, ScriptedReply::ok("8"));
        EXPECT_TRUE(client_->isPlus);
        EXPECT_EQ(client_->lifes, 0);
        EXPECT_EQ(client_->buy, 0);
        EXPECT_EQ(client_->actual_lifes, 3 * pack);
        // The reply is the new total, not an increment: 8 replaces the count and is not added to
        // it.
        EXPECT_EQ(state_.lives, 8);
        EXPECT_EQ(state_.livesCampaign, 8);
        using Purchases = std::vector<std::pair<std::string, double>>;
        // Pack 1 is tracked as a purchase of 0.99; pack 2 is granted in the same way but reports
        // nothing.
        EXPECT_EQ(shown_.purchases, (pack == 1 ? Purchases{{"Life", 0.99}} : Purchases{})) << pack;
        EXPECT_NE(transport_->last().body.find("&lives=3&"), std::string::npos);
    }
}

// Two packs bought in one shop visit both reach the campaign home's figure; a request that
// granted nothing adds nothing.
TEST_F(ApiClientTest, EachGrantedPackCountsItsOwnLivesOnceAndAFailedOneNone) {
    // The amount is fixed as each request is sent: a holds 3, b holds 5, c holds 10 and d holds 1.
    // Changing lifes afterwards must not affect a request already on its way.
    client_->lifes = 3;
    const std::size_t a = sendAction(api::PLUS_LIFE);
    client_->lifes = 5;
    const std::size_t b = sendAction(api::PLUS_LIFE);
    client_->lifes = 10;
    const std::size_t c = sendAction(api::PLUS_LIFE);
    client_->lifes = 1;
    const std::size_t d = sendAction(api::PLUS_LIFE);
    answer(b, ScriptedReply::ok("13"));
    answer(c, ScriptedReply::failure());
    // A delivered reply that is no number grants nothing, just like the transport failure before
    // it.
    answer(d, ScriptedReply::ok("\"Invalid\""));
    answer(a, ScriptedReply::ok("16"));
    // b adds 5 and a adds 3, while c and d add nothing: 8. Reading lifes when a reply arrives
    // would give another sum, since it was changed after a, b and c were sent.
    EXPECT_EQ(client_->actual_lifes, 8);
    // The total comes from the reply that arrived last, which is a's although a was sent first.
    EXPECT_EQ(state_.lives, 16);
}

TEST_F(ApiClientTest, ALateReplyIsReadAsTheReplyToItsOwnAction) {
    const std::size_t user = sendAction(api::GET_USER);
    const std::size_t board = sendAction(api::GET_LEADERBOARD);
    // ACTION names the latest request sent, so it cannot tell which action an arriving reply
    // belongs to.
    EXPECT_EQ(client_->ACTION, api::GET_LEADERBOARD);
    answer(user, ScriptedReply::ok(R"({"id":1001,"lives":2,"score":10,"pos":5})"));
    EXPECT_TRUE(client_->isGetUser);
    // isDoneT has no value at all yet; the reply to GET_USER must not even set it to false.
    EXPECT_FALSE(client_->isDoneT.has_value());
    answer(board, ScriptedReply::ok("null"));
    EXPECT_EQ(client_->isDoneT, true);

    // The campaign home's fire-and-forget add is never read as a life grant.
    client_->lifes = 2;
    const std::size_t add = sendAction(api::ADD_LEADERBOARD);
    const std::size_t plus = sendAction(api::PLUS_LIFE);
    answer(add, ScriptedReply::ok("9"));
    EXPECT_FALSE(client_->isPlus);
    // The 2 lives waiting to be bought are not used up by the other action's reply, so the
    // purchase can still count them.
    EXPECT_EQ(client_->lifes, 2);
    answer(plus, ScriptedReply::ok("5"));
    EXPECT_TRUE(client_->isPlus);
    EXPECT_EQ(state_.lives, 5);
}

// ACTION is emptied when the campaign reply has been handled, unless another action has been sent
// in the meantime; emptying it then would erase the newer name.
TEST_F(ApiClientTest, ActionIsClearedAfterTheCampaignDocumentOnlyWhileItIsCurrent) {
    const std::string doc = R"({"Games":{},"Campaigns":[{"Campaign":{"Campaign_id":8,"Campaign":"Active"}}]})";
    roundTrip(api::GET_CAMPAIGN, ScriptedReply::ok(doc));
    EXPECT_EQ(client_->isCampaignActive, true);
    EXPECT_EQ(client_->ACTION, "");
    // The local string named doc does not hide the namespace here, because a name before "::" is
    // looked up only among namespaces and types.
    EXPECT_EQ(files_.openData2(doc::jsonSkin), doc);

    const std::size_t campaign = sendAction(api::GET_CAMPAIGN);
    sendAction(api::GET_USER);
    answer(campaign, ScriptedReply::ok(doc));
    EXPECT_EQ(client_->ACTION, api::GET_USER);
}

// Sends requests that carry known secrets, captures the log and searches each line for them. It
// also requires the action and status lines to be there, so that an empty log cannot pass.
TEST_F(ApiClientTest, LogLinesShowActionAddressAndStatusButNoSecret) {
    engine::testing::LogCapture log;
    engine::setLogToStdout(false);
    state_.userData.password = "5f933566e6a228758725650790720349";
    // The three round trips cover an accepted reply, a refused one and a transport failure,
    // because each may log differently.
    roundTrip(api::LOGIN, ScriptedReply::ok(R"({"id":1001,"token":"tok-reply-secret","lives":6})"));
    roundTrip(api::SIGN, ScriptedReply::ok("null"));
    roundTrip(api::SEND_SCORE, ScriptedReply::failure());
    engine::setLogToStdout(true);
    // The copy is taken before the campaign request below, whose lines are checked by a capture of
    // their own.
    const std::vector<std::string> lines = log.lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("[API]-----> LOGIN POST http://backend.test:8765/user/login"), std::string::npos);
    // The campaign document's address carries the player's e-mail in its query.
    {
        engine::testing::LogCapture fetch(true);
        sendAction(api::GET_CAMPAIGN);
        // The whole line must end after the path: the query with the e-mail is left out of the
        // log, although it is part of the address really requested.
        EXPECT_EQ(fetch.count("[API]-----> GET_CAMPAIGN GET http://backend.test:8765/backend/json"), 1)
            << fetch.joined();
        EXPECT_EQ(fetch.countContaining("ana.lopez"), 0);
    }
    bool sawStatus = false;
    for (const auto& l : lines) {
        sawStatus = sawStatus || l.find("[API]-----> LOGIN status 200") != std::string::npos;
        // The list holds the stored token and session token, the token from the reply, the
        // password and the signing keys. The last two entries are names from the signature header,
        // so logging that header is caught even if its values change.
        for (const std::string secret :
             {"tok-secret-123", "tok-reply-secret", "EAAfb-session-secret", "5f933566e6a228758725650790720349",
              "consumer-secret-value", "token-secret-value", "score-key-secret", "oauth_signature", "Authorization"})
            EXPECT_EQ(l.find(secret), std::string::npos) << l;
    }
    EXPECT_TRUE(sawStatus);
}

} // namespace
} // namespace plinkora
