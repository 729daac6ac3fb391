// Digests, HMAC, Base64 and percent-encodings over OpenSSL EVP, and the random source.
#include "engine/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <random>

namespace engine::crypto {

namespace {

// Runs one EVP digest in a single call and returns the raw bytes, not hex text. The buffer is
// sized for the largest digest OpenSSL offers, and len then trims the result to what the algorithm
// wrote, such as 32 bytes for SHA-256. A failed digest gives an empty string, which the Hex
// wrappers turn into an empty string too.
std::string digest(const EVP_MD* md, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out.data()), len);
}

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isAlnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

void appendPercent(std::string& out, unsigned char c) {
    out += '%';
    out += kHexUpper[c >> 4];
    out += kHexUpper[c & 0x0F];
}

// Accepts both letter cases, since percentDecode reads text from elsewhere; -1 marks a character
// that is not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The inverse of indexing kBase64. '=' gives -1 like any foreign character, so base64Decode must
// handle padding before it calls this.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string md5(std::string_view data) { return digest(EVP_md5(), data); }
std::string sha1(std::string_view data) { return digest(EVP_sha1(), data); }
std::string sha256(std::string_view data) { return digest(EVP_sha256(), data); }

// Returns the 20 raw bytes of the MAC, or an empty string when HMAC() fails.
std::string hmacSha1(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int len = 0;
    // HMAC() accepts a null key pointer only with length 0; an empty view may carry null.
    static const unsigned char kEmpty = 0;
    const void* k = key.empty() ? &kEmpty : static_cast<const void*>(key.data());
    const auto* d = data.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(data.data());
    if (!HMAC(EVP_sha1(), k, static_cast<int>(key.size()), d, data.size(), out.data(), &len)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.data()), len);
}

std::string toHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // Iterating as unsigned char matters: with a signed char, a byte from 0x80 up would shift to a
    // negative table index. 0xAF gives 10 and 15, so "af".
    for (unsigned char c : bytes) {
        out += kHexLower[c >> 4];
        out += kHexLower[c & 0x0F];
    }
    return out;
}

std::string md5Hex(std::string_view data) { return toHex(md5(data)); }
std::string sha1Hex(std::string_view data) { return toHex(sha1(data)); }
std::string sha256Hex(std::string_view data) { return toHex(sha256(data)); }

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups of three, as padding fills the last one: 4 bytes need (4 + 2) / 3
    // * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
        // Three bytes are recut into four 6-bit indexes. "Man" is 0x4D 0x61 0x6E, which gives 19,
        // 22, 5 and 46, hence "TWFu".
        out += kBase64[b0 >> 2];
        out += kBase64[((b0 & 0x03) << 4) | (b1 >> 4)];
        out += kBase64[((b1 & 0x0F) << 2) | (b2 >> 6)];
        out += kBase64[b2 & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    // The missing low bits are zero and '=' fills the group up to four characters: "M" becomes
    // "TQ==" and "Ma" becomes "TWE=".
    if (rest == 1) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        out += kBase64[b0 >> 2];
        out += kBase64[(b0 & 0x03) << 4];
        out += "==";
    } else if (rest == 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        out += kBase64[b0 >> 2];
        out += kBase64[((b0 & 0x03) << 4) | (b1 >> 4)];
        out += kBase64[(b1 & 0x0F) << 2];
        out += '=';
    }
    return out;
}

// Strict decoder: nullopt means malformed text, while empty text is valid and decodes to an empty
// string. Whitespace and line breaks are rejected, so the output of base64EncodeLines has to be
// joined up again first.
std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + static_cast<std::size_t>(j)];
            if (c == '=') {
                // Padding only in the last two places of the last quantum.
                if (!last || j < 2) return std::nullopt;
                ++pad;
                // A zero keeps the shifts below well defined; pad later drops the bytes it stands
                // for.
                v[j] = 0;
                continue;
            }
            if (pad > 0) return std::nullopt; // data after padding
            v[j] = base64Value(c);
            if (v[j] < 0) return std::nullopt;
        }
        const unsigned triple = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                                (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
        // "TQ==" gives 19, 16, 0, 0 and so the triple 0x4D0000; with pad at 2 only the top byte,
        // 'M', is written.
        out += static_cast<char>((triple >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((triple >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(triple & 0xFF);
    }
    return out;
}

std::string base64EncodeLines(std::string_view bytes, std::size_t lineLength) {
    const std::string flat = base64Encode(bytes);
    if (lineLength == 0) lineLength = 76;
    std::string out;
    // An upper bound for the two-byte line ends: 152 characters at 76 per line reserve room for
    // three and use two.
    out.reserve(flat.size() + (flat.size() / lineLength + 1) * 2);
    // append stops at the end of flat, so the last line may be shorter. It still gets its CRLF,
    // while empty input yields no line at all.
    for (std::size_t i = 0; i < flat.size(); i += lineLength) {
        out.append(flat, i, lineLength);
        out += "\r\n";
    }
    return out;
}

std::string percentEncodeRfc3986(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            appendPercent(out, c);
        }
    }
    return out;
}

// Unlike percentEncodeRfc3986, this writes a space as '+', turns a line feed into an encoded CRLF,
// and escapes '-', '.', '_' and '~' as well.
std::string formEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (isAlnum(c)) {
            out += static_cast<char>(c);
        } else {
            appendPercent(out, c);
        }
    }
    return out;
}

// Escapes only what would break up a query value, plus control and non-ASCII bytes; '/', ':' and
// '?' pass through. "a b&c" becomes "a%20b%26c".
std::string escapeQueryValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool special = c == ' ' || c == '+' || c == '&' || c == '#' || c == '%' || c == '=';
        if (special || c < 0x20 || c >= 0x7F) {
            appendPercent(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text. A cut-off or invalid escape is no error: its '%'
        // is copied as it stands, so "100%" comes back unchanged.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>((hi << 4) | lo);
                // Skips the digits, so a decoded byte is never looked at again: "%2B" stays '+'
                // even with plusIsSpace, and "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (n == 0) return out;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        // The system entropy source, should OpenSSL's generator ever fail to seed.
        std::random_device rd;
        for (auto& ch : out)
            ch = static_cast<char>(rd() & 0xFF);
    }
    return out;
}

std::uint64_t randomU64() {
    const std::string b = randomBytes(sizeof(std::uint64_t));
    std::uint64_t v = 0;
    // memcpy avoids an unaligned or aliasing read; the host's byte order decides the value, which
    // is harmless for random bits.
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}

double randomUnit() {
    // Dropping 11 bits leaves 53, as many as a double holds exactly. The largest result is (2^53 -
    // 1) / 2^53, so the range includes 0 but never reaches 1.
    return static_cast<double>(randomU64() >> 11) * (1.0 / 9007199254740992.0); // 2^53
}

} // namespace engine::crypto
