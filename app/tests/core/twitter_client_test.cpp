// The Twitter client over the scripted transport and a fake web pop-up: the stored token,
// the authorisation's callback matching, refusal and closing, twitter.dat, and posts
// with and without a picture.
#include "app/core/twitter_client.hpp"

#include "engine/engine.hpp"
#include "engine/scripted_transport.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using engine::ScriptedReply;
using nlohmann::json;
using Kind = CallbackCheck::Kind;

// Drives the Twitter client from start to finish with no network, using queued replies, a pop-up
// the test steers by hand and a temporary documents folder. The first two tests check the callback
// matcher and the response splitter on their own. The others use a fixture whose frames poll the
// HTTP layer, so a test queues a reply, starts an authorisation or a post, runs frames, then
// compares the recorded events, the requests sent and the stored token. Replies have to be queued
// before the step that sends the request.
constexpr const char* kCallback = "http://127.0.0.1:8766/twitter/callback";

// Pins the four outcomes of checkCallback against request token RT1. A callback naming another
// token, or carrying neither a token nor a denial, is ignored, while a bare callback with no query
// counts as a refusal. Anything that isn't exactly the callback address is an ordinary page to
// load.
TEST(TwitterCallbackTest, OnlyOurCallbackWithOurRequestTokenAuthorises) {
    struct Row {
        const char* url;
        Kind kind;
        const char* verifier;
    };
    const std::vector<Row> rows = {
        {"http://127.0.0.1:8766/twitter/callback?oauth_token=RT1&oauth_verifier=V9", Kind::authorised, "V9"},
        {"http://127.0.0.1:8766/twitter/callback?oauth_verifier=V9&oauth_token=RT1", Kind::authorised, "V9"},
        {"http://127.0.0.1:8766/twitter/callback?oauth_token=OTHER&oauth_verifier=V9", Kind::ignored, ""},
        {"http://127.0.0.1:8766/twitter/callback?x=oauth_token", Kind::ignored, ""},
        {"http://127.0.0.1:8766/twitter/callback?denied=RT1", Kind::refused, ""},
        {"http://127.0.0.1:8766/twitter/callback", Kind::refused, ""},
        // Lookalikes: another path that starts with the callback, and the callback inside
        // another page's address.
        {"http://127.0.0.1:8766/twitter/callbackx?oauth_token=RT1&oauth_verifier=V9", Kind::load, ""},
        {"http://evil.test/?next=http://127.0.0.1:8766/twitter/callback?oauth_token=RT1&oauth_verifier=V9", Kind::load,
         ""},
        {"https://api.twitter.test/oauth/authorize?oauth_token=RT1", Kind::load, ""},
    };
    for (const Row& r : rows) {
        const CallbackCheck c = checkCallback(r.url, kCallback, "RT1");
        EXPECT_EQ(c.kind, r.kind) << r.url;
        EXPECT_EQ(c.verifier, r.verifier) << r.url;
    }
    // An empty expected token must not match an empty oauth_token parameter, or a callback could
    // authorise when no request token is held.
    EXPECT_EQ(checkCallback("http://127.0.0.1:8766/twitter/callback?oauth_token=&oauth_verifier=V", kCallback, "").kind,
              Kind::ignored);
}

// Pieces are cut at "&" and then at the first "=" only, so "oauth_token_secret=s=t" gives "s=t". A
// piece without "=" gets an empty value, an empty piece is skipped, and the last of two equal keys
// wins. Percent escapes stay as they came: "a%2Bb" is not turned into "a+b".
TEST(TwitterCallbackTest, ResponseToTableSplitsWithoutDecoding) {
    using Table = std::map<std::string, std::string>;
    EXPECT_EQ(responseToTable("oauth_token=a%2Bb&oauth_token_secret=s=t&flag"),
              (Table{{"oauth_token", "a%2Bb"}, {"oauth_token_secret", "s=t"}, {"flag", ""}}));
    EXPECT_EQ(responseToTable(""), Table{});
    EXPECT_EQ(responseToTable("a=1&&a=2"), (Table{{"a", "2"}}));
}

class TwitterClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
        auto t = std::make_unique<engine::ScriptedTransport>();
        // The raw pointer has to be taken before the move, since Http owns the transport from then
        // on. It stays usable for queueing replies and reading requests as long as http_ lives.
        transport_ = t.get();
        http_ = std::make_unique<engine::Http>(std::move(t));
        // Http is polled only in the engine's network phase, so a test has to run frames before it
        // looks for the outcome of a request.
        eng_.addFrameHook(
            engine::FramePhase::network, [this] { http_->poll(); }, scope_);
        // The fixed time, fraction and boundary make the requests repeatable. The picture test
        // depends on the boundary "MPFD-b" to rebuild the expected body.
        twitter_ = std::make_unique<Twitter>(Twitter::Deps{*http_,
                                                           files_,
                                                           popup_,
                                                           {"https://api.twitter.test", kCallback, "tnoncx"},
                                                           {},
                                                           [] { return 1700000000; },
                                                           [] { return 0.25; },
                                                           [] { return std::string("MPFD-b"); }});
    }
    void TearDown() override { fs::remove_all(root_); }

    // Every client made here appends to the same events_, so a test that makes several has to
    // clear the list between them. The handler captures the fixture, which outlives clients held
    // in a test body.
    std::unique_ptr<TwitterClient> client() {
        return twitter_->newClient("ck", "cs", [this](const TwitterEvent& e) { events_.push_back(e); });
    }
    // Three frames are enough for a pop-up navigation, the request it sets off and its reply to
    // finish in one call, which the authorisation tests rely on.
    void frames(int n = 3) { eng_.runFrames(n); }
    // Keeps the order and number of events, so comparing the whole list also catches a repeated or
    // unexpected event.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& e : events_)
            out.push_back(e.phase);
        return out;
    }
    // Runs the authorisation up to the open pop-up.
    void toPopup(TwitterClient& c) {
        transport_->queueReply(
            ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1&oauth_callback_confirmed=true"));
        c.authorise();
        frames();
        // A failed ASSERT leaves only this helper, not the calling test, which carries on after
        // it.
        ASSERT_TRUE(popup_.isOpen());
    }

    // Members are destroyed in reverse order. The engine comes before the pop-up built on it, and
    // twitter_ comes after http_, files_ and popup_, so it goes before the things it was made
    // from.
    engine::Engine eng_;
    engine::Scope scope_;
    engine::testing::TempFolder root_{"plk-twitter"};
    FileStore files_;
    engine::ScriptedTransport* transport_ = nullptr;
    std::unique_ptr<engine::Http> http_;
    engine::FakeWebPopup popup_{eng_};
    std::unique_ptr<Twitter> twitter_;
    std::vector<TwitterEvent> events_;
};

TEST_F(TwitterClientTest, StoredTokenAuthorisesAtOnceWithoutARequest) {
    files_.saveFile(file::twitter, R"({"accessToken":"AT0","accessTokenSecret":"AS0"})");
    auto c = client();
    EXPECT_TRUE(c->isAuthorised());
    c->authorise();
    // Checked before any frame has run, so the event has to be raised inside authorise() itself.
    // The frames that follow show that no request or pop-up comes later.
    EXPECT_EQ(phases(), std::vector<std::string>{"authorised"});
    frames();
    EXPECT_TRUE(transport_->requests().empty());
    EXPECT_TRUE(popup_.shown().empty());

    // Valid JSON whose secret is 40000 nested arrays, deep enough to exhaust the stack of code
    // that walks it recursively. It must simply count as no token.
    const std::string deep =
        R"({"accessToken":"AT0","accessTokenSecret":)" + std::string(40000, '[') + std::string(40000, ']') + "}";
    for (const std::string& stored : {std::string("[\"AT0\"]"), std::string("not json"), std::string("{}"), deep}) {
        files_.saveFile(file::twitter, stored);
        // Only the first 40 characters go into the message, as the nested case is over 80000 long.
        EXPECT_FALSE(client()->isAuthorised()) << stored.substr(0, 40);
    }
    // Nor through a link to tokens kept elsewhere.
    fs::remove(root_ / "docs" / "twitter.dat");
    std::ofstream(root_ / "elsewhere.dat") << R"({"accessToken":"AT9","accessTokenSecret":"AS9"})";
    // Creating the link fails if the path exists, hence the removal above. The target holds a
    // well-formed token, so only rejecting the link itself leaves the client unauthorised.
    fs::create_symlink(root_ / "elsewhere.dat", root_ / "docs" / "twitter.dat");
    EXPECT_FALSE(client()->isAuthorised());
}

TEST_F(TwitterClientTest, AuthorisationIgnoresLookalikesAndKeepsTheTokenOwnerOnly) {
    auto c = client();
    toPopup(*c);
    ASSERT_EQ(transport_->requests().size(), 1u);
    EXPECT_EQ(transport_->requests()[0].url, "https://api.twitter.test/oauth/request_token");
    EXPECT_NE(transport_->requests()[0].body.find("oauth_callback=http%3A%2F%2F127.0.0.1%3A8766%2Ftwitter%2Fcallback"),
              std::string::npos);
    EXPECT_EQ(popup_.shown(), std::vector<std::string>{"https://api.twitter.test/oauth/authorize?oauth_token=RT1"});

    // None of these three pages may end the authorisation: an ordinary page, a path that merely
    // begins with the callback, and the real callback with a foreign token. The pop-up stays open,
    // with no event and no second request.
    popup_.gotoUrl("https://api.twitter.test/login");
    popup_.gotoUrl(std::string(kCallback) + "x?oauth_token=RT1&oauth_verifier=V");
    popup_.gotoUrl(std::string(kCallback) + "?oauth_token=FORGED&oauth_verifier=V");
    frames();
    EXPECT_TRUE(popup_.isOpen());
    EXPECT_EQ(transport_->requests().size(), 1u);
    EXPECT_TRUE(events_.empty());

    // The answer carries user_id and screen_name too. The exact JSON comparison below shows that
    // only the token and its secret are stored.
    transport_->queueReply(ScriptedReply::ok("oauth_token=AT1&oauth_token_secret=AS1&user_id=7&screen_name=x"));
    popup_.gotoUrl(std::string(kCallback) + "?oauth_token=RT1&oauth_verifier=V7");
    frames();
    EXPECT_FALSE(popup_.isOpen());
    ASSERT_EQ(transport_->requests().size(), 2u);
    const auto& access = transport_->requests()[1];
    EXPECT_EQ(access.url, "https://api.twitter.test/oauth/access_token");
    // V7 comes from the callback's address. The match stops before the signature's value, which
    // the signer's own tests pin.
    EXPECT_NE(access.body.find("&oauth_token=RT1&oauth_verifier=V7&oauth_version=1.0&oauth_signature="),
              std::string::npos);
    EXPECT_EQ(phases(), std::vector<std::string>{"authorised"});
    EXPECT_TRUE(c->isAuthorised());

    const auto stored = files_.openFile(file::twitter);
    ASSERT_TRUE(stored);
    EXPECT_EQ(json::parse(*stored), (json{{"accessToken", "AT1"}, {"accessTokenSecret", "AS1"}}));
    // Masking with perms::all leaves out the set-id and sticky bits. What remains must be exactly
    // read and write for the owner, 0600.
    EXPECT_EQ(fs::status(root_ / "docs" / "twitter.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TwitterClientTest, EveryWayAnAuthorisationFailsEndsInFailed) {
    struct Row {
        const char* what;
        // The loop dereferences this without a check, so each row needs a value.
        std::optional<ScriptedReply> requestToken;
        std::string popupAction; // "" none, "close", or a URL the page goes to
        std::optional<ScriptedReply> accessToken;
        // Tells how far the attempt got: 1 if it ended before the access token was asked for, 2 if
        // that request went out and failed.
        std::size_t requests;
    };
    const std::vector<Row> rows = {
        {"request token transport failure", ScriptedReply::failure(), "", std::nullopt, 1},
        {"request token refused", ScriptedReply::ok("Could not authenticate you.", 401), "", std::nullopt, 1},
        {"denied at the authorize page", ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1"),
         std::string(kCallback) + "?denied=RT1", std::nullopt, 1},
        {"pop-up closed by the player", ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1"), "close",
         std::nullopt, 1},
        {"access token transport failure", ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1"),
         std::string(kCallback) + "?oauth_token=RT1&oauth_verifier=V", ScriptedReply::failure(), 2},
        {"access token answer without a token", ScriptedReply::ok("oauth_token=RT1&oauth_token_secret=RS1"),
         std::string(kCallback) + "?oauth_token=RT1&oauth_verifier=V", ScriptedReply::ok("error=invalid"), 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        transport_->clearRequests();
        events_.clear();
        auto c = client();
        transport_->queueReply(*r.requestToken);
        c->authorise();
        // Brings the pop-up up for the rows that get a request token. The first two rows have
        // already failed by the end of these frames.
        frames();
        // Has to be in the queue before the navigation below, which sets off the access token
        // request.
        if (r.accessToken) transport_->queueReply(*r.accessToken);
        if (r.popupAction == "close")
            popup_.closeByHand();
        else if (!r.popupAction.empty())
            popup_.gotoUrl(r.popupAction);
        frames();
        EXPECT_EQ(phases(), std::vector<std::string>{"failed"});
        EXPECT_EQ(transport_->requests().size(), r.requests);
        EXPECT_FALSE(popup_.isOpen());
        EXPECT_FALSE(c->isAuthorised());
        // A file left behind would also make the next row's client start out authorised.
        EXPECT_FALSE(files_.openFile(file::twitter));
    }
}

// "posted" means that an HTTP answer arrived, whatever its status: 403 and 500 count as well.
// Callers have to look at the response to learn whether the service accepted the text. Only a
// transport failure gives "failed".
TEST_F(TwitterClientTest, PostsReportEveryCompletedRequestAsPosted) {
    files_.saveFile(file::twitter, R"({"accessToken":"AT0","accessTokenSecret":"AS0"})");
    struct Row {
        const char* what;
        ScriptedReply reply;
        const char* phase;
        std::optional<json> response;
    };
    const json error = {{"errors", {{{"code", 187}, {"message", "Status is a duplicate."}}}}};
    const std::vector<Row> rows = {
        {"accepted", ScriptedReply::ok(R"({"id":5,"text":"hola"})"), "posted", json{{"id", 5}, {"text", "hola"}}},
        {"rejected with an error object", ScriptedReply::ok(error.dump(), 403), "posted", error},
        {"an answer that is not JSON", ScriptedReply::ok("<html>", 500), "posted", std::nullopt},
        {"transport failure", ScriptedReply::failure(), "failed", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        events_.clear();
        transport_->clearRequests();
        auto c = client();
        transport_->queueReply(r.reply);
        c->post("¡Hola mundo!\n#Plinkora");
        frames();
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].phase, r.phase);
        EXPECT_EQ(events_[0].response, r.response);
        ASSERT_EQ(transport_->requests().size(), 1u);
        const auto& req = transport_->requests()[0];
        EXPECT_EQ(req.url, "https://api.twitter.test/1.1/statuses/update.json");
        // The text is encoded byte by byte in UTF-8: "¡" becomes %C2%A1, the newline %0A and "#"
        // %23. The closing "&" shows that the status ends there.
        EXPECT_NE(req.body.find("&oauth_token=AT0&oauth_version=1.0&status=%C2%A1Hola%20mundo%21%0A%23Plinkora&"),
                  std::string::npos);
        // The OAuth pairs already travel in the form body, so they must not be sent a second time
        // in a header.
        EXPECT_FALSE(req.header("Authorization"));
    }
}

TEST_F(TwitterClientTest, PictureComesOnlyFromTheDocumentsFolderUnderASafeName) {
    files_.saveFile(file::twitter, R"({"accessToken":"AT0","accessTokenSecret":"AS0"})");
    ASSERT_TRUE(files_.saveFile("tw_image_1_25", std::string(100, 'x')));
    std::ofstream(root_ / "outside.png") << "secret";

    // A link in the documents folder would send another file to the service.
    fs::create_symlink(root_ / "outside.png", root_ / "docs" / "tw_image_2_25");
    // A quote would end the quoted filename in the part's header, and a CR LF would start a header
    // line of its own. The "../" name points at a file that does exist, just outside the folder.
    for (const char* name : {"missing.png", "../outside.png", "tw\"image", "tw_image_1_25\r\nX: y", "tw_image_2_25"}) {
        events_.clear();
        // The temporary client is destroyed at the end of this statement, so "failed" has to be
        // reported before post() returns.
        client()->post("s", std::string(name));
        EXPECT_EQ(phases(), std::vector<std::string>{"failed"}) << name;
    }
    frames();
    EXPECT_TRUE(transport_->requests().empty());

    events_.clear();
    auto c = client();
    transport_->queueReply(ScriptedReply::ok(R"({"id":6})"));
    c->post("uno\ndos", std::string("tw_image_1_25"));
    frames();
    EXPECT_EQ(phases(), std::vector<std::string>{"posted"});
    ASSERT_EQ(transport_->requests().size(), 1u);
    const auto& req = transport_->requests()[0];
    EXPECT_EQ(req.url, "https://api.twitter.test/1.1/statuses/update_with_media.json");
    // The expected body comes from the same multipartBody, whose bytes the signer's tests pin.
    // What is checked here is that the boundary, name, file contents and unchanged text reach it.
    EXPECT_EQ(req.body, oAuth_2::multipartBody("MPFD-b", "tw_image_1_25", std::string(100, 'x'), "uno\ndos"));
    EXPECT_EQ(req.header("Content-Type"), "multipart/form-data; boundary=MPFD-b");
    const auto auth = req.header("Authorization");
    ASSERT_TRUE(auth);
    EXPECT_NE(auth->find("oauth_token=\"AT0\""), std::string::npos);
    // The status travels in the multipart body alone and must not appear among the header's OAuth
    // pairs.
    EXPECT_EQ(auth->find("status"), std::string::npos);
}

TEST_F(TwitterClientTest, AClientThatIsGoneClosesItsPopupAndHearsNothing) {
    auto c = client();
    toPopup(*c);
    // Destroying the client has to close the pop-up at once, as no frame runs before the check.
    c.reset();
    EXPECT_FALSE(popup_.isOpen());
    // A callback that would have matched arrives after the client is gone. It must cause neither
    // an event nor an access token request, so the count stays at the one request made earlier.
    popup_.gotoUrl(std::string(kCallback) + "?oauth_token=RT1&oauth_verifier=V");
    frames();
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(transport_->requests().size(), 1u);
}

} // namespace
} // namespace plinkora
