// The social log-in service: the fake end to end, the sandbox's drawn dialogs reaching
// the same events, and Graph requests over HTTP against a loopback stub.
#include "platform_fixture.hpp"

#include "engine/platform/facebook.hpp"

#include <cmath>
#include <mutex>

namespace {

using engine::DesktopFacebook;
using engine::FacebookControl;
using engine::FacebookLoginEvent;
using engine::FakeFacebook;
using engine::FeedDialogParams;
using engine::FeedDialogResult;
using engine::GraphReply;
using engine::Scope;
using Phase = FacebookLoginEvent::Phase;
using LA = FacebookControl::LoginAnswer;

// Not sorted, so comparing it with the recorded request also shows that the order is kept.
const std::vector<std::string> kPermissions = {"user_friends", "email", "user_birthday"};
// In order: link, picture, name, caption and description. The link and the caption hold the same
// text.
const FeedDialogParams kFeed = {"http://land/", "http://pic.png", "Plinkora", "http://land/", "Juega ya"};

class Facebook : public plktest::PlatformTest {
  protected:
    Scope app;
    std::vector<FacebookLoginEvent> logins;
    engine::FacebookLoginListener record = [this](const FacebookLoginEvent& e) { logins.push_back(e); };
};

TEST_F(Facebook, FakeLogInEndsAsAnsweredAndRecordsWhatWasAsked) {
    struct Case {
        LA answer;
        Phase phase;
        std::string token;
    };
    const std::vector<Case> cases = {
        {LA::login, Phase::login, "tok-1"},
        {LA::cancel, Phase::loginCancelled, ""},
        {LA::fail, Phase::loginFailed, ""},
    };
    for (const auto& c : cases) {
        logins.clear();
        // A new service for each case, so a token from the log-in case cannot hide a wrong one
        // after a cancel or a failure.
        FakeFacebook fb(*engine, "tok-1", 1700000000);
        EXPECT_FALSE(fb.answerLogin(c.answer)) << "answered with nothing pending";
        fb.login("100000000000001", kPermissions, app, record);
        ASSERT_TRUE(fb.loginPending());
        ASSERT_EQ(fb.logins().size(), 1u);
        EXPECT_EQ(fb.logins()[0].appId, "100000000000001");
        EXPECT_EQ(fb.logins()[0].permissions, kPermissions);
        EXPECT_TRUE(fb.answerLogin(c.answer));
        EXPECT_FALSE(fb.loginPending());
        // The answer only queues the event. Code that starts or answers a log-in can therefore
        // finish its own work before its listener runs.
        EXPECT_TRUE(logins.empty()) << "delivered inside the call";
        frames();
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].phase, c.phase);
        EXPECT_EQ(logins[0].token, c.token);
        // The service keeps the token only after a successful log-in; for the other two answers
        // both this and the event's token are empty.
        EXPECT_EQ(fb.accessToken(), c.token);
        if (c.phase == Phase::login) {
            EXPECT_EQ(logins[0].expiry, 1700000000);
        }
        if (c.phase == Phase::loginFailed) {
            EXPECT_FALSE(logins[0].errorText.empty());
        }
    }
}

TEST_F(Facebook, ALaterLogInReplacesTheListenerAndAnEndedScopeHearsNothing) {
    FakeFacebook fb(*engine);
    std::vector<FacebookLoginEvent> first;
    fb.login("id", kPermissions, app, [&](const FacebookLoginEvent& e) { first.push_back(e); });
    // Asked while the first log-in is still open. It takes the first one's place, so a single
    // answer gives a single event, to the later listener.
    fb.login("id", {"publish_actions"}, app, record);
    fb.answerLogin(LA::login);
    frames();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(logins.size(), 1u);

    {
        Scope screen;
        // The scope ends with the log-in still open. The answer below then has nobody to tell, and
        // the count stays at the one event from before.
        fb.login("id", kPermissions, screen, record);
    }
    fb.answerLogin(LA::login);
    frames();
    EXPECT_EQ(logins.size(), 1u);
}

TEST_F(Facebook, FakeGraphRequestsWaitForTheirAnswerOrAPresetOne) {
    FakeFacebook fb(*engine, "tok");
    // The log-in comes first because the recorded request is expected to carry its token, "tok".
    fb.login("id", kPermissions, app, record);
    fb.answerLogin(LA::login);
    frames();

    std::vector<GraphReply> replies;
    auto keep = [&](const GraphReply& r) { replies.push_back(r); };
    fb.request("me", "GET", {{"fields", "id,name"}}, app, keep);
    // Frames alone never complete a fake request; without a preset reply it stays pending until
    // answerGraph.
    frames(2);
    EXPECT_TRUE(replies.empty());
    ASSERT_EQ(fb.pendingGraphRequests(), 1u);
    ASSERT_EQ(fb.graphRequests().size(), 1u);
    EXPECT_EQ(fb.graphRequests()[0].path, "me");
    EXPECT_EQ(fb.graphRequests()[0].method, "GET");
    EXPECT_EQ(fb.graphRequests()[0].params, (engine::GraphParams{{"fields", "id,name"}}));
    EXPECT_EQ(fb.graphRequests()[0].token, "tok");
    EXPECT_TRUE(fb.answerGraph(FakeFacebook::jsonReply(R"({"id":"7","name":"Ana"})")));
    // The one request has been answered, so there is nothing left for a second reply.
    EXPECT_FALSE(fb.answerGraph(FakeFacebook::jsonReply("{}")));
    frames();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].response, R"({"id":"7","name":"Ana"})");
    // The reply holds the raw text and, when it parses, the JSON value too. This check guards the
    // dereference on the next line.
    ASSERT_TRUE(replies[0].json);
    EXPECT_EQ((*replies[0].json)["id"], "7");

    // A preset reply belongs to its path and answers the next request for "me" without
    // answerGraph. Text that is not JSON is no error: the response is kept and the parsed value is
    // left empty.
    fb.setGraphReply("me", FakeFacebook::jsonReply("not json"));
    fb.request("me", "GET", {}, app, keep);
    frames();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_FALSE(replies[1].isError);
    EXPECT_EQ(replies[1].response, "not json");
    EXPECT_FALSE(replies[1].json);
}

TEST_F(Facebook, GraphPathsThatCouldLeaveThePathAreRefused) {
    struct Case {
        const char* path;
        bool ok;
    };
    // A segment of one or two dots is refused wherever it stands, but dots inside a longer name
    // are fine, so "me/../x" fails and "me..x" passes. Characters that would start a query or a
    // fragment, spaces, line breaks and backslashes are refused too.
    const std::vector<Case> cases = {
        {"me", true},    {"me/feed", true},   {"123/picture", true}, {"", false},    {"me?x=1", false},
        {"me#f", false}, {"../oauth", false}, {"me/../x", false},    {"a b", false}, {"me\nHost: x", false},
        {"./me", false}, {"a\\b", false},     {"me..x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::isGraphPath(c.path), c.ok) << c.path;

    FakeFacebook fb(*engine);
    std::vector<GraphReply> replies;
    // A refused path still reaches the listener, as an error, so the caller is not left waiting;
    // nothing is added to the pending requests.
    fb.request("../me", "GET", {}, app, [&](const GraphReply& r) { replies.push_back(r); });
    frames();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].isError);
    EXPECT_EQ(fb.pendingGraphRequests(), 0u);
}

TEST_F(Facebook, FakeFeedDialogRecordsItsParametersAndEndsInASuccessAddressOrNone) {
    FakeFacebook fb(*engine);
    std::vector<FeedDialogResult> results;
    auto keep = [&](const FeedDialogResult& r) { results.push_back(r); };
    fb.showFeedDialog(kFeed, app, keep);
    ASSERT_EQ(fb.dialogs().size(), 1u);
    EXPECT_EQ(fb.dialogs()[0].link, "http://land/");
    EXPECT_EQ(fb.dialogs()[0].picture, "http://pic.png");
    EXPECT_EQ(fb.dialogs()[0].name, "Plinkora");
    EXPECT_EQ(fb.dialogs()[0].caption, "http://land/");
    EXPECT_EQ(fb.dialogs()[0].description, "Juega ya");
    // The first dialog is answered before the second opens. Both results wait for the one frame
    // below and arrive in the order of the answers.
    EXPECT_TRUE(fb.answerDialog(true));
    EXPECT_FALSE(fb.answerDialog(true));
    fb.showFeedDialog(kFeed, app, keep);
    fb.answerDialog(false);
    frames();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[0].url);
    // Only the start of the address is fixed; callers tell success by this prefix and a cancelled
    // dialog by the missing address.
    EXPECT_EQ(results[0].url->rfind("fbconnect://success", 0), 0u);
    EXPECT_FALSE(results[1].url);
}

TEST_F(Facebook, SandboxLogInDialogButtonsReachTheLogInEvents) {
    // Gives the token's expiry a known base: with a life of 3600 s, and the frame staying within
    // the same second, it comes to 1700003600.
    engine->clock().setWall(1700000000);
    engine::Http http(engine::makeCurlTransport());
    struct Case {
        const char* button;
        Phase phase;
    };
    for (const Case c : {Case{"Log in", Phase::login}, Case{"Cancel", Phase::loginCancelled}}) {
        logins.clear();
        DesktopFacebook fb(*engine, http, {"http://127.0.0.1:1/graph", "Ana López", {}, 3600});
        fb.login("id", kPermissions, app, record);
        ASSERT_TRUE(shown("Log in as Ana López"));
        EXPECT_TRUE(fb.loginPending());
        ASSERT_TRUE(tap(c.button));
        // The tap closes the dialog and ends the pending state at once, while the event comes with
        // the next frame.
        EXPECT_FALSE(shown("Log in as Ana López")) << "the dialog stays after " << c.button;
        EXPECT_FALSE(fb.loginPending());
        frames();
        ASSERT_EQ(logins.size(), 1u) << c.button;
        EXPECT_EQ(logins[0].phase, c.phase);
        if (c.phase == Phase::login) {
            EXPECT_FALSE(logins[0].token.empty());
            EXPECT_EQ(fb.accessToken(), logins[0].token);
            // The wall clock carries fractions of a second and the expiry is whole, so the
            // fraction is dropped before the 3600 s are added.
            EXPECT_EQ(logins[0].expiry, static_cast<std::int64_t>(std::floor(engine->clock().wallSeconds())) + 3600);
        }
    }
}

TEST_F(Facebook, SandboxDialogTakesEveryTouchBeneathIt) {
    engine::Scope owner;
    int beneath = 0;
    // Big enough to lie under the point 5, 5 touched below, so a touch that gets past the dialog
    // is counted.
    auto under = engine::addRect(&engine->stage(), 160, 240, 320, 480);
    under->addTouchListener(
        [&](const engine::TouchEvent&) {
            ++beneath;
            return true;
        },
        owner);
    engine::Http http(engine::makeCurlTransport());
    DesktopFacebook fb(*engine, http, {"http://127.0.0.1:1", "Ana", {}, 3600});
    fb.login("id", kPermissions, app, record);
    // Aimed away from the buttons: the touch must neither reach the rectangle nor answer the
    // log-in, which answerLogin below still finds pending.
    engine->injectTouch(engine::TouchPhase::began, 5, 5);
    engine->injectTouch(engine::TouchPhase::ended, 5, 5);
    EXPECT_EQ(beneath, 0);
    // The failed phase is reached through the control here, as the test of the buttons covers just
    // Log in and Cancel.
    EXPECT_TRUE(fb.answerLogin(LA::fail));
    frames();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].phase, Phase::loginFailed);
    engine->injectTouch(engine::TouchPhase::began, 5, 5);
    engine->injectTouch(engine::TouchPhase::ended, 5, 5);
    // Two, because the listener counts the began and the ended touch separately.
    EXPECT_EQ(beneath, 2) << "touches beneath are still taken once the dialog is gone";
}

TEST_F(Facebook, SandboxFeedPreviewSharesOrCancels) {
    engine::Http http(engine::makeCurlTransport());
    DesktopFacebook fb(*engine, http, {"http://127.0.0.1:1", "Ana", {}, 3600});
    std::vector<FeedDialogResult> results;
    for (const char* button : {"Share", "Cancel"}) {
        fb.showFeedDialog(kFeed, app, [&](const FeedDialogResult& r) { results.push_back(r); });
        // The lookup needs the whole text to match, so this fixes the preview's layout: name,
        // address and description, each on its own line.
        ASSERT_TRUE(shown("Plinkora\nhttp://land/\nJuega ya"));
        ASSERT_TRUE(tap(button));
        EXPECT_FALSE(fb.dialogPending());
    }
    // Both answers are delivered by this frame, Share first, which the indexes below depend on.
    frames();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[0].url);
    EXPECT_EQ(results[0].url->rfind("fbconnect://success?post_id=", 0), 0u);
    EXPECT_FALSE(results[1].url);
}

// Filled by the stub server's threads and read by the test, hence the mutex. The three lists grow
// together, so one index means the same request in each.
struct Seen {
    std::mutex mu;
    std::vector<std::string> targets, bodies, methods;
};

TEST_F(Facebook, SandboxGraphRequestsGoOverHttpWithTheSessionToken) {
    engine::Scope owner;
    Seen seen;
    // The handlers keep a reference to seen, which is declared before the stub; the stub's
    // destructor joins its thread before seen goes away.
    plktest::LoopbackStub stub([&](httplib::Server& s) {
        auto h = [&](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard lock(seen.mu);
            seen.targets.push_back(q.target);
            seen.bodies.push_back(q.body);
            seen.methods.push_back(q.method);
            // One path gives valid JSON. Any other gives status 500 with HTML, for the case of an
            // answer that arrives but cannot be parsed.
            if (q.path == "/graph/me")
                r.set_content(R"({"id":"42","first_name":"Ana"})", "application/json");
            else {
                r.status = 500;
                r.set_content("<html>oops</html>", "text/html");
            }
        };
        // Matches any path, so a wrongly built address would be recorded and show up in the
        // comparison.
        s.Get(".*", h);
        s.Post(".*", h);
    });
    engine::Http http(engine::makeCurlTransport());
    // Replies come in only when the client is polled. Without this hook the waits below would run
    // until their time-out.
    engine->addFrameHook(
        engine::FramePhase::network, [&] { http.poll(); }, owner);
    // The base address ends in a slash; the path "me" must still give /graph/me, with no doubled
    // slash.
    DesktopFacebook fb(*engine, http, {stub.url("/graph/"), "Ana", {}, 3600});
    fb.login("id", kPermissions, app, record);
    fb.answerLogin(LA::login);
    frames();
    const std::string token = fb.accessToken();
    ASSERT_FALSE(token.empty());

    std::vector<GraphReply> replies;
    auto keep = [&](const GraphReply& r) { replies.push_back(r); };
    fb.request("me", "GET", {{"fields", "id,name,first_name"}}, app, keep);
    // Real traffic takes an unknown number of frames. Waiting here before the next request also
    // fixes the order in which the server sees the two.
    ASSERT_TRUE(framesUntil([&] { return replies.size() == 1; }));
    fb.request("me/feed", "POST", {{"message", "a b&c"}}, app, keep);
    ASSERT_TRUE(framesUntil([&] { return replies.size() == 2; }));

    EXPECT_FALSE(replies[0].isError);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].response, R"({"id":"42","first_name":"Ana"})");
    ASSERT_TRUE(replies[0].json);
    EXPECT_EQ((*replies[0].json)["id"], "42");
    // An HTTP status of 500 is not an error in this sense: the server did answer, and the caller
    // learns the rest from the status and the empty JSON.
    EXPECT_FALSE(replies[1].isError);
    EXPECT_EQ(replies[1].status, 500);
    EXPECT_FALSE(replies[1].json);

    std::lock_guard lock(seen.mu);
    ASSERT_EQ(seen.targets.size(), 2u);
    EXPECT_EQ(seen.methods[0], "GET");
    // GET parameters go into the query, with commas left as they are and the token added last.
    EXPECT_EQ(seen.targets[0], "/graph/me?fields=id,name,first_name&access_token=" + token);
    EXPECT_EQ(seen.methods[1], "POST");
    EXPECT_EQ(seen.targets[1], "/graph/me/feed");
    // POST parameters go into the body instead. The space becomes %20 and the ampersand %26; left
    // plain, the ampersand would split the message into two parameters.
    EXPECT_EQ(seen.bodies[1], "message=a%20b%26c&access_token=" + token);
}

TEST_F(Facebook, SandboxGraphTransportFailureAndRefusedPathSendNothingUsable) {
    engine::Scope owner;
    engine::Http http(engine::makeCurlTransport());
    engine->addFrameHook(
        engine::FramePhase::network, [&] { http.poll(); }, owner);
    // The port was just found free, so the connection is expected to fail.
    DesktopFacebook fb(*engine, http, {"http://127.0.0.1:" + std::to_string(plktest::freePort()), "Ana", {}, 3600});
    std::vector<GraphReply> replies;
    auto keep = [&](const GraphReply& r) { replies.push_back(r); };
    fb.request("me", "GET", {}, app, keep);
    // The question mark makes this path refused, so no second access_token can be slipped in
    // through it.
    fb.request("me?access_token=x", "GET", {}, app, keep);
    ASSERT_TRUE(framesUntil([&] { return replies.size() == 2; }));
    // One reply is a failed connection and the other a refused path. They may come in either
    // order, so both are held to the same checks.
    for (const auto& r : replies) {
        EXPECT_TRUE(r.isError);
        EXPECT_FALSE(r.json);
    }
    // Neither failure may leave a request behind in the client.
    EXPECT_EQ(http.pending(), 0u);
}

} // namespace
