// The Twitter client's OAuth 1.0a signer and the requests it posts.
#include "app/core/twitter_signer.hpp"

#include "engine/crypto.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace plinkora::oAuth_2 {

namespace {

// Builds, signs and sends OAuth 1.0a requests with HMAC-SHA1. The free functions turn pairs,
// secrets and a stamp into a finished request without any network access, so equal input gives
// equal output, apart from makeBoundary, which reads the clocks. Signer supplies the changing
// parts (time, nonce, boundary) and sends the result within its scope. The path is the same for
// each request: common pairs, extra pairs, sorted parameter text, signature base, signature, then
// a form body or an Authorization header.
constexpr std::string_view kNonceWord = "random";

std::vector<std::string> encodedSorted(const Pairs& pairs) {
    std::vector<std::pair<std::string, std::string>> enc;
    enc.reserve(pairs.size());
    for (const Pair& p : pairs)
        enc.emplace_back(encode_parameter(p.key), encode_parameter(p.value));
    // Sorting comes after encoding, as OAuth requires, and compares keys before values. Sorting
    // the joined text would go wrong: "a1=" comes before "a=" because "1" is a lower byte than
    // "=", while the key "a" must come before "a1".
    std::sort(enc.begin(), enc.end());
    std::vector<std::string> out;
    out.reserve(enc.size());
    for (auto& [k, v] : enc)
        out.push_back(k + "=" + v);
    return out;
}

// Line breaks of a status become CRLF; a CRLF already there stays one break.
std::string crlfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both bytes are consumed here; otherwise the LF would be turned into a second break. A CR
        // without an LF after it is copied unchanged.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

engine::HttpRequest formPost(std::string_view url, std::string_view method, std::string body) {
    engine::HttpRequest r;
    r.method = std::string(method);
    r.url = std::string(url);
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = std::move(body);
    return r;
}

} // namespace

// Also escapes "=" and "&" inside keys and values, so those characters can serve as separators
// once the pieces are joined.
std::string encode_parameter(std::string_view text) { return engine::crypto::percentEncodeRfc3986(text); }

// A fraction of 0.5 at second 100 gives the text "0.5random100". Its 20-byte HMAC becomes 40 hex
// digits, and the base64 of those digits is a nonce of 56 characters.
std::string get_nonce(std::string_view nonceKey, double fraction, std::int64_t unixSeconds) {
    const std::string text = fractionText(fraction) + std::string(kNonceWord) + std::to_string(unixSeconds);
    return engine::crypto::base64Encode(engine::crypto::toHex(sha1(nonceKey, text)));
}

std::string get_timestamp(std::int64_t unixSeconds) { return std::to_string(unixSeconds + 1); }

// This is the keyed HMAC, not a plain digest, and it returns raw bytes: the nonce turns them into
// hex, the signature into base64.
std::string sha1(std::string_view key, std::string_view data) { return engine::crypto::hmacSha1(key, data); }

std::string fractionText(double fraction) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", fraction);
    const char* e = std::strchr(buf, 'e');
    if (!e) return buf;
    // A tiny fraction: the same 14 significant digits, written out in full.
    const int exponent = std::atoi(e + 1);
    // The exponent has to be read before this call, which overwrites the buffer that e points
    // into. The limit of 40 decimals keeps a fraction below 1 well inside the 64 bytes.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(13 - exponent, 0, 40), fraction);
    std::string text = buf;
    // Zeros are trimmed only behind a decimal point, since those at the end of a whole number are
    // part of its value. The point itself stops the loop.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string parameterText(const Pairs& pairs) {
    std::string out;
    for (const std::string& kv : encodedSorted(pairs)) {
        if (!out.empty()) out += '&';
        out += kv;
    }
    return out;
}

// The parameter text is encoded a second time here, as OAuth requires: a space in a value is "%20"
// in the text and "%2520" in the base. The method goes in as given, so callers pass it in upper
// case. The address is also taken whole, and a query in it would not be split into pairs.
std::string signatureBase(std::string_view method, std::string_view url, const Pairs& pairs) {
    return std::string(method) + "&" + encode_parameter(url) + "&" + encode_parameter(parameterText(pairs));
}

std::string signature(std::string_view method, std::string_view url, const Pairs& pairs,
                      std::string_view consumerSecret, std::string_view tokenSecret) {
    // The "&" stays even when there is no token secret, so the request token step signs with the
    // encoded consumer secret followed by "&".
    const std::string key = encode_parameter(consumerSecret) + "&" + encode_parameter(tokenSecret);
    return engine::crypto::base64Encode(sha1(key, signatureBase(method, url, pairs)));
}

std::string oAuthSign(std::string_view url, std::string_view method, const Pairs& pairs,
                      std::string_view consumerSecret, std::string_view tokenSecret, bool headerWanted) {
    // Base64 can contain "+", "/" and "=", so the signature is encoded before it goes into a body
    // or header. It is added after the sorted pairs and is not part of what was signed.
    const std::string sig = encode_parameter(signature(method, url, pairs, consumerSecret, tokenSecret));
    if (!headerWanted) return parameterText(pairs) + "&oauth_signature=" + sig;
    std::string header = "OAuth ";
    bool first = true;
    for (const std::string& kv : encodedSorted(pairs)) {
        // The first "=" is the separator, because an "=" inside an encoded key would have become
        // "%3D".
        const std::size_t eq = kv.find('=');
        if (!first) header += ", ";
        first = false;
        header += kv.substr(0, eq) + "=\"" + kv.substr(eq + 1) + "\"";
    }
    return header + ", oauth_signature=\"" + sig + "\"";
}

// Each kind of request starts from these pairs and must add its own before signing. The list order
// does not matter, since the pairs are sorted later.
Pairs commonPairs(std::string_view consumerKey, const Stamp& stamp) {
    return {{"oauth_consumer_key", std::string(consumerKey)},
            {"oauth_nonce", stamp.nonce},
            {"oauth_signature_method", "HMAC-SHA1"},
            {"oauth_timestamp", stamp.timestamp},
            {"oauth_version", "1.0"}};
}

// The file name goes between the quotes without escaping, so the caller must make sure that it
// holds no quote or line break. The boundary must not occur in the content and has to match the
// one in the Content-Type header.
std::string multipartBody(std::string_view boundary, std::string_view fileName, std::string_view pictureBytes,
                          std::string_view status) {
    const std::string b(boundary);
    std::string body;
    body += "--" + b + "\r\n";
    body += "content-disposition: form-data; name=\"media\"; filename=\"./" + std::string(fileName) + "\"\r\n";
    body += "Content-Type: image/png\r\n";
    body += "Content-Transfer-Encoding: base64\r\n\r\n";
    // No line break is added after the picture, so the delimiter that follows relies on the
    // encoder ending its last line with one.
    body += engine::crypto::base64EncodeLines(pictureBytes, 76);
    body += "--" + b + "\r\n";
    body += "content-disposition: form-data; name=\"status\"\r\n\r\n";
    body += crlfLines(status);
    body += "\r\n--" + b + "--";
    return body;
}

// The wall clock and the processor time are hashed together, so calls at different moments get
// different boundaries. The result has 45 characters, below the multipart limit of 70, and needs
// no quotes in the header.
std::string makeBoundary() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string seed = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
                             std::to_string(static_cast<long long>(std::clock()));
    return "MPFD-" + engine::crypto::sha1Hex(seed);
}

engine::HttpRequest requestTokenRequest(std::string_view url, std::string_view consumerKey,
                                        std::string_view consumerSecret, std::string_view callbackUrl,
                                        const Stamp& stamp) {
    Pairs pairs = commonPairs(consumerKey, stamp);
    pairs.push_back({"oauth_callback", std::string(callbackUrl)});
    // No token exists at this step, so the token secret is empty.
    return formPost(url, "POST", oAuthSign(url, "POST", pairs, consumerSecret, "", false));
}

engine::HttpRequest accessTokenRequest(std::string_view url, std::string_view requestToken, std::string_view verifier,
                                       std::string_view requestTokenSecret, std::string_view consumerKey,
                                       std::string_view consumerSecret, const Stamp& stamp) {
    Pairs pairs = commonPairs(consumerKey, stamp);
    pairs.push_back({"oauth_token", std::string(requestToken)});
    pairs.push_back({"oauth_verifier", std::string(verifier)});
    // Signed with the secret that came with the request token, since the access token is what this
    // request asks for.
    return formPost(url, "POST", oAuthSign(url, "POST", pairs, consumerSecret, requestTokenSecret, false));
}

engine::HttpRequest formRequest(std::string_view url, const Pairs& params, std::string_view consumerKey,
                                std::string_view token, std::string_view consumerSecret, std::string_view tokenSecret,
                                std::string_view method, const Stamp& stamp) {
    Pairs pairs = commonPairs(consumerKey, stamp);
    pairs.push_back({"oauth_token", std::string(token)});
    // The request's own parameters are signed and sent together with the OAuth ones. A status "a
    // b" travels as "status=a%20b" in the same body.
    pairs.insert(pairs.end(), params.begin(), params.end());
    return formPost(url, method, oAuthSign(url, method, pairs, consumerSecret, tokenSecret, false));
}

engine::HttpRequest mediaRequest(std::string_view url, std::string_view status, std::string_view fileName,
                                 std::string_view pictureBytes, std::string_view consumerKey, std::string_view token,
                                 std::string_view consumerSecret, std::string_view tokenSecret, std::string_view method,
                                 const Stamp& stamp, std::string_view boundary) {
    // Only the OAuth pairs are signed: OAuth leaves the fields of a multipart body out of the
    // signature. This is why the status is not added here, unlike in formRequest.
    Pairs pairs = commonPairs(consumerKey, stamp);
    pairs.push_back({"oauth_token", std::string(token)});
    engine::HttpRequest r;
    r.method = std::string(method);
    r.url = std::string(url);
    // The body has to be complete before the headers, because Content-Length is read from it.
    r.body = multipartBody(boundary, fileName, pictureBytes, status);
    r.headers = {{"Authorization", oAuthSign(url, method, pairs, consumerSecret, tokenSecret, true)},
                 {"Content-Type", "multipart/form-data; boundary=" + std::string(boundary)},
                 {"Content-Length", std::to_string(r.body.size())},
                 {"Accept", "*/*"},
                 {"Accept-Encoding", "gzip"},
                 {"Accept-Language", "en-us"},
                 {"connection", "keep-alive"}};
    return r;
}

// The sources are called later without a test, and calling an empty std::function throws, so the
// gaps are filled here once.
Signer::Signer(Deps deps) : d_(std::move(deps)) {
    if (!d_.unixSeconds) d_.unixSeconds = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    if (!d_.fraction) d_.fraction = [] { return engine::crypto::randomUnit(); };
    if (!d_.boundary) d_.boundary = [] { return makeBoundary(); };
}

Stamp Signer::stamp() {
    const std::int64_t now = d_.unixSeconds();
    // A retry keeps the same second and draws a new fraction. The limit of 64 tries ends the loop
    // when the source keeps returning one value, and the repeated nonce is then used. Only the
    // previous nonce is compared.
    std::string nonce = get_nonce(d_.nonceKey, d_.fraction(), now);
    // Two requests in one second must not share a nonce.
    for (int tries = 0; nonce == lastNonce_ && tries < 64; ++tries)
        nonce = get_nonce(d_.nonceKey, d_.fraction(), now);
    // Copied before the return below moves the nonce away.
    lastNonce_ = nonce;
    return {std::move(nonce), get_timestamp(now)};
}

// The single way out for this class, so the limits apply to each request it makes. The reply is
// tied to scope_, and an empty callback is allowed.
void Signer::send(engine::HttpRequest request, Callback done) {
    request.limits = d_.limits;
    d_.http.request(std::move(request), scope_, [done = std::move(done)](const engine::HttpResponse& r) {
        if (done) done(r.isError, r.response);
    });
}

void Signer::rawPostRequest(std::string_view url, std::string body, Callback done) {
    send(formPost(url, "POST", std::move(body)), std::move(done));
}

void Signer::rawPostRequestMultipart(std::string_view url, std::string body, engine::Headers headers, Callback done) {
    engine::HttpRequest r;
    r.method = "POST";
    r.url = std::string(url);
    r.headers = std::move(headers);
    r.body = std::move(body);
    send(std::move(r), std::move(done));
}

void Signer::getRequestToken(std::string_view consumerKey, std::string_view callbackUrl, std::string_view url,
                             std::string_view consumerSecret, Callback done) {
    engine::HttpRequest r = requestTokenRequest(url, consumerKey, consumerSecret, callbackUrl, stamp());
    // Only the address and body are passed on; rawPostRequest builds the same form header again.
    rawPostRequest(r.url, std::move(r.body), std::move(done));
}

void Signer::getAccessToken(std::string_view requestToken, std::string_view verifier,
                            std::string_view requestTokenSecret, std::string_view consumerKey,
                            std::string_view consumerSecret, std::string_view url, Callback done) {
    engine::HttpRequest r =
        accessTokenRequest(url, requestToken, verifier, requestTokenSecret, consumerKey, consumerSecret, stamp());
    rawPostRequest(r.url, std::move(r.body), std::move(done));
}

void Signer::makeRequest(std::string_view url, const Pairs& params, std::string_view consumerKey,
                         std::string_view token, std::string_view consumerSecret, std::string_view tokenSecret,
                         std::string_view method, Callback done) {
    // Goes straight to send, because rawPostRequest would replace the given method with POST and
    // the signature would no longer match.
    send(formRequest(url, params, consumerKey, token, consumerSecret, tokenSecret, method, stamp()), std::move(done));
}

void Signer::makeRequestWithMedia(std::string_view url, std::string_view status, std::string_view fileName,
                                  std::string_view pictureBytes, std::string_view consumerKey, std::string_view token,
                                  std::string_view consumerSecret, std::string_view tokenSecret,
                                  std::string_view method, Callback done) {
    engine::HttpRequest r = mediaRequest(url, status, fileName, pictureBytes, consumerKey, token, consumerSecret,
                                         tokenSecret, method, stamp(), d_.boundary());
    // The multipart helper sets POST itself, so another method is sent as built, keeping the
    // method that was signed.
    if (r.method != "POST") return send(std::move(r), std::move(done));
    rawPostRequestMultipart(r.url, std::move(r.body), std::move(r.headers), std::move(done));
}

} // namespace plinkora::oAuth_2
