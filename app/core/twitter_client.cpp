// The Twitter client: authorisation through the web pop-up, twitter.dat, status posts.
#include "app/core/twitter_client.hpp"

#include "engine/crypto.hpp"
#include "engine/files.hpp"
#include "engine/json_util.hpp"
#include "engine/log.hpp"

namespace plinkora {

namespace {

// Takes a client from no token to a posted status over OAuth. A request token is fetched, the
// pop-up opens on the authorise page, its callback address yields a verifier, and that is
// exchanged for an access token, which twitter.dat keeps for later clients. The reply handler of
// one step starts the next, and outcomes leave through tell. requestToken_ and popupOpen_ carry
// the state between steps. post signs with the access token, so a token must have come from
// authorise or from the file first.
constexpr std::string_view kLog = "[Twitter]----->";

// The text after `key` up to the next "&" (or the end); empty when the key is absent.
std::string valueAfter(std::string_view text, std::string_view key) {
    // The key includes its "=", so "oauth_token=" does not match inside "oauth_token_secret=".
    // From "oauth_token=ab&oauth_token_secret=cd" the two keys give "ab" and "cd".
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + key.size();
    const std::size_t end = text.find('&', start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// A picture name that may go into the multipart part header as it stands: one path
// component with no quote or control byte, so it cannot end the header early.
bool isPictureName(std::string_view name) {
    if (!engine::isSafeName(name)) return false;
    // The bytes are read as unsigned: where char is signed, the bytes of a non-ASCII UTF-8
    // character would be negative and fail the control byte test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '"') return false;
    return true;
}

std::optional<nlohmann::json> decoded(const std::string& text) { return engine::decodeJson(text); }

// A missing member and one of another type both give an empty string, which for the access token
// means not authorised.
std::string textMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::map<std::string, std::string> responseToTable(std::string_view text) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    // Empty pieces are skipped, so "a=1&&b" gives a as "1" and b as "". A repeated key keeps its
    // last value. After the last piece start becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                out[std::string(piece)] = "";
            else
                out[std::string(piece.substr(0, eq))] = std::string(piece.substr(eq + 1));
        }
        start = end + 1;
    }
    return out;
}

CallbackCheck checkCallback(std::string_view url, std::string_view callbackUrl, std::string_view requestToken) {
    CallbackCheck check;
    if (!engine::matchesCallback(std::string(url), std::string(callbackUrl))) return check;
    if (url.find("oauth_token") == std::string_view::npos) {
        check.kind = CallbackCheck::Kind::refused;
        return check;
    }
    const std::size_t q = url.find('?');
    // An address without a query gives an empty table and so ends as ignored. With request token
    // "ab", the query "oauth_token=ab&oauth_verifier=7" gives authorised with verifier "7". A
    // missing verifier is left empty and still counts as authorised.
    const auto table = responseToTable(q == std::string_view::npos ? std::string_view() : url.substr(q + 1));
    const auto token = table.find("oauth_token");
    // A callback that does not carry our request token belongs to no authorisation of ours.
    if (requestToken.empty() || token == table.end() || token->second != requestToken) {
        check.kind = CallbackCheck::Kind::ignored;
        return check;
    }
    check.kind = CallbackCheck::Kind::authorised;
    if (const auto v = table.find("oauth_verifier"); v != table.end()) check.verifier = v->second;
    return check;
}

// The client gets its own copy of the settings and functions, but the HTTP service, file store and
// pop-up are held by reference and must outlive it.
std::unique_ptr<TwitterClient> Twitter::newClient(std::string consumerKey, std::string consumerSecret,
                                                  TwitterListener listener,
                                                  std::optional<std::string> callbackUrl) const {
    return std::make_unique<TwitterClient>(d_, std::move(consumerKey), std::move(consumerSecret), std::move(listener),
                                           std::move(callbackUrl));
}

// The members after d_ read from d_, not from deps, which has been moved from by then. This
// depends on d_ being declared first in the class.
TwitterClient::TwitterClient(Twitter::Deps deps, std::string consumerKey, std::string consumerSecret,
                             TwitterListener listener, std::optional<std::string> callbackUrl)
    : d_(std::move(deps)), consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret)),
      url_(callbackUrl.value_or(d_.settings.callbackUrl)), listener_(std::move(listener)),
      signer_(
          oAuth_2::Signer::Deps{d_.http, d_.limits, d_.settings.nonceKey, d_.unixSeconds, d_.fraction, d_.boundary}) {
    // A missing file, text that is not JSON or JSON that is not an object leaves both tokens
    // empty, and authorise then goes through the pop-up.
    if (const auto text = d_.files.openFile(file::twitter)) {
        if (const auto stored = decoded(*text); stored && stored->is_object()) {
            accessToken_ = textMember(*stored, "accessToken");
            accessTokenSecret_ = textMember(*stored, "accessTokenSecret");
        }
    }
}

TwitterClient::~TwitterClient() {
    // The pop-up is shared between clients, so it is closed only while this client has it open.
    if (popupOpen_) d_.popup.close();
}

std::string TwitterClient::apiUrl(std::string_view path) const {
    std::string base = d_.settings.apiBase;
    // The paths passed in begin with "/", so slashes at the end of the configured base are dropped
    // to avoid a double one. The signature covers this address, so it has to be exactly the one
    // requested.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(path);
}

// Calling a copy keeps the function alive while it runs, even when the client that held listener_
// is destroyed inside the call. Callers do nothing with their members after tell.
void TwitterClient::tell(TwitterEvent ev) {
    // The listener may destroy this client: nothing of it is touched afterwards.
    const TwitterListener listener = listener_;
    if (listener) listener(ev);
}

void TwitterClient::authorise() {
    if (isAuthorised()) return tell({"authorised", std::nullopt});
    signer_.getRequestToken(consumerKey_, url_, apiUrl("/oauth/request_token"), consumerSecret_,
                            [this](bool isError, const std::string& answer) { onRequestToken(isError, answer); });
}

void TwitterClient::onRequestToken(bool isError, const std::string& answer) {
    // An error or an answer without a token both leave requestToken_ empty, so the single test
    // below covers both.
    requestToken_ = isError ? std::string() : valueAfter(answer, "oauth_token=");
    requestTokenSecret_ = isError ? std::string() : valueAfter(answer, "oauth_token_secret=");
    if (requestToken_.empty()) {
        engine::logLine(std::string(kLog) + " no request token");
        return tell({"failed", std::nullopt});
    }
    // Set before show, so an event that arrives during that call already passes the guard in
    // onPopup.
    popupOpen_ = true;
    d_.popup.show(apiUrl("/oauth/authorize") + "?oauth_token=" + engine::crypto::escapeQueryValue(requestToken_),
                  scope_, [this](const engine::WebPopupEvent& ev) { onPopup(ev); });
}

void TwitterClient::onPopup(const engine::WebPopupEvent& ev) {
    // Events that come after this authorisation has ended are dropped, so the listener does not
    // hear a second outcome.
    if (!popupOpen_) return;
    if (ev.type == engine::WebPopupEvent::Type::failed) {
        popupOpen_ = false;
        requestToken_.clear();
        requestTokenSecret_.clear();
        engine::logLine(std::string(kLog) + " authorisation closed");
        return tell({"failed", std::nullopt});
    }
    const CallbackCheck check = checkCallback(ev.url, url_, requestToken_);
    switch (check.kind) {
    case CallbackCheck::Kind::load: return;
    case CallbackCheck::Kind::ignored:
        engine::logLine(std::string(kLog) + " callback without our request token ignored");
        return;
    case CallbackCheck::Kind::refused:
        popupOpen_ = false;
        d_.popup.close();
        requestToken_.clear();
        requestTokenSecret_.clear();
        engine::logLine(std::string(kLog) + " authorisation refused");
        return tell({"failed", std::nullopt});
    case CallbackCheck::Kind::authorised: {
        // Cleared before close, so the guard above would drop an event raised by closing, and the
        // destructor does not close the pop-up again.
        popupOpen_ = false;
        d_.popup.close();
        // The request token is used for one exchange only. It moves to locals that live through
        // the call below, and the members are cleared explicitly because a moved-from string has
        // no guaranteed content.
        const std::string token = std::move(requestToken_);
        const std::string secret = std::move(requestTokenSecret_);
        requestToken_.clear();
        requestTokenSecret_.clear();
        signer_.getAccessToken(token, check.verifier, secret, consumerKey_, consumerSecret_,
                               apiUrl("/oauth/access_token"),
                               [this](bool isError, const std::string& answer) { onAccessToken(isError, answer); });
        return;
    }
    }
}

void TwitterClient::onAccessToken(bool isError, const std::string& answer) {
    const auto table = isError ? std::map<std::string, std::string>() : responseToTable(answer);
    const auto token = table.find("oauth_token");
    if (token == table.end() || token->second.empty()) {
        engine::logLine(std::string(kLog) + " no access token");
        return tell({"failed", std::nullopt});
    }
    accessToken_ = token->second;
    const auto secret = table.find("oauth_token_secret");
    accessTokenSecret_ = secret == table.end() ? std::string() : secret->second;
    // Built before tell, while the members are certain to exist.
    const std::string stored =
        nlohmann::json{{"accessToken", accessToken_}, {"accessTokenSecret", accessTokenSecret_}}.dump();
    const FileStore files = d_.files; // the listener may destroy this client
    // The listener hears of the success before the file is written. A failed write is only logged:
    // the tokens in memory still work for this client, but a later one may have to authorise
    // again.
    tell({"authorised", std::nullopt});
    if (!files.saveFile(file::twitter, stored)) engine::logLine(std::string(kLog) + " twitter.dat not written");
}

void TwitterClient::post(const std::string& status, const std::optional<std::string>& pictureName) {
    // An answer that is not JSON does not change the phase; it only leaves the event without a
    // response.
    const auto done = [this](bool isError, const std::string& answer) {
        tell({isError ? "failed" : "posted", decoded(answer)});
    };
    const std::string base = "/" + std::string(Twitter::apiVersion);
    if (!pictureName) {
        signer_.makeRequest(apiUrl(base + "/statuses/update.json"), {{"status", status}}, consumerKey_, accessToken_,
                            consumerSecret_, accessTokenSecret_, "POST", done);
        return;
    }
    // The name is checked before it reaches the file store or the multipart header. A refused name
    // and a file that cannot be opened end the same way, with no request sent.
    const auto bytes = isPictureName(*pictureName) ? d_.files.openFile(*pictureName) : std::nullopt;
    if (!bytes) {
        engine::logLine(std::string(kLog) + " picture cannot be opened");
        return tell({"failed", std::nullopt});
    }
    signer_.makeRequestWithMedia(apiUrl(base + "/statuses/update_with_media.json"), status, *pictureName, *bytes,
                                 consumerKey_, accessToken_, consumerSecret_, accessTokenSecret_, "POST", done);
}

} // namespace plinkora
