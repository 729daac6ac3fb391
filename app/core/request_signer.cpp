// The backend request signer (see the header). Body and signature use different encodings
// on purpose: the backend decodes the body and signs what the client signed.
#include "app/core/request_signer.hpp"

#include "engine/crypto.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace plinkora {

namespace {

// The fixed word of the nonce text; only the nonce's form reaches the wire.
constexpr std::string_view kNonceWord = "plinkora";

// Gives at most 14 significant digits and drops trailing zeros, so 0.5 stays "0.5". The longest
// such text, with sign and exponent, fits well within the buffer.
std::string fractionText(double fraction) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", fraction);
    return buf;
}

} // namespace

std::string encodeParameter(std::string_view text) { return engine::crypto::percentEncodeRfc3986(text); }

std::string bodyFunction(const ParamList& params) {
    std::string body;
    for (const auto& p : params) {
        if (!body.empty()) body += '&';
        // Only the value is encoded, so a key must not contain "&" or "=", which would split the
        // pair.
        body += p.key;
        body += '=';
        body += engine::crypto::formEncode(p.value);
    }
    return body;
}

std::string getTimestamp(std::int64_t unixSeconds) { return std::to_string(unixSeconds + 1); }

std::string getNonce(std::string_view nonceKey, double fraction, std::int64_t unixSeconds) {
    const std::string text = fractionText(fraction) + std::string(kNonceWord) + std::to_string(unixSeconds);
    const std::string hex = engine::crypto::toHex(engine::crypto::hmacSha1(nonceKey, text));
    // Base64 runs over the 40 hex characters, not the 20 digest bytes. Five output characters
    // therefore cover three hex digits and the upper six bits of the fourth, which take 5 values:
    // 4096 x 5 = 20480 possible nonces.
    return engine::crypto::base64Encode(hex).substr(0, 5);
}

SignedForm oAuthSign(std::string_view method, std::string_view url, const ParamList& params,
                     const SigningSettings& settings, std::string_view nonce, std::string_view timestamp) {
    const std::vector<RequestPair> protocol = {
        {"oauth_consumer_key", settings.consumerKey}, {"oauth_nonce", std::string(nonce)},
        {"oauth_signature_method", "HMAC-SHA1"},      {"oauth_token", settings.token},
        {"oauth_timestamp", std::string(timestamp)},  {"oauth_version", "1.0"},
    };

    // One entry per name, the later pair winning: the backend collapses repeated keys.
    std::map<std::string, std::string> table;
    for (const auto& p : protocol)
        table[p.key] = p.value;
    // A repeated key is signed with its last value only, while the body still carries each pair:
    // a=1 and a=2 sign as a=2 but are sent as a=1&a=2.
    for (const auto& p : params)
        table[p.key] = p.value;

    // Sort the encoded pairs, not the joined texts: "deviceID=" must precede "deviceID64=".
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(table.size());
    for (const auto& [k, v] : table)
        encoded.emplace_back(encodeParameter(k), encodeParameter(v));
    // The map is ordered by raw names, and encoding can change that order: "a1" stands before
    // "a[", but "a%5B" stands before "a1".
    std::sort(encoded.begin(), encoded.end());

    SignedForm out;
    for (const auto& [k, v] : encoded) {
        if (!out.normalised.empty()) out.normalised += '&';
        out.normalised += k + "=" + v;
    }
    // The pairs are encoded a second time here, so a space in a value, already %20, enters the
    // base string as %2520. Only the two "&" that join the three parts stay literal.
    out.baseString = std::string(method) + "&" + encodeParameter(url) + "&" + encodeParameter(out.normalised);
    // Each secret is encoded before joining, so an "&" inside one cannot be taken for the
    // separator.
    const std::string key = encodeParameter(settings.consumerSecret) + "&" + encodeParameter(settings.tokenSecret);
    out.signature = engine::crypto::base64Encode(engine::crypto::hmacSha1(key, out.baseString));

    std::vector<std::pair<std::string, std::string>> header;
    // The header is built from the protocol pairs alone; the action's parameters travel in the
    // body.
    for (const auto& p : protocol)
        header.emplace_back(encodeParameter(p.key), encodeParameter(p.value));
    std::sort(header.begin(), header.end());
    // Pairs are set apart by a space, without commas. The signature is appended last, outside the
    // sort, as it is computed from the others.
    out.authorization = "OAuth";
    for (const auto& [k, v] : header)
        out.authorization += " " + k + "=\"" + v + "\"";
    // Base64 can contain "+", "/" and "=", so the signature is encoded again for the header: a
    // closing "=" becomes %3D.
    out.authorization += " oauth_signature=\"" + encodeParameter(out.signature) + "\"";

    out.body = bodyFunction(params);
    return out;
}

NonceMaker::NonceMaker(std::string nonceKey, FractionSource fraction)
    : key_(std::move(nonceKey)), fraction_(std::move(fraction)) {
    if (!fraction_) fraction_ = [] { return engine::crypto::randomUnit(); };
}

std::string NonceMaker::next(std::int64_t unixSeconds) {
    // The recipe leaves only about 14 bits; redraw rather than repeat the last nonce.
    std::string nonce = getNonce(key_, fraction_(), unixSeconds);
    // Redraws keep the same second, so only a new fraction can change the nonce. The limit of 64
    // ends the loop when the source keeps giving the same value; the repeat is then returned.
    for (int tries = 0; nonce == last_ && tries < 64; ++tries)
        nonce = getNonce(key_, fraction_(), unixSeconds);
    last_ = nonce;
    return nonce;
}

engine::HttpRequest makeRequest(std::string_view url, const ParamList& params, const SigningSettings& settings,
                                std::string_view method, std::string_view nonce, std::string_view timestamp) {
    // Method and URL are signed exactly as they are sent below; changing either one afterwards
    // would make the signature wrong.
    SignedForm form = oAuthSign(method, url, params, settings, nonce, timestamp);
    engine::HttpRequest req;
    req.method = std::string(method);
    req.url = std::string(url);
    // The body's length has to be read here, before the body is moved into the request.
    req.headers = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Content-Length", std::to_string(form.body.size())},
        {"Authorization", std::move(form.authorization)},
    };
    req.body = std::move(form.body);
    return req;
}

} // namespace plinkora
