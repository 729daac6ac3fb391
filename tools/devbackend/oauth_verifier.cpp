// Signature checks of the local backend (see the header).
#include "oauth_verifier.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace devbackend {

namespace {

// Recomputes the HMAC-SHA1 signature of a form POST from its OAuth header, body and address, and
// compares it with the one sent. verifyRequest drives this: it splits the header, checks the named
// fields against the credentials and the clock, then merges header and body pairs, encodes, sorts
// and hashes them. Header and form text are decoded by one shared routine and encoded again by
// rfc3986, so the client's own choice of escapes does not affect the result. No function keeps
// state between calls.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works in a single pass, so decoded output is not decoded again: "%2B" gives '+', not a blank,
// and "%2541" gives "%41". An escape needs both hex digits inside the text; "%4" or "%zz" is
// copied unchanged.
std::string unescapeText(std::string_view s, bool plusIsBlank) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+' && plusIsBlank) {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Drops a CR only when an LF follows directly; a lone CR stays. It has to run after unescaping,
// because a form carries the line break as %0D%0A.
std::string crlfToLf(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

std::string base64(const unsigned char* data, std::size_t n) {
    // EVP_EncodeBlock ends its output with a NUL, hence one byte more than 4 characters per
    // started group of 3. A 20-byte MAC needs 4 * 7 + 1 = 29 bytes, and the resize leaves 28.
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

// The header's pairs: name="value", separated by blanks (commas are tolerated).
std::optional<std::map<std::string, std::string>> parseHeader(std::string_view h) {
    constexpr std::string_view scheme = "OAuth ";
    if (h.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::map<std::string, std::string> out;
    std::size_t i = scheme.size();
    while (i < h.size()) {
        while (i < h.size() && (h[i] == ' ' || h[i] == ','))
            ++i;
        if (i >= h.size()) break;
        const std::size_t eq = h.find('=', i);
        if (eq == std::string_view::npos || eq + 1 >= h.size() || h[eq + 1] != '"') return std::nullopt;
        // The closing quote is looked for before decoding, so a quote inside a value must arrive
        // as %22. One broken pair rejects the whole header.
        const std::size_t close = h.find('"', eq + 2);
        if (close == std::string_view::npos) return std::nullopt;
        out[unescapeText(h.substr(i, eq - i), false)] = unescapeText(h.substr(eq + 2, close - eq - 2), false);
        i = close + 1;
    }
    return out;
}

} // namespace

std::string percentDecode(std::string_view text, bool plusIsBlank) { return unescapeText(text, plusIsBlank); }

std::string base64Encode(std::string_view bytes) {
    return base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string rfc3986(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up valid for isalnum and for the table index, and
    // the 0x80 test keeps letters of the current locale out. The bytes C3 A9 become "%C3%A9"; the
    // digits must be upper case because the result is hashed.
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

FormPairs parseForm(std::string_view body) {
    FormPairs out;
    std::size_t start = 0;
    // For "a=1&" start reaches 4, the body's size, and the last piece is empty and skipped. An
    // empty body yields no pairs.
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            // Without '=' the npos length takes the whole piece as the key, and the value is
            // empty.
            const std::string_view k = piece.substr(0, eq);
            const std::string_view v = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
            out.emplace_back(unescapeText(k, true), crlfToLf(unescapeText(v, true)));
        }
        start = end + 1;
    }
    return out;
}

std::optional<std::string> lastValue(const FormPairs& pairs, std::string_view key) {
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

bool timestampInWindow(std::string_view stamp, std::int64_t now) {
    std::int64_t t = 0;
    const auto [end, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), t);
    // from_chars accepts no leading blank or '+', reports overflow through ec, and stops early on
    // text such as "12x", which the end test catches. Both limits are inclusive: with now = 1000,
    // 700 and 1300 pass and 1301 fails.
    if (stamp.empty() || ec != std::errc() || end != stamp.data() + stamp.size()) return false;
    return t >= now - kTimestampWindowSeconds && t <= now + kTimestampWindowSeconds;
}

Verdict verifyRequest(std::string_view method, std::string_view url, std::string_view authorization,
                      std::string_view body, const Credentials& credentials, std::int64_t now) {
    const auto header = parseHeader(authorization);
    if (!header) return {false, "no OAuth header"};
    const auto get = [&](const char* k) -> std::optional<std::string> {
        const auto it = header->find(k);
        if (it == header->end()) return std::nullopt;
        return it->second;
    };
    // Presence is settled first, so the dereferences of get below cannot hit an empty optional.
    for (const char* k : {"oauth_consumer_key", "oauth_nonce", "oauth_signature_method", "oauth_token",
                          "oauth_timestamp", "oauth_signature"})
        if (!get(k)) return {false, std::string("missing ") + k};
    if (*get("oauth_signature_method") != "HMAC-SHA1") return {false, "unsupported signature method"};
    if (*get("oauth_consumer_key") != credentials.consumerKey) return {false, "unknown consumer key"};
    if (*get("oauth_token") != credentials.token) return {false, "unknown token"};
    if (!timestampInWindow(*get("oauth_timestamp"), now)) return {false, "timestamp out of range"};

    std::map<std::string, std::string> table;
    for (const auto& [k, v] : *header)
        if (k != "oauth_signature" && k != "realm") table[k] = v;
    // Body pairs go in after the header's, so a repeated key keeps its last value.
    for (const auto& [k, v] : parseForm(body))
        table[k] = v;

    // Encoding can change the order, so the map's order is not enough: raw "aB" comes before "a[",
    // but "a%5B" comes before "aB".
    std::vector<std::pair<std::string, std::string>> sorted;
    for (const auto& [k, v] : table)
        sorted.emplace_back(rfc3986(k), rfc3986(v));
    std::sort(sorted.begin(), sorted.end());
    std::string normalised;
    for (const auto& [k, v] : sorted)
        normalised += (normalised.empty() ? "" : "&") + k + "=" + v;

    // The pairs are encoded a second time here, so a blank in a value appears as "%2520" in the
    // base string.
    const std::string base = std::string(method) + "&" + rfc3986(url) + "&" + rfc3986(normalised);
    const std::string key = rfc3986(credentials.consumerSecret) + "&" + rfc3986(credentials.tokenSecret);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
         base.size(), mac, &macLen);
    const std::string expected = base64(mac, macLen);
    const std::string given = *get("oauth_signature");
    // CRYPTO_memcmp reads the same number of bytes from both texts, so the lengths must be equal
    // before it runs.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return {false, "signature mismatch"};
    return {true, ""};
}

} // namespace devbackend
