// Digests, HMAC, Base64, percent-encodings and a cryptographic random source (OpenSSL EVP).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

// Raw digest bytes.
std::string md5(std::string_view data);
std::string sha1(std::string_view data);
std::string sha256(std::string_view data);
std::string hmacSha1(std::string_view key, std::string_view data);

// Lower-case hex of raw bytes, and the hex digests directly.
std::string toHex(std::string_view bytes);
std::string md5Hex(std::string_view data);
std::string sha1Hex(std::string_view data);
std::string sha256Hex(std::string_view data);

// Standard Base64 with padding; decode yields nothing for malformed input.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// RFC 3986 percent-encoding: everything but A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
std::string percentEncodeRfc3986(std::string_view text);
// Escapes only what would change the meaning of a value in a URL query or a form:
// blank, + & # % =, control bytes and non-ASCII bytes (as %XX).
std::string escapeQueryValue(std::string_view text);
// Decodes %XX and (when plusIsSpace) '+' as a blank; malformed escapes stay as they are.
std::string percentDecode(std::string_view text, bool plusIsSpace);

// Cryptographically random bytes and helpers.
std::string randomBytes(std::size_t n);
std::uint64_t randomU64();
// Uniform in [0, 1), with 53 random bits.
double randomUnit();

} // namespace engine::crypto
