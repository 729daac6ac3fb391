// The curl transport against loopback servers: exact request bytes, decoding on request,
// replies of any status, transport failures, redirects, caps and downloads.
#include "test_servers.hpp"

#include "engine/files.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using engine::Headers;
using engine::Http;
using engine::HttpLimits;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Scope;
using plktest::RawServer;

std::string replacePort(std::string s, int port) {
    const std::string key = "{PORT}";
    for (auto at = s.find(key); at != std::string::npos; at = s.find(key))
        s.replace(at, key.size(), std::to_string(port));
    return s;
}

// Runs one request to completion through the frame-style poll.
HttpResponse fetch(Http& http, HttpRequest req) {
    // Should polling end without a completion, leaving the function ends this scope too, so a late
    // reply cannot write to the got that has gone.
    Scope scope;
    std::optional<HttpResponse> got;
    http.request(std::move(req), scope, [&](const HttpResponse& r) { got = r; });
    plktest::pollUntil(http, [&] { return got.has_value(); });
    EXPECT_TRUE(got.has_value()) << "no completion";
    // An error response stands in for a missing one, so callers can go on with their checks
    // without testing an optional.
    return got.value_or(engine::transportFailure("no completion"));
}

// Compares the raw bytes the server read, so a header that libcurl adds, drops, repeats or moves
// shows up as a difference.
TEST(HttpCurl, SendsExactlyTheCallersHeaders) {
    struct Case {
        const char* what;
        std::string method;
        Headers headers;
        std::string body;
        std::string expected; // the whole request, {PORT} for the server's port
    };
    // Each case guards against something libcurl does by itself: adding Accept or a form
    // Content-Type, sending Expect: 100-continue with large posts, or dropping a header given as a
    // name and colon with no value. Content-Length is written once, whether the caller gives it,
    // as with the 3 bytes of "a=b", or leaves it out; then it follows the caller's headers, even
    // for an empty post.
    const std::vector<Case> cases = {
        {"signed form post: caller's Content-Length is the only one",
         "POST",
         {{"Content-Type", "application/x-www-form-urlencoded"}, {"Content-Length", "3"}, {"Authorization", "OAuth x"}},
         "a=b",
         "POST /r HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 3\r\nAuthorization: OAuth x\r\n\r\na=b"},
        {"plain get: no Accept, no User-Agent", "GET", {}, "", "GET /r HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n\r\n"},
        {"Accept-Encoding given once, in place; no Expect even for a large body",
         "POST",
         {{"Accept-Encoding", "gzip"}, {"Content-Type", "text/plain"}},
         std::string(1100000, 'x'),
         "POST /r HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nAccept-Encoding: gzip\r\nContent-Type: text/plain\r\n"
         "Content-Length: 1100000\r\n\r\n" +
             std::string(1100000, 'x')},
        {"caller's Accept, empty value and lower-case names kept; no default Content-Type",
         "POST",
         {{"X-Empty", ""}, {"Accept", "*/*"}, {"connection", "keep-alive"}},
         "",
         "POST /r HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nX-Empty:\r\nAccept: */*\r\nconnection: keep-alive\r\n"
         "Content-Length: 0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        // A new server and client for each case keep requests() down to the one under test and
        // rule out a connection reused from the case before.
        RawServer raw([](int fd, const std::string&) { RawServer::send(fd, RawServer::reply("200 OK", "ok")); });
        Http http(engine::makeCurlTransport());
        HttpRequest req;
        req.method = c.method;
        req.url = raw.url("/r");
        req.headers = c.headers;
        req.body = c.body;
        const auto r = fetch(http, req);
        EXPECT_FALSE(r.isError) << c.what << ": " << r.errorText;
        EXPECT_EQ(r.response, "ok") << c.what;
        ASSERT_EQ(raw.requests().size(), 1u) << c.what;
        EXPECT_EQ(raw.requests()[0], replacePort(c.expected, raw.port())) << c.what;
    }
}

// The reply is the same in both halves and the request's Accept-Encoding header decides whether it
// is decoded. The compressed text is built with an explicit length because it contains zero bytes,
// at which a plain C string would end.
TEST(HttpCurl, CompressedRepliesDecodedOnlyWhenAsked) {
    // gzip of "hello, compressed world"
    const std::string gz(
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\xd7\x51\x48\xce\xcf\x2d\x28\x4a\x2d\x2e\x4e"
        "\x4d\x51\x28\xcf\x2f\xca\x49\x01\x00\x08\x9e\x34\x35\x17\x00\x00\x00",
        43);
    // The server compresses whatever the request says, so a difference in the result can come from
    // the client alone.
    RawServer raw([&](int fd, const std::string&) {
        RawServer::send(fd, RawServer::reply("200 OK", gz, "Content-Encoding: gzip\r\n"));
    });
    Http http(engine::makeCurlTransport());
    HttpRequest asked;
    asked.url = raw.url("/z");
    asked.headers = {{"Accept-Encoding", "gzip"}};
    EXPECT_EQ(fetch(http, asked).response, "hello, compressed world");

    // Without the header the body comes through byte for byte, although the reply is still marked
    // as gzip.
    HttpRequest notAsked;
    notAsked.url = raw.url("/z");
    EXPECT_EQ(fetch(http, notAsked).response, gz);
}

// isError speaks of the transport and status of the server: a 500 with its body is a completed
// exchange. Callers that need success have to look at both.
TEST(HttpCurl, AnyStatusIsACompletedReplyDeliveredFromPoll) {
    plktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
    });
    Http http(engine::makeCurlTransport());
    Scope scope;
    std::optional<HttpResponse> got;
    HttpRequest req;
    req.url = server.url("/boom");
    http.request(req, scope, [&](const HttpResponse& r) { got = r; });
    EXPECT_FALSE(got.has_value()); // never from inside request()
    plktest::pollUntil(http, [&] { return got.has_value(); });
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->isError);
    EXPECT_EQ(got->phase, "ended");
    EXPECT_EQ(got->status, 500);
    EXPECT_EQ(got->response, "server trouble");
    // The lookup takes the name in any case.
    EXPECT_EQ(engine::headerValue(got->headers, "content-type"), "text/plain");

    // keepBody=false: the reply is read but not kept.
    HttpRequest probe;
    probe.url = server.url("/ok");
    probe.keepBody = false;
    const auto p = fetch(http, probe);
    EXPECT_FALSE(p.isError);
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.response, "");
}

// A key and a self-signed certificate for 127.0.0.1, written as PEM files.
bool writeSelfSigned(const std::filesystem::path& cert, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    X509* x = X509_new();
    if (!pkey || !x) return false;
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    // Valid from now for 3600 seconds, so an expired certificate is not what makes the TLS case
    // fail.
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    // The first -1 lets OpenSSL measure the string, the second appends the entry at the end of the
    // name, and 0 starts a new name component.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed. The signature
    // below covers the fields set so far, so it has to come after them.
    X509_set_issuer_name(x, name);
    X509_sign(x, pkey, EVP_sha256());
    FILE* fc = std::fopen(cert.c_str(), "wb");
    FILE* fk = std::fopen(key.c_str(), "wb");
    // The null cipher writes the key unencrypted, so the server can load it without asking for a
    // passphrase.
    const bool ok =
        fc && fk && PEM_write_X509(fc, x) && PEM_write_PrivateKey(fk, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    if (fc) std::fclose(fc);
    if (fk) std::fclose(fk);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return ok;
}

// Gathers the ways a transfer can fail and expects one shape for each: isError set, phase "ended",
// an empty response and some error text.
TEST(HttpCurl, TransportFailuresEndAsErrorCompletions) {
    plktest::TempDir dir;
    // The files must exist before the server below is built, because it loads them in its
    // constructor.
    ASSERT_TRUE(writeSelfSigned(dir.path() / "cert.pem", dir.path() / "key.pem"));
    httplib::SSLServer tls((dir.path() / "cert.pem").c_str(), (dir.path() / "key.pem").c_str());
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    // Binding is split from listening so that the port is known here, before the thread starts.
    const int tlsPort = tls.bind_to_any_port("127.0.0.1");
    std::thread tlsThread([&] { tls.listen_after_bind(); });
    // stop() at the end has an effect on a running server, so the test does not go on until the
    // accept loop is up.
    while (!tls.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const auto reply200 = [](int fd, const std::string&) { RawServer::send(fd, RawServer::reply("200 OK", "plain")); };
    RawServer plain(reply200);
    RawServer hangUp([](int, const std::string&) {});
    // Promises 1000 bytes and sends 13, so the client has a good status line and part of a body
    // when the connection ends.
    RawServer reset([](int fd, const std::string&) {
        RawServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little");
    });
    // Answers after 1500 ms, three times the 500 ms the matching case allows.
    RawServer slow([](int fd, const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        RawServer::send(fd, RawServer::reply("200 OK", "late"));
    });
    RawServer big(
        [](int fd, const std::string&) { RawServer::send(fd, RawServer::reply("200 OK", std::string(5000, 'b'))); });
    // No Content-Length here, so the cap cannot be judged from the head and has to be applied to
    // the bytes as they arrive.
    RawServer bigUnsized([](int fd, const std::string&) {
        RawServer::send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'u'));
    });
    RawServer toFtp([](int fd, const std::string&) {
        RawServer::send(fd, RawServer::reply("302 Found", "", "Location: ftp://127.0.0.1/x\r\n"));
    });
    // Every path redirects again, so following ends at the limit and not at a page.
    RawServer loop([](int fd, const std::string&) {
        RawServer::send(fd, RawServer::reply("302 Found", "", "Location: /again\r\n"));
    });

    struct Case {
        const char* what;
        std::string url;
        HttpLimits limits;
    };
    // Short limits keep the two waiting cases to about half a second; the other cases keep the
    // default timeouts.
    HttpLimits quick;
    quick.connectTimeoutMs = 500;
    quick.totalTimeoutMs = 500;
    HttpLimits capped;
    capped.maxReplyBytes = 100;
    HttpLimits twoRedirects;
    twoRedirects.maxRedirects = 2;
    // The unreachable host is in a block reserved for documentation. Whether the network rejects
    // it at once or stays silent until the time-out, the result is an error. The "TLS peer not
    // verified" case reaches a working server and must fail on its self-signed certificate alone.
    const std::vector<Case> cases = {
        {"refused port", "http://127.0.0.1:" + std::to_string(plktest::closedPort()) + "/", {}},
        {"closed without a reply", hangUp.url("/"), {}},
        {"reset in the middle of the body", reset.url("/"), {}},
        {"time-out", slow.url("/"), quick},
        {"unreachable host", "http://192.0.2.1/", quick},
        {"reply over the cap, length announced", big.url("/"), capped},
        {"reply over the cap, length unknown", bigUnsized.url("/"), capped},
        {"TLS to a plain server", "https://127.0.0.1:" + std::to_string(plain.port()) + "/", {}},
        {"TLS peer not verified", "https://127.0.0.1:" + std::to_string(tlsPort) + "/", {}},
        {"scheme other than http(s)", "file:///etc/hostname", {}},
        {"redirect to another scheme", toFtp.url("/"), {}},
        {"too many redirects", loop.url("/"), twoRedirects},
        {"not an address", "::nonsense", {}},
    };
    // All at once: one stuck transfer must not hold up the others.
    Http http(engine::makeCurlTransport());
    Scope scope;
    // Sized before any request starts, so that each callback can fill its own slot and the order
    // of the failures does not matter.
    std::vector<std::optional<HttpResponse>> got(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HttpRequest req;
        req.url = cases[i].url;
        req.limits = cases[i].limits;
        // i is copied, since the loop variable has moved on by the time the reply comes.
        http.request(req, scope, [&got, i](const HttpResponse& r) { got[i] = r; });
    }
    plktest::pollUntil(http, [&] {
        for (const auto& g : got) {
            if (!g) return false;
        }
        return true;
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(got[i].has_value()) << cases[i].what << ": no completion";
        EXPECT_TRUE(got[i]->isError) << cases[i].what;
        EXPECT_EQ(got[i]->phase, "ended") << cases[i].what;
        // Bytes received before the failure are not handed out: the 13 from the cut reply and the
        // start of the oversized ones are dropped.
        EXPECT_EQ(got[i]->response, "") << cases[i].what;
        EXPECT_FALSE(got[i]->errorText.empty()) << cases[i].what;
    }
    EXPECT_EQ(http.pending(), 0u);
    // Stopping makes listen_after_bind() return, which lets the join finish. The thread has to be
    // joined before it is destroyed, or the program terminates.
    tls.stop();
    tlsThread.join();
}

TEST(HttpCurl, RedirectsFollowedUpToTheLimit) {
    plktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/end"); });
        s.Get("/end",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("arrived", "text/plain"); });
    });
    Http http(engine::makeCurlTransport());
    HttpRequest follow;
    follow.url = server.url("/hop");
    const auto r = fetch(http, follow);
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.response, "arrived");

    HttpRequest stay = follow;
    // Zero means the redirect itself is the answer: the 302 comes back as a completed reply. A
    // limit above zero that runs out is an error instead, as in the "too many redirects" case.
    stay.limits.maxRedirects = 0;
    const auto s = fetch(http, stay);
    EXPECT_FALSE(s.isError);
    EXPECT_EQ(s.status, 302);
}

TEST(HttpCurl, DownloadReplacesTheFileOnlyOnA2xxReply) {
    plktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/new",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("new picture", "image/png"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/html");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html>oops</html>", "text/html");
        });
    });
    // Promises 500 bytes and sends 11. The 200 in its head must not be enough to replace the file.
    RawServer cut([](int fd, const std::string&) {
        RawServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nhalf a pict");
    });
    struct Case {
        const char* what;
        std::string url;
        bool isError;
        long status;
        std::string after; // the file's content afterwards
    };
    // The cut transfer reports status 0 although a 200 head had arrived, so status cannot be used
    // to tell how far a failed transfer got.
    const std::vector<Case> cases = {
        {"200 stores the reply", server.url("/new"), false, 200, "new picture"},
        {"404 keeps the old file", server.url("/missing"), false, 404, "old picture"},
        {"500 keeps the old file", server.url("/broken"), false, 500, "old picture"},
        {"a cut transfer keeps the old file", cut.url("/"), true, 0, "old picture"},
    };
    Http http(engine::makeCurlTransport());
    for (const auto& c : cases) {
        // Each case starts from a folder holding just the old picture, so a leftover found below
        // belongs to that case.
        plktest::TempDir dir;
        engine::Folder docs(dir.path(), true);
        ASSERT_TRUE(docs.write("fondo_k_7", "old picture"));
        Scope scope;
        std::optional<HttpResponse> got;
        http.download(c.url, docs, "fondo_k_7", {}, scope, [&](const HttpResponse& r) { got = r; });
        plktest::pollUntil(http, [&] { return got.has_value(); });
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->isError, c.isError) << c.what;
        EXPECT_EQ(got->status, c.status) << c.what;
        // file is set when the reply was stored, and is thus the one field that tells a caller the
        // picture on disk is new.
        EXPECT_EQ(got->file.has_value(), c.status == 200) << c.what;
        EXPECT_EQ(docs.read("fondo_k_7"), c.after) << c.what;
        // Nothing but the document itself is left in the folder.
        std::size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            ++entries;
            EXPECT_EQ(e.path().filename(), "fondo_k_7") << c.what;
        }
        // A temporary file left behind by a refused or cut download would raise this count.
        EXPECT_EQ(entries, 1u) << c.what;
    }
}

// A transfer that is queued or waiting for its reply leaves nothing on disk: a run killed
// then has no orphan to leave. The file appears with the body's first byte.
TEST(HttpCurl, DownloadOpensItsFileOnlyWhenTheBodyStarts) {
    // Steps the server thread and the test through the reply in turn: the server sets 1, the test
    // sets 2 and 3. It is atomic because both threads use it.
    std::atomic<int> stage{0}; // 1: request read; 2: send the head; 3: send the body
    RawServer slow([&](int fd, const std::string&) {
        stage = 1;
        while (stage < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RawServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n");
        while (stage < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RawServer::send(fd, "picture");
    });
    plktest::TempDir dir;
    const engine::Folder docs(dir.path(), true);
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        return names;
    };
    Http http(engine::makeCurlTransport());
    Scope scope;
    std::optional<HttpResponse> got;
    http.download(slow.url("/pic"), docs, "Prize1_8", {}, scope, [&](const HttpResponse& r) { got = r; });
    // At stage 1 the server has the whole request and has sent nothing, so the transfer is waiting
    // for its head.
    plktest::pollUntil(http, [&] { return stage == 1; });
    EXPECT_TRUE(entries().empty());
    stage = 2;
    // No event marks that the head has been handled, so the client gets 20 polls over at least 40
    // ms to read it before the folder is looked at.
    for (int i = 0; i < 20; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(entries().empty()) << "the head alone makes no file";
    stage = 3;
    plktest::pollUntil(http, [&] { return got.has_value(); });
    ASSERT_TRUE(got);
    EXPECT_EQ(docs.read("Prize1_8"), "picture");
    EXPECT_EQ(entries(), std::vector<std::string>{"Prize1_8"});

    // A 2xx reply without a body is stored as an empty picture, as any 2xx reply is.
    RawServer empty([](int fd, const std::string&) { RawServer::send(fd, RawServer::reply("200 OK", "")); });
    // Without the reset the next wait would end at once on the first download's reply.
    got.reset();
    http.download(empty.url("/pic"), docs, "Prize2_8", {}, scope, [&](const HttpResponse& r) { got = r; });
    plktest::pollUntil(http, [&] { return got.has_value(); });
    // With no body there is no first byte to open the file on, so the end of the transfer has to
    // create it.
    ASSERT_TRUE(got && got->file);
    EXPECT_EQ(docs.read("Prize2_8"), "");
    EXPECT_EQ(entries().size(), 2u);
}

// Storing a download waits on the disk off the frame thread: polls go on meanwhile, and a
// reply that ended after the download is held back until the download is stored.
TEST(HttpCurl, DownloadsAreStoredOffTheFrameThreadAndRepliesKeepTheirOrder) {
    plktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/pic", [](const httplib::Request&, httplib::Response& res) { res.set_content("picture", "image/png"); });
        s.Get("/later",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("reply", "text/plain"); });
    });
    std::mutex gate;
    // Locked before the download starts, so the storing thread is sure to stop in the hook until
    // held.unlock().
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> storing{false};
    // Runs once the content is written and before it takes its final name. If storing ran on the
    // frame thread, the poll would wait here for a mutex its own thread holds and the test would
    // hang.
    engine::setAtomicWriteBeforeRenameHook([&] {
        storing = true;
        std::lock_guard<std::mutex> wait(gate); // until the test lets it go
    });
    plktest::TempDir dir;
    engine::Folder docs(dir.path(), true);
    Http http(engine::makeCurlTransport());
    Scope scope;
    std::vector<std::string> order;
    http.download(server.url("/pic"), docs, "fondo", {}, scope,
                  [&](const HttpResponse& r) { order.push_back(r.file ? "picture stored" : "picture failed"); });
    // From here the download has been received in full and is stopped just short of its final
    // name.
    plktest::pollUntil(http, [&] { return storing.load(); });
    ASSERT_TRUE(storing) << "the download never reached its rename";
    HttpRequest later;
    later.url = server.url("/later");
    http.request(later, scope, [&](const HttpResponse& r) { order.push_back(r.response); });
    // Polling for a fixed 300 ms gives the second reply time to arrive and be delivered wrongly,
    // ahead of the picture.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) { // the reply is in long before this ends
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(order.empty());
    // The final name does not exist before the rename, so a reader cannot see a half-stored
    // picture.
    EXPECT_FALSE(docs.exists("fondo"));
    held.unlock();
    plktest::pollUntil(http, [&] { return order.size() == 2; });
    // The hook refers to locals of this test, so it must be removed before they go, and after the
    // download that uses it has finished.
    engine::setAtomicWriteBeforeRenameHook(nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"picture stored", "reply"}));
    EXPECT_EQ(docs.read("fondo"), "picture");
}

// A request started from a completion goes out within the poll that delivered it.
TEST(HttpCurl, ATransferStartedByACompletionBeginsInTheSamePoll) {
    // Set on the server's thread and read by the test, hence atomic.
    std::atomic<bool> secondArrived{false};
    plktest::LoopbackServer server([&](httplib::Server& s) {
        s.Get("/first", [](const httplib::Request&, httplib::Response& res) { res.set_content("1", "text/plain"); });
        s.Get("/second", [&](const httplib::Request&, httplib::Response& res) {
            secondArrived = true;
            res.set_content("2", "text/plain");
        });
    });
    Http http(engine::makeCurlTransport());
    Scope scope;
    bool firstDone = false;
    HttpRequest first;
    first.url = server.url("/first");
    http.request(first, scope, [&](const HttpResponse&) {
        firstDone = true;
        HttpRequest second;
        second.url = server.url("/second");
        // The callback is empty because no poll follows to deliver this reply; the test watches
        // the server's side instead.
        http.request(second, scope, [](const HttpResponse&) {});
    });
    plktest::pollUntil(http, [&] { return firstDone; });
    ASSERT_TRUE(firstDone);
    // No poll from here on: the second request must already be on its way.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The five-second bound turns a request that was never sent into a failed check, not a hang.
    while (!secondArrived && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(secondArrived);
}

// advance() moves bytes between polls and never calls back: a request started outside a
// poll goes out, and its completion waits for the next poll.
TEST(HttpCurl, AdvanceSendsWithoutDelivering) {
    std::atomic<bool> arrived{false};
    plktest::LoopbackServer server([&](httplib::Server& s) {
        s.Get("/a", [&](const httplib::Request&, httplib::Response& res) {
            arrived = true;
            res.set_content("a", "text/plain");
        });
    });
    Http http(engine::makeCurlTransport());
    Scope scope;
    bool done = false;
    HttpRequest req;
    req.url = server.url("/a");
    http.request(req, scope, [&](const HttpResponse&) { done = true; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Nothing but advance() runs here, so a request that reaches the server was sent without a
    // poll.
    while (!arrived && std::chrono::steady_clock::now() < until) {
        http.advance();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(arrived);
    // The server has only just been reached at this point; these rounds let its reply come in, so
    // that done staying false means it was held back and not merely late.
    for (int i = 0; i < 20; ++i) {
        http.advance();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(done);
    plktest::pollUntil(http, [&] { return done; });
    EXPECT_TRUE(done);
}

// Replies asked for as JSON come decoded, large ones on the worker; a body that is not
// JSON comes as a discarded value, and a transport failure with none.
TEST(HttpCurl, RepliesAskedForAsJsonComeDecoded) {
    // Numbers 0 to 19999 take 88890 digits; with 19999 commas and two brackets the text is 108891
    // bytes, far above the few bytes of the small reply.
    std::string large = "[";
    for (int i = 0; i < 20000; ++i) {
        if (i) large += ',';
        large += std::to_string(i);
    }
    large += "]";
    plktest::LoopbackServer server([&](httplib::Server& s) {
        s.Get("/small", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":7})", "application/json");
        });
        // Sent as text/plain on purpose: decoding follows the request's decodeJson and not the
        // reply's Content-Type.
        s.Get("/large", [&](const httplib::Request&, httplib::Response& res) { res.set_content(large, "text/plain"); });
        s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>error</html>", "text/html");
        });
    });
    Http http(engine::makeCurlTransport());
    auto ask = [&](const std::string& path) {
        HttpRequest req;
        // rfind with position 0 tests for a prefix, so a full address is used as it is and a bare
        // path is put on the test server.
        req.url = path.rfind("http", 0) == 0 ? path : server.url(path);
        req.decodeJson = true;
        return fetch(http, req);
    };
    const HttpResponse small = ask("/small");
    ASSERT_TRUE(small.json);
    // The fallback 0 differs from the expected 7, so a missing key would show.
    EXPECT_EQ(small.json->value("id", 0), 7);
    // The text stays available beside the decoded value.
    EXPECT_EQ(small.response, R"({"id":7})");
    const HttpResponse big = ask("/large");
    ASSERT_TRUE(big.json);
    ASSERT_TRUE(big.json->is_array());
    EXPECT_EQ(big.json->size(), 20000u);
    EXPECT_EQ(big.response, large);
    const HttpResponse page = ask("/page");
    ASSERT_TRUE(page.json);
    EXPECT_TRUE(page.json->is_discarded());
    const HttpResponse failed = ask("http://127.0.0.1:" + std::to_string(plktest::closedPort()) + "/");
    EXPECT_TRUE(failed.isError);
    // No body was received, so json is empty; the discarded value is kept for a body that came but
    // did not parse.
    EXPECT_FALSE(failed.json);
}

TEST(HttpCurl, DownloadToAMissingFolderFails) {
    plktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "image/png"); });
    });
    plktest::TempDir dir;
    Http http(engine::makeCurlTransport());
    HttpRequest req;
    req.url = server.url("/new");
    // Sets the target path directly instead of going through download(), so no Folder is involved
    // and the transport itself meets the missing directory.
    req.downloadTo = dir.path() / "no-such-folder" / "pic";
    const auto r = fetch(http, req);
    EXPECT_TRUE(r.isError);
    // The failed transfer creates neither the file nor the directory on the way to it.
    EXPECT_FALSE(std::filesystem::exists(*req.downloadTo));
}

} // namespace
