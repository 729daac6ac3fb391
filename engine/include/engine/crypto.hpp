// Digests, HMAC, Base64, percent-encodings and a cryptographic random source (OpenSSL EVP).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

// Raw digest bytes (16, 20 and 32 bytes).
std::string md5(std::string_view data);
std::string sha1(std::string_view data);
std::string sha256(std::string_view data);
// Raw 20-byte HMAC-SHA1 of data under key.
std::string hmacSha1(std::string_view key, std::string_view data);

// Lower-case hex of raw bytes, and the hex digests directly.
std::string toHex(std::string_view bytes);
std::string md5Hex(std::string_view data);
std::string sha1Hex(std::string_view data);
std::string sha256Hex(std::string_view data);

// Standard Base64 with padding and no line breaks; decode yields nothing for malformed
// input (wrong length, a byte outside the alphabet, misplaced padding, line breaks).
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);
// Base64 cut into lines of lineLength characters, every line (the last too) ended by
// CRLF; empty input gives an empty text. For MIME bodies.
std::string base64EncodeLines(std::string_view bytes, std::size_t lineLength = 76);

// RFC 3986 percent-encoding: everything but A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
std::string percentEncodeRfc3986(std::string_view text);
// Form encoding: LF becomes CRLF, every byte but an ASCII letter, digit or blank becomes
// %XX (upper-case hex), then every blank becomes '+'.
std::string formEncode(std::string_view text);
// Escapes only what would change the meaning of a value in a URL query or a form:
// blank, + & # % =, control bytes and non-ASCII bytes (as %XX).
std::string escapeQueryValue(std::string_view text);
// Decodes %XX and (when plusIsSpace) '+' as a blank; malformed escapes stay as they are.
std::string percentDecode(std::string_view text, bool plusIsSpace);

// Cryptographically random bytes (RAND_bytes) and helpers.
std::string randomBytes(std::size_t n);
std::uint64_t randomU64();
// Uniform in [0, 1), with 53 random bits.
double randomUnit();

} // namespace engine::crypto
