// The Twitter endpoints of the local backend and their OAuth 1.0a verifier.
#include "twitter_routes.hpp"

#include "oauth_verifier.hpp"

#include <httplib.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace devbackend {

namespace {

using nlohmann::json;

// Plays the Twitter side of the OAuth 1.0a sign-in and of posting a status, with or without a
// picture. A client gets a request token, has it approved at the authorize page, exchanges it for
// an access token and signs its posts with that. The signed routes pass through
// verifyTwitterRequest before they act, and addTwitterRoutes ties them to one shared TwitterState
// under a mutex. Each answer is also written to the record callback, with OAuth values kept out of
// the entry.
constexpr const char* kScreenName = "plinkora_dev";

// Base64 with line breaks allowed; nothing for malformed text.
std::optional<std::string> unbase64Lines(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (c != '\r' && c != '\n') clean += c;
    // EVP_DecodeBlock works on whole groups of four characters, so the line breaks must be gone
    // before the length is tested.
    if (clean.size() % 4 != 0) return std::nullopt;
    std::string out(3 * clean.size() / 4 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    std::size_t len = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts padding as decoded zero bytes, so each '=' takes one off the length.
    // "QQ==" decodes to 3 bytes and is cut to 1, the letter A.
    if (!clean.empty() && clean.back() == '=') --len;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') --len;
    out.resize(len);
    return out;
}

std::string hmacSha1Base64(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &len);
    // The length is passed along because the MAC is binary and may contain zero bytes; SHA-1 fills
    // 20 bytes of the larger buffer.
    return base64Encode(std::string_view(reinterpret_cast<const char*>(mac), len));
}

// Gives two digits per byte, so 16 bytes make 32 characters. Hex digits need no percent encoding,
// which lets the handlers paste the result straight into form replies and redirects.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool sameText(std::string_view a, std::string_view b) {
    // The length test comes first because CRYPTO_memcmp reads a.size() bytes from both texts. Its
    // running time does not depend on where they differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// What the stand-in service remembers.
struct TwitterState {
    struct RequestToken {
        std::string secret;
        std::string callback;
        std::string verifier; // given once the player approved at the authorize page
    };
    std::mutex mu;
    std::map<std::string, RequestToken> requestTokens;
    std::map<std::string, std::string> accessTokens; // token -> secret
    std::set<std::string> seenNonces;                // timestamp + nonce, against replays
    // Such ids lie above 2^53, where a reader that keeps numbers as doubles loses digits, so
    // replies also carry the id as text.
    long long nextStatusId = 900000000000000001LL;
};

json authError(int code, const std::string& message) {
    // json::array keeps the single error inside a list, as in
    // {"errors":[{"code":32,"message":"..."}]}.
    return json{{"errors", json::array({json{{"code", code}, {"message", message}}})}};
}

// The log entry never shows a token, a secret, a verifier or a signature.
json loggedPairs(const TwitterPairs& pairs) {
    json out = json::array();
    for (const auto& [k, v] : pairs)
        out.push_back({k, k.rfind("oauth_", 0) == 0 ? "<redacted>" : v});
    return out;
}

} // namespace

std::optional<TwitterCredentials> twitterCredentialsFrom(const std::string& settingsFile) {
    if (settingsFile.empty()) return std::nullopt;
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below.
    const json j = json::parse(s.str(), nullptr, false);
    if (!j.is_object() || !j.contains("KEY") || !j["KEY"].is_object()) return std::nullopt;
    const json& k = j["KEY"];
    TwitterCredentials c{k.value("TWT_CONSUMER_KEY", ""), k.value("TWT_CONSUMER_SECRET", "")};
    // Half a key pair counts as none, so a caller gets either two non-empty texts or nothing.
    if (c.consumerKey.empty() || c.consumerSecret.empty()) return std::nullopt;
    return c;
}

// Unlike parseForm, this leaves CR LF in values alone, so the signature is computed over the line
// breaks as sent. Repeated keys are kept in order, and "a=1&&b" gives (a, 1) and (b, empty).
TwitterPairs decodeTwitterForm(std::string_view text) {
    TwitterPairs out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            out.emplace_back(percentDecode(piece.substr(0, eq), true),
                             eq == std::string_view::npos ? std::string() : percentDecode(piece.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return out;
}

// Returns a list rather than a map, so that a repeated name stays visible and verifyTwitterRequest
// can refuse it.
std::optional<TwitterPairs> parseOAuthHeader(std::string_view header) {
    if (header.rfind("OAuth ", 0) != 0) return std::nullopt;
    TwitterPairs out;
    // Six is the length of the "OAuth " prefix tested above.
    std::size_t i = 6;
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ','))
            ++i;
        if (i >= header.size()) break;
        const std::size_t eq = header.find('=', i);
        if (eq == std::string_view::npos || eq + 1 >= header.size() || header[eq + 1] != '"') return std::nullopt;
        const std::size_t close = header.find('"', eq + 2);
        if (close == std::string_view::npos) return std::nullopt;
        out.emplace_back(percentDecode(header.substr(i, eq - i), false),
                         percentDecode(header.substr(eq + 2, close - eq - 2), false));
        i = close + 1;
    }
    return out;
}

TwitterCheck verifyTwitterRequest(std::string_view method, std::string_view url, std::string_view query,
                                  std::string_view authorization, std::string_view contentType, std::string_view body,
                                  const TwitterCredentials& credentials,
                                  const std::function<std::optional<std::string>(const std::string&)>& tokenSecret,
                                  std::int64_t now) {
    TwitterCheck check;
    // Returns a copy of check as filled so far. A refusal during or after the split can therefore
    // carry parameters, which end up in the log entry; an earlier one carries none.
    auto refuse = [&](std::string why) {
        check.ok = false;
        check.reason = std::move(why);
        return check;
    };
    // Without this stop, an empty oauth_consumer_key would compare equal to the unset one below.
    if (credentials.consumerKey.empty()) return refuse("no Twitter credentials configured");

    TwitterPairs all;
    // A missing header is not an error by itself, since the OAuth pairs may also come in the query
    // or a form body. The realm is left out because OAuth does not sign it.
    if (!authorization.empty()) {
        const auto header = parseOAuthHeader(authorization);
        if (!header) return refuse("malformed Authorization header");
        for (const auto& p : *header)
            if (p.first != "realm") all.push_back(p);
    }
    for (const auto& p : decodeTwitterForm(query))
        all.push_back(p);
    // A prefix test, so a charset after the type is accepted. A multipart body does not match and
    // stays out of the signature.
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0)
        for (const auto& p : decodeTwitterForm(body))
            all.push_back(p);

    std::optional<std::string> sig;
    TwitterPairs signedPairs;
    // The signature cannot cover itself, so it is set aside; the other pairs are signed. An oauth_
    // name may occur once across header, query and body together, while other names may repeat and
    // each occurrence is signed.
    for (const auto& [k, v] : all) {
        if (k == "oauth_signature") {
            if (sig) return refuse("more than one oauth_signature");
            sig = v;
            continue;
        }
        signedPairs.emplace_back(k, v);
        if (k.rfind("oauth_", 0) == 0) {
            if (check.oauth.count(k)) return refuse("repeated " + k);
            check.oauth[k] = v;
        } else {
            check.params.emplace_back(k, v);
        }
    }
    if (!sig) return refuse("no oauth_signature");
    // Only these four are needed besides the signature. oauth_token is optional because the first
    // call of the sign-in has none yet, and oauth_version is checked only when sent.
    for (const char* required : {"oauth_consumer_key", "oauth_nonce", "oauth_signature_method", "oauth_timestamp"})
        if (!check.oauth.count(required)) return refuse(std::string("no ") + required);
    if (check.oauth["oauth_consumer_key"] != credentials.consumerKey) return refuse("unknown consumer key");
    if (check.oauth["oauth_signature_method"] != "HMAC-SHA1") return refuse("unsupported signature method");
    if (check.oauth.count("oauth_version") && check.oauth["oauth_version"] != "1.0")
        return refuse("unsupported oauth_version");
    if (!timestampInWindow(check.oauth["oauth_timestamp"], now)) return refuse("timestamp out of range");

    // Without a token the secret stays empty and the signing key ends with the '&'. A token the
    // lookup does not know is refused before anything is hashed.
    std::string secret;
    if (const auto token = check.oauth.find("oauth_token"); token != check.oauth.end()) {
        const auto known = tokenSecret(token->second);
        if (!known) return refuse("unknown oauth_token");
        secret = *known;
    }

    std::vector<std::string> encoded;
    // Name and value are encoded before they are joined, so a '=' or '&' within them cannot pass
    // for a separator.
    for (const auto& [k, v] : signedPairs)
        encoded.push_back(rfc3986(k) + "=" + rfc3986(v));
    // Sorting "k=v" texts equals sorting by key then value: '=' sorts below every
    // character an encoded key may hold.
    std::sort(encoded.begin(), encoded.end());
    std::string text;
    for (const auto& kv : encoded)
        text += (text.empty() ? "" : "&") + kv;
    const std::string base = std::string(method) + "&" + rfc3986(url) + "&" + rfc3986(text);
    const std::string expected = hmacSha1Base64(rfc3986(credentials.consumerSecret) + "&" + rfc3986(secret), base);
    if (!sameText(expected, *sig)) return refuse("signature does not match");
    check.ok = true;
    return check;
}

void addTwitterRoutes(httplib::Server& server, const std::string& settingsFile,
                      std::function<void(nlohmann::json)> record) {
    // Read once, when the routes are added, so later edits of the settings file have no effect on
    // them. Missing credentials become empty ones: the routes still exist, but signed calls get
    // 401.
    const TwitterCredentials credentials = twitterCredentialsFrom(settingsFile).value_or(TwitterCredentials{});
    // The handlers copy this pointer and outlive the function, so the state lives as long as they
    // do.
    auto state = std::make_shared<TwitterState>();
    auto log = [record = std::move(record)](json entry) {
        // Calling an empty std::function would throw, so a caller without a recorder simply gets
        // no log.
        if (record) record(std::move(entry));
    };
    const auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    // Rebuilds the address the client signed from its own Host header. The query is left out here
    // because its pairs are signed as parameters.
    const auto urlOf = [](const httplib::Request& q) { return "http://" + q.get_header_value("Host") + q.path; };
    const auto queryOf = [](const httplib::Request& q) {
        const std::size_t at = q.target.find('?');
        return at == std::string::npos ? std::string() : q.target.substr(at + 1);
    };

    // Verifies under the state's lock; a replayed nonce is refused too.
    auto verify = [=](const httplib::Request& q, bool accessToken) {
        // Held across the whole check because secretOf reads the token maps and the nonce is
        // stored at the end. It is released on return, so handlers must lock again for their own
        // changes and must not hold it when calling this.
        std::lock_guard lock(state->mu);
        const auto secretOf = [&](const std::string& token) -> std::optional<std::string> {
            if (accessToken) {
                const auto it = state->accessTokens.find(token);
                if (it == state->accessTokens.end()) return std::nullopt;
                return it->second;
            }
            const auto it = state->requestTokens.find(token);
            if (it == state->requestTokens.end()) return std::nullopt;
            return it->second.secret;
        };
        TwitterCheck c = verifyTwitterRequest(q.method, urlOf(q), queryOf(q), q.get_header_value("Authorization"),
                                              q.get_header_value("Content-Type"), q.body, credentials, secretOf, now());
        // The insert runs only after a good signature, so a refused request does not use up its
        // nonce. Timestamp and nonce count together: "1000:ab" and "1001:ab" are both accepted
        // once.
        if (c.ok && !state->seenNonces.insert(c.oauth["oauth_timestamp"] + ":" + c.oauth["oauth_nonce"]).second) {
            c.ok = false;
            c.reason = "nonce already used";
        }
        return c;
    };
    auto entryFor = [](const httplib::Request& q, const TwitterCheck& c) {
        json e = {{"method", q.method},
                  {"path", q.path},
                  {"service", "twitter"},
                  {"signature", c.ok ? "ok" : "bad"},
                  {"params", loggedPairs(c.params)}};
        if (!c.ok) e["reason"] = c.reason;
        return e;
    };
    auto refuse = [log, entryFor](const httplib::Request& q, httplib::Response& r, const TwitterCheck& c) {
        r.status = 401;
        // The client gets the same answer for every cause; the actual reason goes to the log entry
        // alone.
        r.set_content(authError(32, "Could not authenticate you.").dump(), "application/json; charset=utf-8");
        json e = entryFor(q, c);
        e["status"] = 401;
        log(std::move(e));
    };

    server.Post("/twitter/oauth/request_token", [=](const httplib::Request& q, httplib::Response& r) {
        const TwitterCheck c = verify(q, false);
        if (!c.ok) return refuse(q, r, c);
        const auto cb = c.oauth.find("oauth_callback");
        // The signature is already good here. A token in this call belongs to a later step of the
        // sign-in, and without a callback the authorize page would have nowhere to send the
        // player.
        if (cb == c.oauth.end() || cb->second.empty() || c.oauth.count("oauth_token")) {
            TwitterCheck bad = c;
            bad.ok = false;
            bad.reason = "a request token needs oauth_callback and no oauth_token";
            return refuse(q, r, bad);
        }
        const std::string token = randomHex(16), secret = randomHex(20);
        {
            std::lock_guard lock(state->mu);
            // The empty verifier marks the token as not yet approved, and the exchange refuses it
            // in that state.
            state->requestTokens[token] = {secret, cb->second, ""};
        }
        r.set_content("oauth_token=" + token + "&oauth_token_secret=" + secret + "&oauth_callback_confirmed=true",
                      "text/html; charset=utf-8");
        json e = entryFor(q, c);
        e["status"] = 200;
        log(std::move(e));
    });

    // Stands for the player approving the app: straight back to the callback.
    server.Get("/twitter/oauth/authorize", [=](const httplib::Request& q, httplib::Response& r) {
        const std::string token = q.get_param_value("oauth_token");
        // Stays empty for an unknown token, which selects the 404 below.
        std::string location;
        {
            std::lock_guard lock(state->mu);
            const auto it = state->requestTokens.find(token);
            if (it != state->requestTokens.end()) {
                // Opening the page again keeps the first verifier, so an earlier redirect remains
                // valid.
                if (it->second.verifier.empty()) it->second.verifier = randomHex(16);
                const std::string& callback = it->second.callback;
                location = callback + (callback.find('?') == std::string::npos ? "?" : "&") +
                           "oauth_token=" + rfc3986(token) + "&oauth_verifier=" + it->second.verifier;
            }
        }
        // No parameters go into this entry, because the query holds the request token.
        json e = {{"method", q.method}, {"path", q.path}, {"service", "twitter"}, {"signature", "unsigned"}};
        if (location.empty()) {
            r.status = 404;
            r.set_content("unknown request token", "text/plain; charset=utf-8");
        } else {
            r.set_redirect(location, 302);
        }
        e["status"] = r.status;
        log(std::move(e));
    });

    server.Post("/twitter/oauth/access_token", [=](const httplib::Request& q, httplib::Response& r) {
        TwitterCheck c = verify(q, false);
        std::string token, secret;
        if (c.ok) {
            std::lock_guard lock(state->mu);
            // Looked up again because verify has released the lock and another call may have
            // exchanged the token since. A signed call without oauth_token also ends here, as the
            // empty key is not found. Comparing and erasing under one lock lets a token be
            // exchanged once.
            const auto it = state->requestTokens.find(c.oauth["oauth_token"]);
            const auto verifier = c.oauth.find("oauth_verifier");
            // The iterator is tested before it is used. An unapproved token must fail on its own,
            // since an empty oauth_verifier would equal its empty verifier.
            if (it == state->requestTokens.end() || it->second.verifier.empty() || verifier == c.oauth.end() ||
                !sameText(verifier->second, it->second.verifier)) {
                c.ok = false;
                c.reason = "the verifier does not match the request token";
            } else {
                state->requestTokens.erase(it);
                // The prefix is the same number as the user_id in the reply.
                token = "4000001-" + randomHex(16);
                secret = randomHex(20);
                state->accessTokens[token] = secret;
            }
        }
        if (!c.ok) return refuse(q, r, c);
        r.set_content("oauth_token=" + token + "&oauth_token_secret=" + secret +
                          "&user_id=4000001&screen_name=" + kScreenName,
                      "text/html; charset=utf-8");
        json e = entryFor(q, c);
        e["status"] = 200;
        log(std::move(e));
    });

    const auto statusReply = [state](const std::string& text, bool withMedia) {
        long long id = 0;
        {
            // Takes the lock itself, so callers must not hold it: std::mutex cannot be locked
            // twice by one thread.
            std::lock_guard lock(state->mu);
            id = state->nextStatusId++;
        }
        json reply = {{"id", id},
                      {"id_str", std::to_string(id)},
                      {"text", text},
                      {"user", {{"screen_name", kScreenName}}},
                      {"entities", json::object()}};
        if (withMedia)
            reply["entities"]["media"] = json::array({{{"id_str", std::to_string(id + 1)}, {"type", "photo"}}});
        return reply;
    };

    server.Post("/twitter/1.1/statuses/update.json", [=](const httplib::Request& q, httplib::Response& r) {
        // Posts are signed with an access token; a request token is not found in that map and is
        // refused.
        const TwitterCheck c = verify(q, true);
        if (!c.ok) return refuse(q, r, c);
        const auto status =
            std::find_if(c.params.begin(), c.params.end(), [](const auto& p) { return p.first == "status"; });
        json e = entryFor(q, c);
        if (status == c.params.end()) {
            r.status = 403;
            r.set_content(authError(170, "Missing required parameter: status.").dump(),
                          "application/json; charset=utf-8");
        } else {
            r.set_content(statusReply(status->second, false).dump(), "application/json; charset=utf-8");
            e["text"] = status->second;
        }
        e["status"] = r.status;
        log(std::move(e));
    });

    // The parts are read through the content reader: httplib's own parse wants a CRLF
    // after the close delimiter, which RFC 2046 leaves optional and the app does not send.
    // Every part has been delivered by the time the parser stops waiting for it.
    server.Post("/twitter/1.1/statuses/update_with_media.json", [=](const httplib::Request& q, httplib::Response& r,
                                                                    const httplib::ContentReader& reader) {
        std::map<std::string, httplib::MultipartFormData> parts;
        std::string current;
        reader(
            [&](const httplib::MultipartFormData& part) {
                // The part's header arrives before its data, so current tells the data callback
                // where to append. A second part with the same name replaces the first.
                current = part.name;
                parts[current] = part;
                return true;
            },
            [&](const char* data, std::size_t n) {
                // The content may come in several chunks, so it is appended rather than assigned.
                parts[current].content.append(data, n);
                return true;
            });
        // The reader can leave an error status behind when its parser ends unsatisfied, although
        // the parts are complete. The refusals below set their own status.
        r.status = 200;
        const TwitterCheck c = verify(q, true);
        if (!c.ok) return refuse(q, r, c);
        json e = entryFor(q, c);
        const auto media = parts.find("media");
        const auto status = parts.find("status");
        std::optional<std::string> picture;
        // A missing part and malformed Base64 both leave picture empty and share the 403 answer.
        if (media != parts.end()) picture = unbase64Lines(media->second.content);
        if (!picture || status == parts.end()) {
            r.status = 403;
            r.set_content(authError(324, "The media or the status is missing or not readable.").dump(),
                          "application/json; charset=utf-8");
        } else {
            r.set_content(statusReply(status->second.content, true).dump(), "application/json; charset=utf-8");
            e["text"] = status->second.content;
            // Only the name, type and decoded size are logged, not the picture itself.
            e["media"] = {{"filename", media->second.filename},
                          {"contentType", media->second.content_type},
                          {"bytes", picture->size()}};
        }
        e["status"] = r.status;
        log(std::move(e));
    });
}

} // namespace devbackend
