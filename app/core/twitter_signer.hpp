// The Twitter client's OAuth 1.0a HMAC-SHA1 signer: the four requests of the
// authorisation and status posts, with their pairs in the form body or the header.
// Independent of the backend signer: the wire forms differ on purpose.
#pragma once

#include "engine/http.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora::oAuth_2 {

struct Pair {
    std::string key;
    std::string value;
};
// Order does not matter: pairs are sorted before signing.
using Pairs = std::vector<Pair>;

// The per-request values, injected so a request can be reproduced byte for byte.
struct Stamp {
    std::string nonce;
    std::string timestamp;
};

// RFC 3986: every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string encode_parameter(std::string_view text);
// Base64 of the lower-case hex HMAC-SHA1 (under nonceKey) of the fraction, "random" and
// the Unix seconds: 56 characters ending in "==".
std::string get_nonce(std::string_view nonceKey, double fraction, std::int64_t unixSeconds);
// Unix seconds plus one, in decimal.
std::string get_timestamp(std::int64_t unixSeconds);
// The raw 20-byte HMAC-SHA1 of data under key.
std::string sha1(std::string_view key, std::string_view data);
// The fraction as the nonce text writes it: plain decimal, never an exponent form.
std::string fractionText(double fraction);

// The encoded pairs sorted by key, then value (bytes), as key=value joined by "&".
std::string parameterText(const Pairs& pairs);
// method "&" encoded URL "&" encoded parameter text. Never logged.
std::string signatureBase(std::string_view method, std::string_view url, const Pairs& pairs);
// Base64 of the raw HMAC-SHA1 of the base under encoded consumer secret "&" encoded token
// secret. The token secret is an argument, never one of the pairs, so it cannot leak onto
// the wire.
std::string signature(std::string_view method, std::string_view url, const Pairs& pairs,
                      std::string_view consumerSecret, std::string_view tokenSecret);
// The form body (parameter text, "&oauth_signature=", encoded signature), or with
// headerWanted the Authorization value: "OAuth " and k="v" pairs joined by ", ", then
// oauth_signature="...".
std::string oAuthSign(std::string_view url, std::string_view method, const Pairs& pairs,
                      std::string_view consumerSecret, std::string_view tokenSecret, bool headerWanted);

// The five pairs every request carries.
Pairs commonPairs(std::string_view consumerKey, const Stamp& stamp);

// The multipart body of a status with picture, exactly in the service's byte order.
std::string multipartBody(std::string_view boundary, std::string_view fileName, std::string_view pictureBytes,
                          std::string_view status);
// "MPFD-" and the SHA-1 hex of the current time and the processor clock.
std::string makeBoundary();

// The requests, built (pure). Form requests carry only Content-Type; the media request
// the service's full header set.
engine::HttpRequest requestTokenRequest(std::string_view url, std::string_view consumerKey,
                                        std::string_view consumerSecret, std::string_view callbackUrl,
                                        const Stamp& stamp);
engine::HttpRequest accessTokenRequest(std::string_view url, std::string_view requestToken, std::string_view verifier,
                                       std::string_view requestTokenSecret, std::string_view consumerKey,
                                       std::string_view consumerSecret, const Stamp& stamp);
// Every pair, the request's own parameters too, in the form body.
engine::HttpRequest formRequest(std::string_view url, const Pairs& params, std::string_view consumerKey,
                                std::string_view token, std::string_view consumerSecret, std::string_view tokenSecret,
                                std::string_view method, const Stamp& stamp);
// Signed in the Authorization header; the status travels unsigned in the multipart body.
engine::HttpRequest mediaRequest(std::string_view url, std::string_view status, std::string_view fileName,
                                 std::string_view pictureBytes, std::string_view consumerKey, std::string_view token,
                                 std::string_view consumerSecret, std::string_view tokenSecret, std::string_view method,
                                 const Stamp& stamp, std::string_view boundary);

// Whether the completion had a transport error, and the answer text.
using Callback = std::function<void(bool isError, const std::string& answer)>;

// Posts the signed requests. Completions are bound to the signer's own scope: a signer
// that is gone calls nothing back.
class Signer {
  public:
    struct Deps {
        engine::Http& http;
        engine::HttpLimits limits;
        std::string nonceKey;
        std::function<std::int64_t()> unixSeconds; // std::time when empty
        std::function<double()> fraction;          // the cryptographic random fraction when empty
        std::function<std::string()> boundary;     // makeBoundary when empty
    };
    explicit Signer(Deps deps);

    void getRequestToken(std::string_view consumerKey, std::string_view callbackUrl, std::string_view url,
                         std::string_view consumerSecret, Callback done);
    void getAccessToken(std::string_view requestToken, std::string_view verifier, std::string_view requestTokenSecret,
                        std::string_view consumerKey, std::string_view consumerSecret, std::string_view url,
                        Callback done);
    void makeRequest(std::string_view url, const Pairs& params, std::string_view consumerKey, std::string_view token,
                     std::string_view consumerSecret, std::string_view tokenSecret, std::string_view method,
                     Callback done);
    void makeRequestWithMedia(std::string_view url, std::string_view status, std::string_view fileName,
                              std::string_view pictureBytes, std::string_view consumerKey, std::string_view token,
                              std::string_view consumerSecret, std::string_view tokenSecret, std::string_view method,
                              Callback done);

    // The HTTP POST of a form body, and of a multipart body with its headers.
    void rawPostRequest(std::string_view url, std::string body, Callback done);
    void rawPostRequestMultipart(std::string_view url, std::string body, engine::Headers headers, Callback done);

    // A fresh nonce and timestamp from the injected sources.
    Stamp stamp();

  private:
    void send(engine::HttpRequest request, Callback done);
    Deps d_;
    std::string lastNonce_;
    engine::Scope scope_;
};

} // namespace plinkora::oAuth_2
