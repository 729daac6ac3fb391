// The local backend's stand-in for the Twitter API: the three OAuth 1.0a steps and the
// two status paths under /twitter/, checked by a verifier of its own (RFC 5849 rules).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace devbackend {

struct TwitterCredentials {
    std::string consumerKey;
    std::string consumerSecret;
};

// KEY.TWT_CONSUMER_KEY and KEY.TWT_CONSUMER_SECRET of the app's settings file.
std::optional<TwitterCredentials> twitterCredentialsFrom(const std::string& settingsFile);

using TwitterPairs = std::vector<std::pair<std::string, std::string>>;

// Decodes key=value&... ('+' a blank, %XX a byte), in order, duplicates kept.
TwitterPairs decodeTwitterForm(std::string_view text);
// The pairs of an `OAuth k="v", ...` header, values decoded; nothing when it is not one.
std::optional<TwitterPairs> parseOAuthHeader(std::string_view header);

struct TwitterCheck {
    bool ok = false;
    std::string reason;                       // why not ("" when ok); never holds a secret
    std::map<std::string, std::string> oauth; // the oauth_* pairs, signature left out
    TwitterPairs params;                      // every other signed pair
};

// Checks a request signed by the body or the header: the pairs of the header, the query
// and a form body are signed; a multipart body is not. `tokenSecret` gives the secret of
// the request's oauth_token (absent for an unknown one; "" for requests without a token).
TwitterCheck verifyTwitterRequest(
    std::string_view method, std::string_view url, std::string_view query, std::string_view authorization,
    std::string_view contentType, std::string_view body, const TwitterCredentials& credentials,
    const std::function<std::optional<std::string>(const std::string& token)>& tokenSecret, std::int64_t now);

// Registers POST /twitter/oauth/request_token, GET /twitter/oauth/authorize (a redirect
// to the callback with the token and a verifier, as an approving player would give),
// POST /twitter/oauth/access_token, POST /twitter/1.1/statuses/update.json and
// /twitter/1.1/statuses/update_with_media.json. `record` receives one JSON entry per
// request for the backend's log. Without credentials every signed request is refused.
void addTwitterRoutes(httplib::Server& server, const std::string& settingsFile,
                      std::function<void(nlohmann::json)> record);

} // namespace devbackend
