// The backend API client (see the header); the dispatcher is answer_dispatcher.cpp. Each
// completion is bound to the action its request was sent for; `ACTION` only records the
// latest action sent.
#include "app/core/api_client.hpp"

#include "app/core/action_params.hpp"
#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "engine/crypto.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <ctime>
#include <map>

namespace plinkora {

using nlohmann::json;

namespace api {
// Turns an action name into an HTTP request and ties the reply back to it by serial number. post()
// finds the path, lowers the action's flags, then builds and signs the parameters; send() numbers
// the request and hands it to the HTTP layer. On completion the callback puts the serial and the
// sent values in replying_ and replyWith_ while getParamsOfJson runs. Outcomes are kept twice: as
// the highest serial per action, for settled() and failed(), and per request, for outcomeOf().
std::optional<std::string_view> actionPath(std::string_view action) {
    // GET_CAMPAIGN is left out, so posting it is refused as an unknown action; requestGET builds
    // that address itself.
    static const std::map<std::string_view, std::string_view> paths = {
        {LOGIN, "/user/login"},
        {SIGN, "/user/sign"},
        {REGISTER, "/user/register"},
        {GET_USER, "/user/get"},
        {GET_LEADERBOARD, "/leaderboard/get"},
        {SEND_SCORE, "/score/send"},
        {ADD_LEADERBOARD, "/score/addtoleaderboard"},
        {SEND_SHARE, "/user/shared"},
        {TAKE_LIFE, "/user/take"},
        {PLUS_LIFE, "/user/plus"},
        {CODE_EXCHANGE, "/code/exchange"},
    };
    const auto it = paths.find(action);
    if (it == paths.end()) return std::nullopt;
    return it->second;
}
} // namespace api

// d_ must stay declared before nonces_ in the class: the nonce maker is built from d_, because the
// parameter has already been moved from.
ApiClient::ApiClient(Deps deps) : d_(std::move(deps)), nonces_(d_.settings.oauthNonceKey, d_.nonceFraction) {
    // A copy that screens may change. Only signed posts use it; requestGET reads the address from
    // the settings again.
    URL = d_.settings.KEY.API;
    if (!d_.unixSeconds) d_.unixSeconds = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

engine::HttpLimits ApiClient::limits() const {
    engine::HttpLimits l;
    l.connectTimeoutMs = d_.settings.http.connectTimeoutMs;
    l.totalTimeoutMs = d_.settings.http.totalTimeoutMs;
    l.maxRedirects = d_.settings.http.maxRedirects;
    l.maxReplyBytes = d_.settings.http.maxReplyBytes;
    return l;
}

void ApiClient::insertKeysAndVals(std::string_view action) {
    const ActionSources sources{d_.state, d_.files, d_.settings, d_.deviceId, d_.platform, lifes};
    // An action without a parameter list leaves params_ empty, so the previous action's parameters
    // are not sent with it.
    params_ = plinkora::insertKeysAndVals(action, sources).value_or(ParamList{});
}

std::uint64_t ApiClient::requestPOST(std::string_view action) {
    // The lives are copied now because `lifes` can change before the reply. If it is 5 here and 10
    // when the reply comes, the handler still finds 5 in replyWith_.
    return post(action, {action == api::PLUS_LIFE ? lifes : 0, false});
}

std::uint64_t ApiClient::requestLeaderboardPage() { return post(api::GET_LEADERBOARD, {0, true}); }

std::uint64_t ApiClient::post(std::string_view action, SentWith with) {
    const auto path = api::actionPath(action);
    if (!path) {
        engine::logLine("[API]-----> unknown action " + std::string(action));
        return 0;
    }
    // Reached only for a known action, so a refused one leaves flags, ACTION and params_ alone.
    // GET_LEADERBOARD lowers just its failure flag; isDoneT keeps its value.
    if (action == api::SEND_SCORE) isScoreSend = isScoreSendFailed = false;
    if (action == api::TAKE_LIFE) isTakeLife = isTakeLifeFailed = false;
    if (action == api::PLUS_LIFE) isPlus = isPlusFailed = false;
    if (action == api::SEND_SHARE) d_.state.shareResponse = false;
    if (action == api::CODE_EXCHANGE) d_.state.isCode = false;
    if (action == api::GET_LEADERBOARD) isDoneTFailed = false;
    const std::string url = URL + std::string(*path);
    ACTION = std::string(action);
    insertKeysAndVals(action);
    const KeyTable& k = d_.settings.KEY;
    const SigningSettings signing{k.OAUTH_CONSUMER_KEY, k.OAUTH_CONSUMER_SECRET, k.OAUTH_TOKEN, k.OAUTH_TOKEN_SECRET};
    // Read once, so that the nonce and the timestamp of a request come from the same second.
    const std::int64_t now = d_.unixSeconds();
    engine::HttpRequest req = makeRequest(url, params_, signing, "POST", nonces_.next(now), getTimestamp(now));
    return send(std::string(action), std::move(req), with);
}

void ApiClient::requestGET(std::string_view action) {
    if (action != api::GET_CAMPAIGN) return;
    const std::string email = wireText(d_.files.openData("email", doc::userdata));
    engine::HttpRequest req;
    req.method = "GET";
    // Escaped only where the query would change meaning, so ordinary addresses go as typed.
    req.url = d_.settings.KEY.API + "/backend/json?email=" + engine::crypto::escapeQueryValue(email);
    ACTION = std::string(action);
    send(std::string(action), std::move(req), SentWith{});
}

std::uint64_t ApiClient::send(std::string action, engine::HttpRequest request, SentWith with) {
    request.limits = limits();
    request.decodeJson = true; // a campaign document is too large to decode on the frame thread
    // The first serial is 1, which leaves 0 free to mean that nothing was sent.
    const std::uint64_t serial = ++lastSerial_;
    outcomes_[action].sent = serial;
    // The address and the action only: bodies and headers carry tokens and digests.
    engine::logLine("[API]-----> " + action + " " + request.method + " " + engine::addressForLog(request.url));
    d_.http.request(std::move(request), scope_, [this, action, serial, with](const engine::HttpResponse& r) {
        engine::logLine("[API]-----> " + action + " " +
                        (r.isError ? "transport failure" : "status " + std::to_string(r.status)));
        replying_ = serial;
        replyWith_ = with;
        getParamsOfJson(action, r);
        // Cleared once the handler returns. Work that a handler puts off, such as an alert's
        // button, must keep its own copy of the serial, since noteOutcome ignores 0.
        replying_ = 0;
        replyWith_ = {};
    });
    return serial;
}

bool ApiClient::settled(std::string_view action, std::uint64_t serial) const {
    const auto it = outcomes_.find(action);
    // A later request counts for earlier ones: once request 5 settles, a wait on 3 ends too, but 3
    // settling does not end a wait on 5.
    return serial != 0 && it != outcomes_.end() && it->second.settled >= serial;
}

bool ApiClient::failed(std::string_view action, std::uint64_t serial) const {
    const auto it = outcomes_.find(action);
    return serial != 0 && it != outcomes_.end() && it->second.failed >= serial;
}

std::optional<bool> ApiClient::outcomeOf(std::uint64_t serial) const {
    const auto it = exactOutcomes_.find(serial);
    if (it == exactOutcomes_.end()) return std::nullopt;
    return it->second;
}

void ApiClient::noteOutcome(std::uint64_t serial, bool settled) {
    if (serial == 0) return;
    // The first outcome recorded for a serial stands; a second one does not overwrite it.
    exactOutcomes_.try_emplace(serial, settled);
    constexpr std::size_t kRemembered = 64;
    // The map is ordered by serial, so the lowest serial goes first, whatever order the replies
    // came in.
    while (exactOutcomes_.size() > kRemembered)
        exactOutcomes_.erase(exactOutcomes_.begin());
}

void ApiClient::markSettled(std::string_view action, std::uint64_t serial) {
    Outcome& o = outcomes_[std::string(action)];
    // Replies can arrive out of order: if 5 settled before 3, the mark stays at 5.
    o.settled = std::max(o.settled, serial);
    noteOutcome(serial, true);
}

void ApiClient::markFailed(std::string_view action, std::uint64_t serial) {
    Outcome& o = outcomes_[std::string(action)];
    o.failed = std::max(o.failed, serial);
    noteOutcome(serial, false);
}

void ApiClient::scoreSent(std::uint64_t serial) {
    isScoreSend = true;
    markSettled(api::SEND_SCORE, serial);
}

void ApiClient::scoreSendFailed(std::uint64_t serial) {
    isScoreSendFailed = true;
    markFailed(api::SEND_SCORE, serial);
}

void ApiClient::toast(std::string text, int ms) {
    // The hook is optional, and calling an empty std::function would throw.
    if (d_.ui.toast) d_.ui.toast(std::move(text), ms);
}

void ApiClient::alert(AlertSpec spec) {
    if (d_.ui.alert) d_.ui.alert(std::move(spec));
}

} // namespace plinkora
