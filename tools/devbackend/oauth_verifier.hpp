// The local backend's check of a signed form POST, written from the backend's own rules
// (form-decoded body, CR LF read back as LF, last duplicate key wins, the address as requested).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devbackend {

struct Credentials {
    std::string consumerKey;
    std::string consumerSecret;
    std::string token;
    std::string tokenSecret;
};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Decodes an application/x-www-form-urlencoded body in order ('+' is a blank, %XX a
// byte), duplicates kept, with every CR LF in a value turned back into LF.
FormPairs parseForm(std::string_view body);
// The last value of a key, if any.
std::optional<std::string> lastValue(const FormPairs& pairs, std::string_view key);

struct Verdict {
    bool ok = false;
    std::string reason; // why it failed ("" when ok); never holds a secret
};

// How far a request's oauth_timestamp may be from the backend's own clock, either way: the
// usual five minutes of OAuth servers.
inline constexpr std::int64_t kTimestampWindowSeconds = 300;

// Whether `stamp` is decimal Unix seconds within the window around `now`.
bool timestampInWindow(std::string_view stamp, std::int64_t now);

// Checks the Authorization header of a POST to `url` (scheme, host, port and path as the
// client addressed it) against the body and the credentials, and its timestamp against `now`.
Verdict verifyRequest(std::string_view method, std::string_view url, std::string_view authorization,
                      std::string_view body, const Credentials& credentials, std::int64_t now);

// RFC 3986 encoding, for the verifiers and tests of the backend.
std::string rfc3986(std::string_view text);
// Decodes %XX escapes (and '+' as a blank when plusIsBlank); malformed escapes stay as written.
std::string percentDecode(std::string_view text, bool plusIsBlank);
// Standard Base64 with padding.
std::string base64Encode(std::string_view bytes);

} // namespace devbackend
