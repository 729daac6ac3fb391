// The HTTP client over the scripted transport: offline mode, owner scopes, download
// names, and the scripted transport's own recording and timing.
#include "engine/files.hpp"
#include "engine/http.hpp"
#include "engine/scripted_transport.hpp"

#include "test_servers.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Scope;
using engine::ScriptedReply;
using engine::ScriptedTransport;

// Hands the scripted transport over to Http but keeps a raw pointer to it, so a test can script
// replies and read recorded requests after ownership has moved. The pointer is valid for as long
// as http lives.
struct Fixture {
    ScriptedTransport* scripted = nullptr;
    std::unique_ptr<Http> http;
    Fixture() {
        auto t = std::make_unique<ScriptedTransport>();
        // Has to be taken before the move below, which leaves t empty.
        scripted = t.get();
        http = std::make_unique<Http>(std::move(t));
    }
};

HttpRequest get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

TEST(Http, AddressesAsLogsShowThem) {
    struct Case {
        const char* url;
        const char* forLog;
        const char* schemeAndHost;
    };
    // The edge cases are an IPv6 host, whose own colons must not be taken for the port separator,
    // and mailto, which has no "//" and so yields no scheme and host. Its "a@" stays in the log
    // form because it is not user info there.
    const Case cases[] = {
        {"http://127.0.0.1:8765/backend/json?email=ana.lopez@example.com", "http://127.0.0.1:8765/backend/json",
         "http://127.0.0.1"},
        {"https://cdn.example/p.png#frag", "https://cdn.example/p.png", "https://cdn.example"},
        {"plinkora://3", "plinkora://3", "plinkora://3"},
        {"plinkora://3?token=secret", "plinkora://3", "plinkora://3"},
        {"plinkora://3/x?t=1", "plinkora://3/x", "plinkora://3"},
        {"https://user:pw@host.example:8443/a?b", "https://host.example:8443/a", "https://host.example"},
        {"http://[::1]:80/x", "http://[::1]:80/x", "http://[::1]"},
        {"mailto:a@b.c?subject=x", "mailto:a@b.c", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::addressForLog(c.url), c.forLog) << c.url;
        EXPECT_EQ(engine::schemeAndHost(c.url), c.schemeAndHost) << c.url;
    }
}

TEST(Http, OfflineFailsEveryNewRequestOnTheNextPoll) {
    Fixture f;
    // The rule would answer any request, so the error seen while offline can come from the client
    // alone and not from a reply that was never scripted.
    f.scripted->addRule([](const auto&) { return true; }, ScriptedReply::ok("pong"));
    Scope scope;
    std::vector<HttpResponse> got;
    auto record = [&](const HttpResponse& r) { got.push_back(r); };

    f.http->setOffline(true);
    f.http->request(get("http://h/a"), scope, record);
    EXPECT_TRUE(got.empty()); // not from inside request()
    EXPECT_EQ(f.http->pending(), 1u);
    f.http->poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isError);
    EXPECT_EQ(got[0].phase, "ended");
    EXPECT_TRUE(f.scripted->requests().empty()); // nothing reached the wire

    f.http->setOffline(false);
    // Same scope and same recorder as before: going back online needs no new client, and the new
    // completion lands behind the offline one.
    f.http->request(get("http://h/b"), scope, record);
    f.http->poll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].isError);
    EXPECT_EQ(got[1].response, "pong");
}

TEST(Http, ACompletionNeverReachesAnEndedOwner) {
    Fixture f;
    // Due on the third poll, while the scope below ends after the first, so the reply falls due
    // when its owner is already gone.
    f.scripted->queueReply(ScriptedReply::ok("late").after(3));
    int calls = 0;
    {
        Scope scene;
        f.http->request(get("http://h/x"), scene, [&](const HttpResponse&) { ++calls; });
        f.http->poll();
    } // the scene is destroyed with its request in flight
    // One poll has passed, so the reply falls due on the second of these; the rest would show a
    // late delivery.
    for (int i = 0; i < 5; ++i)
        f.http->poll();
    EXPECT_EQ(calls, 0);
    // A request whose owner has ended still leaves the pending count; otherwise it would stay
    // there for good.
    EXPECT_EQ(f.http->pending(), 0u);
    ASSERT_EQ(f.scripted->requests().size(), 1u); // it still went out
}

TEST(Http, DownloadRefusesUnsafeNamesWithoutTouchingTheDisk) {
    Fixture f;
    f.scripted->addRule([](const auto&) { return true; }, ScriptedReply::ok("img"));
    plktest::TempDir dir;
    // The two folders differ in the flag: with false, even the well-formed name "fine" is refused.
    engine::Folder docs(dir.path() / "docs", true);
    engine::Folder readOnly(dir.path() / "res", false);
    struct Case {
        const char* name;
        const engine::Folder* folder;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"tw_image_1_25", &docs, true}, {"../escape", &docs, false}, {"a/b", &docs, false},
        {"..", &docs, false},           {"", &docs, false},          {"fine", &readOnly, false},
    };
    Scope scope;
    for (const auto& c : cases) {
        std::optional<HttpResponse> got;
        // The transport's record grows over the whole loop, so each case is measured against the
        // count just before it: plus one when stored, unchanged when refused.
        const auto before = f.scripted->requests().size();
        // The callback writes to got, which dies with this round while scope lives on. The
        // completion therefore has to arrive in the single poll below, and the assertion after it
        // makes sure it did.
        f.http->download("http://h/p", *c.folder, c.name, {}, scope, [&](const HttpResponse& r) { got = r; });
        f.http->poll();
        ASSERT_TRUE(got) << c.name;
        // A refusal arrives as an error completion through poll(), in the same way as any other
        // failure.
        EXPECT_EQ(got->isError, !c.stored) << c.name;
        EXPECT_EQ(f.scripted->requests().size(), before + (c.stored ? 1 : 0)) << c.name;
    }
    EXPECT_EQ(docs.read("tw_image_1_25"), "img");
    // This is where "../escape" would have landed when resolved from docs.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "res"));
}

TEST(ScriptedTransport, RecordsRequestsAndDeliversOnTheChosenPolls) {
    Fixture f;
    auto& s = *f.scripted;
    // Matching rules win over the queue: the /track/ and /once requests leave the queued reply
    // alone, and "/queued", which matches no rule, takes it. Later requests find neither rule nor
    // queue and are held.
    s.replyWhenUrlContains("/track/", ScriptedReply::ok("1"));             // every analytics call
    s.replyWhenUrlContains("/once", ScriptedReply::failure("drop"), true); // only the first
    s.queueReply(ScriptedReply::ok("second", 201).after(3));
    Scope scope;
    std::vector<std::pair<std::string, HttpResponse>> got;
    auto send = [&](std::string url, std::string body = {}) {
        HttpRequest r;
        r.method = body.empty() ? "GET" : "POST";
        r.url = url;
        r.headers = {{"Content-Type", "text/plain"}};
        r.body = std::move(body);
        // url is captured by copy because it is local to this lambda and gone by the time the
        // reply comes.
        f.http->request(r, scope, [&got, url](const HttpResponse& resp) { got.emplace_back(url, resp); });
    };
    send("http://h/track/", "data=1");
    send("http://h/once");
    send("http://h/queued");
    send("http://h/held");
    send("http://h/once"); // the once-rule is spent: held as well

    ASSERT_EQ(s.requests().size(), 5u);
    EXPECT_EQ(s.requests()[0].method, "POST");
    EXPECT_EQ(s.requests()[0].body, "data=1");
    // The lookup ignores case: the header was set as "Content-Type".
    EXPECT_EQ(s.requests()[0].header("content-type"), "text/plain");
    // Held requests are given as indexes into requests(): 3 is /held and 4 the second /once. The
    // queued one is not listed, since its reply is already chosen and merely not due.
    EXPECT_EQ(s.held(), (std::vector<std::size_t>{3, 4}));

    f.http->poll(); // poll 1: the rule replies
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].second.response, "1");
    EXPECT_TRUE(got[1].second.isError);
    EXPECT_EQ(got[1].second.errorText, "drop");

    // complete() takes the same index and reports whether the request was still waiting. A 500
    // counts as a reply, so isError stays false below.
    EXPECT_TRUE(s.complete(3, ScriptedReply::ok("<html>", 500)));
    EXPECT_FALSE(s.complete(0, ScriptedReply::ok("again"))); // already answered
    f.http->poll();                                          // poll 2
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].first, "http://h/held");
    EXPECT_EQ(got[2].second.status, 500);
    EXPECT_FALSE(got[2].second.isError);

    f.http->poll(); // poll 3: the queued reply was due after three polls
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].second.response, "second");
    EXPECT_EQ(got[3].second.status, 201);
    EXPECT_EQ(f.http->pending(), 1u); // the second /once is still held
}

TEST(ScriptedTransport, RequestsStartedByACompletionWaitForALaterPoll) {
    Fixture f;
    f.scripted->addRule([](const auto&) { return true; }, ScriptedReply::ok("r"));
    Scope scope;
    int done = 0;
    // A named std::function, captured by reference, lets the callback pass itself on to the next
    // request. It has to outlive the polls that call it.
    std::function<void(const HttpResponse&)> chain = [&](const HttpResponse&) {
        // Completions one and two each start another request and the third stops, which makes
        // three requests in all.
        if (++done < 3) f.http->request(get("http://h/next"), scope, chain);
    };
    f.http->request(get("http://h/first"), scope, chain);
    for (int poll = 1; poll <= 3; ++poll) {
        f.http->poll();
        // If a request started inside a completion were answered in the same poll, done would jump
        // to 3 on the first round.
        EXPECT_EQ(done, poll);
    }
}

TEST(Http, RepliesAskedForAsJsonAreDecodedWhateverTheTransport) {
    Fixture f;
    f.scripted->replyWhenUrlContains("/doc", ScriptedReply::ok(R"({"Campaigns":[1,2]})"));
    f.scripted->replyWhenUrlContains("/page", ScriptedReply::ok("<html>no</html>", 500));
    Scope scope;
    std::vector<HttpResponse> got;
    for (const char* url : {"http://h/doc", "http://h/page"}) {
        HttpRequest r = get(url);
        r.decodeJson = true;
        f.http->request(r, scope, [&](const HttpResponse& resp) { got.push_back(resp); });
    }
    f.http->request(get("http://h/doc"), scope, [&](const HttpResponse& resp) { got.push_back(resp); });
    f.http->poll();
    ASSERT_EQ(got.size(), 3u);
    ASSERT_TRUE(got[0].json);
    EXPECT_EQ(got[0].json->at("Campaigns").size(), 2u);
    ASSERT_TRUE(got[1].json);
    // A body that is not JSON gives a present but discarded value, while a request that did not
    // ask gives no value at all. Callers have to check both.
    EXPECT_TRUE(got[1].json->is_discarded());
    EXPECT_FALSE(got[2].json); // not asked for
}

TEST(ScriptedTransport, DownloadsCapsAndKeepBodyBehaveLikeTheWire) {
    Fixture f;
    plktest::TempDir dir;
    engine::Folder docs(dir.path(), true);
    // Existing content makes a kept file and a replaced one tell apart.
    ASSERT_TRUE(docs.write("pic", "old"));
    f.scripted->replyWhenUrlContains("/gone", ScriptedReply::ok("not found", 404));
    f.scripted->replyWhenUrlContains("/pic", ScriptedReply::ok("new"));
    f.scripted->replyWhenUrlContains("/big", ScriptedReply::ok(std::string(50, 'x')));
    Scope scope;
    std::vector<HttpResponse> got;
    auto rec = [&](const HttpResponse& r) { got.push_back(r); };

    f.http->download("http://h/gone", docs, "pic", {}, scope, rec);
    f.http->poll();
    EXPECT_EQ(docs.read("pic"), "old");
    f.http->download("http://h/pic", docs, "pic", {}, scope, rec);
    f.http->poll();
    EXPECT_EQ(docs.read("pic"), "new");

    HttpRequest capped = get("http://h/big");
    capped.limits.maxReplyBytes = 10;
    // Both requests go to the same 50-byte reply and finish in one poll, in the order sent: the
    // one capped at 10 bytes is got[2], the probe got[3].
    f.http->request(capped, scope, rec);
    HttpRequest probe = get("http://h/big");
    probe.keepBody = false;
    f.http->request(probe, scope, rec);
    f.http->poll();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_FALSE(got[0].isError);
    // A 404 is no error, so the missing file is what tells the caller that nothing was stored.
    EXPECT_FALSE(got[0].file);
    ASSERT_TRUE(got[1].file);
    EXPECT_EQ(*got[1].file, docs.pathOf("pic"));
    EXPECT_TRUE(got[2].isError);
    EXPECT_FALSE(got[3].isError);
    EXPECT_EQ(got[3].response, "");
}

} // namespace
