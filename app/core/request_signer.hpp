// The backend request signer: turns an action's ordered parameter list into a form POST
// with an OAuth 1.0 HMAC-SHA1 Authorization header, in the exact wire form the backend checks.
#pragma once

#include "engine/http.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

// One request pair: the key goes on the wire unchanged, the value is always text.
struct RequestPair {
    std::string key;
    std::string value;
    bool operator==(const RequestPair&) const = default;
};

// In body order; a key may stand more than once.
using ParamList = std::vector<RequestPair>;

struct SigningSettings {
    std::string consumerKey;
    std::string consumerSecret;
    std::string token;
    std::string tokenSecret; // empty counts as absent: the signing key then ends in "&"
};

// What one signing produces.
struct SignedForm {
    std::string authorization; // the Authorization header value
    std::string body;          // the form body
    std::string normalised;    // the sorted, de-duplicated signature pairs
    std::string baseString;    // never logged
    std::string signature;     // Base64, before signature encoding
};

// Signature encoding: everything but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string encodeParameter(std::string_view text);
// The form body: each pair as key "=" form-encoded value, in list order, joined by "&".
std::string bodyFunction(const ParamList& params);
// The timestamp the backend expects: Unix seconds plus one, as decimal text.
std::string getTimestamp(std::int64_t unixSeconds);
// The nonce recipe: HMAC-SHA1 under nonceKey over fraction text, a fixed word and the
// Unix seconds; its lower-case hex in Base64; the first five characters.
std::string getNonce(std::string_view nonceKey, double fraction, std::int64_t unixSeconds);

// Base string, signature and header for the given nonce and timestamp (pure).
SignedForm oAuthSign(std::string_view method, std::string_view url, const ParamList& params,
                     const SigningSettings& settings, std::string_view nonce, std::string_view timestamp);

// Draws nonces by the recipe from a random fraction source, never handing out the same
// nonce twice in a row (two requests in one second must differ).
class NonceMaker {
  public:
    using FractionSource = std::function<double()>;
    // Without a source the engine's cryptographic random fraction is used.
    explicit NonceMaker(std::string nonceKey, FractionSource fraction = {});
    std::string next(std::int64_t unixSeconds);

  private:
    std::string key_;
    FractionSource fraction_;
    std::string last_;
};

// The complete HTTP request: the body and exactly the headers Content-Type,
// Content-Length and Authorization.
engine::HttpRequest makeRequest(std::string_view url, const ParamList& params, const SigningSettings& settings,
                                std::string_view method, std::string_view nonce, std::string_view timestamp);

} // namespace plinkora
