// The Twitter client: authorises the app for the player's account through a web pop-up,
// keeps the access token in twitter.dat and posts a status, with or without a picture.
// Every outcome goes to the listener given at creation.
#pragma once

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/twitter_signer.hpp"

#include "engine/http.hpp"
#include "engine/platform/web_popup.hpp"
#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

struct TwitterEvent {
    std::string phase;                      // "authorised", "failed" or "posted"
    std::optional<nlohmann::json> response; // a post's answer decoded; absent when not JSON
};
using TwitterListener = std::function<void(const TwitterEvent&)>;

// Splits key=value&key=value: cut at each "&", each piece at its first "=". Values are
// taken as they stand (no percent-decoding); a piece without "=" maps to "".
std::map<std::string, std::string> responseToTable(std::string_view text);

// What a callback address the pop-up is sent to means for an authorisation.
struct CallbackCheck {
    enum class Kind { load, authorised, refused, ignored };
    Kind kind = Kind::load;
    std::string verifier; // authorised: the oauth_verifier of the callback
};
// Beneath the callback with the request token: authorised; beneath it without
// "oauth_token": refused; beneath it with another token: ignored (the pop-up stays);
// anywhere else: load.
CallbackCheck checkCallback(std::string_view url, std::string_view callbackUrl, std::string_view requestToken);

class TwitterClient;

// The module: what every client shares. The app owns one; each share makes a client.
class Twitter {
  public:
    struct Deps {
        engine::Http& http;
        const FileStore& files;
        engine::WebPopup& popup;
        TwitterSettings settings; // API host, default callback address, nonce key
        engine::HttpLimits limits;
        std::function<std::int64_t()> unixSeconds; // std::time when empty
        std::function<double()> fraction;          // cryptographic random fraction when empty
        std::function<std::string()> boundary;     // a fresh multipart boundary when empty
    };
    explicit Twitter(Deps deps) : d_(std::move(deps)) {}

    // `new`: builds a client and loads twitter.dat into it when that holds a JSON object.
    std::unique_ptr<TwitterClient> newClient(std::string consumerKey, std::string consumerSecret,
                                             TwitterListener listener,
                                             std::optional<std::string> callbackUrl = std::nullopt) const;

    static constexpr std::string_view apiVersion = "1.1";

  private:
    Deps d_;
};

// One share: created, authorised, one post. Destroying it closes its pop-up and drops
// its pending replies.
class TwitterClient {
  public:
    TwitterClient(Twitter::Deps deps, std::string consumerKey, std::string consumerSecret, TwitterListener listener,
                  std::optional<std::string> callbackUrl);
    ~TwitterClient();
    TwitterClient(const TwitterClient&) = delete;
    TwitterClient& operator=(const TwitterClient&) = delete;

    bool isAuthorised() const { return !accessToken_.empty(); }
    // Ends in "authorised" (at once when a token is known) or "failed".
    void authorise();
    // Posts the status; with a picture name, that documents-folder file goes with it.
    // Ends in "posted" (any completed request) or "failed".
    void post(const std::string& status, const std::optional<std::string>& pictureName = std::nullopt);

    // The callback address the authorisation returns to.
    const std::string& url() const { return url_; }

  private:
    std::string apiUrl(std::string_view path) const;
    void onRequestToken(bool isError, const std::string& answer);
    void onPopup(const engine::WebPopupEvent& ev);
    void onAccessToken(bool isError, const std::string& answer);
    void tell(TwitterEvent ev);

    Twitter::Deps d_;
    std::string consumerKey_;
    std::string consumerSecret_;
    std::string url_;
    std::string accessToken_, accessTokenSecret_;
    TwitterListener listener_;
    oAuth_2::Signer signer_;
    std::string requestToken_, requestTokenSecret_;
    bool popupOpen_ = false;
    engine::Scope scope_;
};

} // namespace plinkora
