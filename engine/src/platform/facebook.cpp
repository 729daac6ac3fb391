// The social log-in service's desktop sandbox (drawn dialogs, Graph over HTTP) and fake.
#include "engine/platform/facebook.hpp"

#include "sandbox_dialog.hpp"

#include "engine/crypto.hpp"
#include "engine/engine.hpp"
#include "engine/json_util.hpp"

#include <cmath>

namespace engine {

namespace {

// Builds a query string or form body with both names and values escaped. The pair limit=5 with the
// token t gives "limit=5&access_token=t"; no pairs and no token give an empty string.
std::string encodePairs(const GraphParams& params, const std::string& token) {
    std::string out;
    auto add = [&](const std::string& k, const std::string& v) {
        if (!out.empty()) out += '&';
        out += crypto::escapeQueryValue(k) + "=" + crypto::escapeQueryValue(v);
    };
    for (const auto& [k, v] : params)
        add(k, v);
    // Before a log-in the token is empty and the parameter is left out altogether.
    if (!token.empty()) add("access_token", token);
    return out;
}

// Uses the ordinary reply type, so a caller handles a refused path in the same callback as a
// failed request.
GraphReply refusedPath(const std::string& path) {
    GraphReply r;
    r.isError = true;
    r.errorText = "not a Graph path: " + path;
    return r;
}

// Only a successful log-in carries the token and expiry; a cancelled or failed one drops whatever
// the caller passed in.
FacebookLoginEvent loginEventFor(FacebookControl::LoginAnswer answer, const std::string& token, std::int64_t expiry) {
    FacebookLoginEvent ev;
    switch (answer) {
    case FacebookControl::LoginAnswer::login:
        ev.phase = FacebookLoginEvent::Phase::login;
        ev.token = token;
        ev.expiry = expiry;
        break;
    case FacebookControl::LoginAnswer::cancel: ev.phase = FacebookLoginEvent::Phase::loginCancelled; break;
    case FacebookControl::LoginAnswer::fail:
        ev.phase = FacebookLoginEvent::Phase::loginFailed;
        ev.errorText = "the log-in failed";
        break;
    }
    return ev;
}

} // namespace

// Accepts a path that can be placed in the request URL as it stands, because request joins it on
// without escaping.
bool isGraphPath(const std::string& path) {
    if (path.empty()) return false;
    for (unsigned char c : path) {
        // Spaces and control characters would break the URL, and '?' or '#' would end the path
        // early and clash with the query that request appends. The char is unsigned so that bytes
        // above 0x7f are not taken for negative values.
        if (c <= 0x20 || c == 0x7f || c == '?' || c == '#' || c == '\\') return false;
    }
    std::size_t start = 0;
    // Checks one segment at a time: "me/../x" is split into "me", ".." and "x" and refused at the
    // second, while "a..b" passes because only a whole segment counts. The test is <= so that the
    // empty segment after a final slash is visited too; empty segments are accepted.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 || path.compare(start, end - start, ".") == 0) return false;
        start = end + 1;
    }
    return true;
}

// ---- Desktop sandbox ----

DesktopFacebook::DesktopFacebook(Engine& engine, Http& http, DesktopFacebookOptions options)
    : engine_(engine), http_(http), options_(std::move(options)), pump_(engine) {
    // Trailing slashes are removed because request puts its own slash between the base and the
    // path.
    while (!options_.graphUrl.empty() && options_.graphUrl.back() == '/')
        options_.graphUrl.pop_back();
}

DesktopFacebook::~DesktopFacebook() = default;

void DesktopFacebook::login(const std::string&, std::vector<std::string>, const Scope& owner,
                            FacebookLoginListener listener) {
    // The listener is replaced before the check for an open dialog, so a second log-in call takes
    // over the answer and the first listener hears nothing.
    listener_ = owner.bind<const FacebookLoginEvent&>(std::move(listener));
    if (loginDialog_) return; // the open dialog now answers the new listener
    using LA = LoginAnswer;
    loginDialog_ = std::make_unique<detail::SandboxDialog>(
        engine_, detail::DialogSpec{"facebook_login",
                                    "Facebook",
                                    "Log in as " + options_.profileName,
                                    {{"Cancel", "facebook_cancel_button", [this] { answerLogin(LA::cancel); }},
                                     {"Log in", "facebook_login_button", [this] { answerLogin(LA::login); }}}});
}

// Serves the dialog's buttons as well as automation, and returns false when no log-in is open.
bool DesktopFacebook::answerLogin(LoginAnswer answer) {
    if (!loginDialog_) return false;
    // Often called from a button of this very dialog; SandboxDialog runs a copy of the press and
    // touches none of its members afterwards.
    loginDialog_.reset();
    std::int64_t expiry = 0;
    if (answer == LoginAnswer::login) {
        // The new token, 48 hex digits, is kept and added to later requests. A cancelled or failed
        // log-in leaves an earlier token in place.
        token_ = crypto::toHex(crypto::randomBytes(24));
        // The clock is rounded down to whole seconds first: 1000.7 with a lifetime of 3600 gives
        // 4600.
        expiry = static_cast<std::int64_t>(std::floor(engine_.clock().wallSeconds())) + options_.tokenLifetimeSeconds;
    }
    auto ev = loginEventFor(answer, token_, expiry);
    pump_.post([listener = listener_, ev] {
        if (listener) listener(ev);
    });
    return true;
}

void DesktopFacebook::request(const std::string& path, const std::string& method, GraphParams params,
                              const Scope& owner, GraphCallback done) {
    auto bound = owner.bind<const GraphReply&>(std::move(done));
    if (!isGraphPath(path)) {
        // Even a refusal goes through the queue, so the callback does not run before request has
        // returned.
        pump_.post([bound, r = refusedPath(path)] { bound(r); });
        return;
    }
    HttpRequest req;
    req.method = method.empty() ? "GET" : method;
    req.limits = options_.limits;
    const std::string pairs = encodePairs(params, token_);
    // "me" and "/me" lead to the same URL. Calling front() is allowed because isGraphPath has
    // already refused an empty path.
    req.url = options_.graphUrl + "/" + (path.front() == '/' ? path.substr(1) : path);
    // These methods carry the parameters, the access token included, in the query; others send
    // them as a form body.
    if (req.method == "GET" || req.method == "HEAD" || req.method == "DELETE") {
        if (!pairs.empty()) req.url += "?" + pairs;
    } else {
        req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        req.body = pairs;
    }
    // The reply is already delivered on the frame thread by the HTTP client.
    http_.request(std::move(req), owner, [bound](const HttpResponse& res) {
        GraphReply r;
        r.isError = res.isError;
        r.status = res.status;
        r.response = res.response;
        r.errorText = res.errorText;
        // The body is decoded only on success; on an error the caller still receives the status
        // and the raw response.
        if (!res.isError) r.json = decodeJson(res.response);
        bound(r);
    });
}

void DesktopFacebook::showFeedDialog(FeedDialogParams params, const Scope& owner, FeedDialogCallback done) {
    // A second dialog replaces the first, which ends as cancelled.
    if (feedDialog_) answerDialog(false);
    // Stored only after the earlier dialog was answered, because answerDialog takes whatever
    // feedDone_ holds; the other order would send the cancellation to the new caller.
    feedDone_ = owner.bind<const FeedDialogResult&>(std::move(done));
    std::string preview = params.name;
    // Empty parts add no blank line: the name "A", no caption and the description "C" give two
    // lines, "A" and "C".
    for (const std::string* s : {&params.caption, &params.description}) {
        if (s->empty()) continue;
        if (!preview.empty()) preview += "\n";
        preview += *s;
    }
    feedDialog_ = std::make_unique<detail::SandboxDialog>(
        engine_, detail::DialogSpec{"facebook_feed",
                                    "Share on Facebook",
                                    preview,
                                    {{"Cancel", "feed_cancel_button", [this] { answerDialog(false); }},
                                     {"Share", "feed_share_button", [this] { answerDialog(true); }}}});
}

bool DesktopFacebook::answerDialog(bool share) {
    if (!feedDialog_) return false;
    feedDialog_.reset();
    FeedDialogResult result;
    // A cancelled dialog is reported by a result whose url is left unset.
    if (share) result.url = "fbconnect://success?post_id=" + crypto::toHex(crypto::randomBytes(8));
    auto done = std::move(feedDone_);
    // A moved-from std::function has no guaranteed state, so it is cleared explicitly.
    feedDone_ = nullptr;
    pump_.post([done, result] {
        if (done) done(result);
    });
    return true;
}

// ---- Fake ----

FakeFacebook::FakeFacebook(Engine& engine, std::string token, std::int64_t expiry)
    : pump_(engine), fakeToken_(std::move(token)), fakeExpiry_(expiry) {}

// Records the call and waits; a second call before the answer is recorded as well and replaces the
// listener, so one answer serves both.
void FakeFacebook::login(const std::string& appId, std::vector<std::string> permissions, const Scope& owner,
                         FacebookLoginListener listener) {
    logins_.push_back({appId, std::move(permissions)});
    listener_ = owner.bind<const FacebookLoginEvent&>(std::move(listener));
    loginPending_ = true;
}

bool FakeFacebook::answerLogin(LoginAnswer answer) {
    if (!loginPending_) return false;
    loginPending_ = false;
    // The token given at construction takes effect only after a successful answer, so earlier
    // Graph calls are recorded with whatever token_ held before.
    if (answer == LoginAnswer::login) token_ = fakeToken_;
    auto ev = loginEventFor(answer, token_, fakeExpiry_);
    pump_.post([listener = listener_, ev] {
        if (listener) listener(ev);
    });
    return true;
}

void FakeFacebook::request(const std::string& path, const std::string& method, GraphParams params, const Scope& owner,
                           GraphCallback done) {
    // Recorded before the path check, so refused calls can be inspected too, along with the token
    // in force at that moment.
    graphCalls_.push_back({path, method.empty() ? "GET" : method, std::move(params), token_});
    auto bound = owner.bind<const GraphReply&>(std::move(done));
    if (!isGraphPath(path)) {
        pump_.post([bound, r = refusedPath(path)] { bound(r); });
        return;
    }
    // Preset replies match the exact path text: one set for "me" does not answer "/me". A preset
    // can be used any number of times.
    if (auto it = presetReplies_.find(path); it != presetReplies_.end()) {
        pump_.post([bound, r = it->second] { bound(r); });
        return;
    }
    // Without a preset the callback waits its turn, and each answerGraph call serves the oldest
    // one.
    graphWaiting_.push_back(std::move(bound));
}

bool FakeFacebook::answerGraph(GraphReply reply) {
    if (graphWaiting_.empty()) return false;
    auto done = std::move(graphWaiting_.front());
    graphWaiting_.pop_front();
    // A test may supply only the response text; JSON it has already set, or an error reply, is
    // left alone.
    if (!reply.isError && !reply.json) reply.json = decodeJson(reply.response);
    pump_.post([done, reply] { done(reply); });
    return true;
}

// Affects later requests only; those already waiting still need answerGraph.
void FakeFacebook::setGraphReply(const std::string& path, GraphReply reply) {
    if (!reply.isError && !reply.json) reply.json = decodeJson(reply.response);
    presetReplies_[path] = std::move(reply);
}

GraphReply FakeFacebook::jsonReply(const std::string& text) {
    GraphReply r;
    r.status = 200;
    r.response = text;
    r.json = decodeJson(text);
    return r;
}

void FakeFacebook::showFeedDialog(FeedDialogParams params, const Scope& owner, FeedDialogCallback done) {
    // A stored callback is the mark of an open dialog here; as in the sandbox, a new dialog
    // cancels the one before it.
    if (feedDone_) answerDialogWith(std::nullopt);
    dialogs_.push_back(std::move(params));
    feedDone_ = owner.bind<const FeedDialogResult&>(std::move(done));
}

bool FakeFacebook::answerDialog(bool share) {
    return answerDialogWith(share ? std::optional<std::string>("fbconnect://success?post_id=fake_post") : std::nullopt);
}

// A nullopt url means cancelled, and any other value reaches the app as given, which lets a test
// choose its own result address.
bool FakeFacebook::answerDialogWith(std::optional<std::string> url) {
    if (!feedDone_) return false;
    auto done = std::move(feedDone_);
    feedDone_ = nullptr;
    pump_.post([done, r = FeedDialogResult{std::move(url)}] { done(r); });
    return true;
}

} // namespace engine
