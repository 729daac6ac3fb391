// The Twitter request signer: RFC 5849's published signatures, the nonce recipe, the
// placement of the pairs for each of the four requests (golden bytes computed apart),
// and the multipart body of a status with picture.
#include "app/core/twitter_signer.hpp"

#include "engine/crypto.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plinkora::oAuth_2 {
namespace {

// Checks the signing functions against fixed expected bytes, from the bare signature up to
// complete requests. Published RFC 5849 examples pin the signature first, then the nonce and
// timestamp are checked. The request builders, given a fixed stamp, must put the signed pairs in
// the form body or in the Authorization header. The multipart layout is compared byte for byte. As
// time, fraction and stamp are passed in, each expected string can be a constant; only the random
// boundary is checked by its shape.
TEST(TwitterSignerTest, MatchesTheSignaturesPublishedInRfc5849) {
    struct Row {
        const char* what;
        const char* method;
        const char* url;
        Pairs pairs;
        // Empty for temporary credentials, as no token has been issued at that stage. The signing
        // key then ends with the "&" that follows the consumer secret.
        const char* tokenSecret;
        const char* expected;
    };
    // The pairs are deliberately not in sorted order. The signature covers them sorted by name, so
    // these values come out only if the signer does the sorting itself.
    const std::vector<Row> rows = {
        {"temporary credentials",
         "POST",
         "https://photos.example.net/initiate",
         {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131200"},
          {"oauth_nonce", "wIjqoS"},
          {"oauth_callback", "http://printer.example.com/ready"}},
         "",
         "74KNZJeDHnMBp0EMJ9ZHt/XKycU="},
        {"token credentials",
         "POST",
         "https://photos.example.net/token",
         {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
          {"oauth_token", "hh8y41x9cueuliin"},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131201"},
          {"oauth_nonce", "walatlh"},
          {"oauth_verifier", "hfdp7dh39dks9884"}},
         "hdhd0244k9j7ao03",
         "gKgrFCywp7rO0OXSjdot/IHF7IU="},
        {"protected resource",
         "GET",
         "http://photos.example.net/photos",
         {{"file", "vacation.jpg"},
          {"size", "original"},
          {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
          {"oauth_token", "nnpp935s01sl7vtp"},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131202"},
          {"oauth_nonce", "chapoH"}},
         "pfkkdhi9sl3r4s00",
         "MdpQcU8iPSUjWoN/UDMsK2sui9I="},
    };
    for (const Row& r : rows)
        EXPECT_EQ(signature(r.method, r.url, r.pairs, "kd24iq12o263ja94", r.tokenSecret), r.expected) << r.what;

    // The same token credentials as a header value: pairs sorted by name, values quoted and
    // percent-encoded, and the signature last. Its "/" becomes %2F and its "=" becomes %3D.
    EXPECT_EQ(oAuthSign("https://photos.example.net/token", "POST", rows[1].pairs, "kd24iq12o263ja94",
                        "hdhd0244k9j7ao03", true),
              "OAuth oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_nonce=\"walatlh\", "
              "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"137131201\", oauth_token=\"hh8y41x9cueuliin\", "
              "oauth_verifier=\"hfdp7dh39dks9884\", oauth_signature=\"gKgrFCywp7rO0OXSjdot%2FIHF7IU%3D\"");
}

TEST(TwitterSignerTest, NonceAndTimestampFollowTheirRecipes) {
    const std::string nonce = get_nonce("tnoncx", 0.25, 1700000000);
    EXPECT_EQ(nonce, "YWFlYTIyNWVjMDk4MmIyNDQ3N2NlZjM1MTg0MjJhZmVmZDY0YzJhNw==");
    // The length must not depend on how many digits the fraction has. 56 Base64 characters ending
    // in "==" are 14 groups of three bytes less two, which is 40 bytes.
    for (double f : {0.0, 0.123456789012345, 0.9999999999}) {
        const std::string n = get_nonce("tnoncx", f, 1700000000);
        EXPECT_EQ(n.size(), 56u);
        EXPECT_EQ(n.substr(54), "==");
    }
    EXPECT_NE(get_nonce("tnoncx", 0.25, 1700000000), get_nonce("tnoncx", 0.25, 1700000001));
    // The timestamp runs one second ahead of the time passed in: 1700000000 gives "1700000001".
    EXPECT_EQ(get_timestamp(1700000000), "1700000001");

    // The fraction is written in decimal, a tiny one too (never "1e-05").
    const std::vector<std::pair<double, std::string>> fractions = {
        {0.0, "0"},
        {0.25, "0.25"},
        {0.00012345678901234567, "0.00012345678901235"},
        {0.000012345678901234567, "0.000012345678901235"},
        {0.00001, "0.00001"},
        {1.5e-10, "0.00000000015"},
    };
    // Long fractions are rounded to 14 significant digits, not to a number of decimals:
    // 0.000012345678901234567 keeps the digits 12345678901235, and its leading zeros don't count.
    // Trailing zeros are not written.
    for (const auto& [f, text] : fractions)
        EXPECT_EQ(fractionText(f), text) << text;
    // The fraction's text goes into the nonce, so this value would change if a tiny fraction were
    // written with an exponent.
    EXPECT_EQ(get_nonce("tnoncx", 0.00001, 1700000000), "MmVmYjY2MDAyNWVmOGYxM2MyZGZiNmQxZjlhNjhkNmQ2MTdlOTc2NA==");
}

TEST(TwitterSignerTest, EachRequestPlacesItsPairsWhereTheServiceExpectsThem) {
    // The nonce and timestamp that the test above expects for fraction 0.25 at time 1700000000, so
    // the two tests describe one consistent request.
    const Stamp stamp{"YWFlYTIyNWVjMDk4MmIyNDQ3N2NlZjM1MTg0MjJhZmVmZDY0YzJhNw==", "1700000001"};
    const std::string ck = "FuqIQRnkoyFaBqBt9LSJUkinu";
    const std::string cs = "t7RELHbL2NdD7Lq0Qwsld0bD7Pgp4zlkCOMFYnYpY1ggbEWfuh";
    const std::string base = "https://api.twitter.test";
    // These four pairs sit side by side in sorted order in each form body. oauth_callback sorts
    // before them, while oauth_token, oauth_verifier, oauth_version and status sort after. The
    // nonce's "==" appears as %3D%3D.
    const std::string common = "oauth_consumer_key=FuqIQRnkoyFaBqBt9LSJUkinu&oauth_nonce="
                               "YWFlYTIyNWVjMDk4MmIyNDQ3N2NlZjM1MTg0MjJhZmVmZDY0YzJhNw%3D%3D&oauth_signature_method="
                               "HMAC-SHA1&oauth_timestamp=1700000001";
    struct Row {
        const char* what;
        engine::HttpRequest request;
        std::string body;          // form placement
        // Empty for requests that carry their pairs in the body. The loop below uses that to
        // choose which placement to check, so a header row must fill it in.
        std::string authorization; // header placement
        // A bare pointer, in one row into cs, which therefore has to stay alive and unchanged
        // while the rows are in use.
        const char* secret;        // must appear nowhere on the wire
    };
    const std::vector<Row> rows = {
        {"request token", requestTokenRequest(base + "/oauth/request_token", ck, cs, "http://127.0.0.1:8766/cb", stamp),
         "oauth_callback=http%3A%2F%2F127.0.0.1%3A8766%2Fcb&" + common +
             "&oauth_version=1.0&oauth_signature=%2FOtHy%2BCQXv%2FNVYyNf%2BU5C9Lxi1A%3D",
         "", cs.c_str()},
        {"access token", accessTokenRequest(base + "/oauth/access_token", "RTok", "Ver1", "RTsecret", ck, cs, stamp),
         common +
             "&oauth_token=RTok&oauth_verifier=Ver1&oauth_version=1.0&oauth_signature=RisKt3ozSunAL0eOl01gcPjZ6mY%3D",
         "", "RTsecret"},
        {"status",
         formRequest(base + "/1.1/statuses/update.json", {{"status", "a b!é\n"}}, ck, "ATok", cs, "ATsecret", "POST",
                     stamp),
         common + "&oauth_token=ATok&oauth_version=1.0&status=a%20b%21%C3%A9%0A&oauth_signature="
                  "x8gbDRQ%2Bh13n9XL7iYTksQX6Shk%3D",
         "", "ATsecret"},
        {"status with picture",
         mediaRequest(base + "/1.1/statuses/update_with_media.json", "hola", "p.png", "PNG", ck, "ATok", cs, "ATsecret",
                      "POST", stamp, "MPFD-b"),
         "",
         "OAuth oauth_consumer_key=\"FuqIQRnkoyFaBqBt9LSJUkinu\", oauth_nonce=\"YWFlYTIyNWVjMDk4MmIyNDQ3N2NlZjM1MTg0Mj"
         "JhZmVmZDY0YzJhNw%3D%3D\", oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"1700000001\", "
         "oauth_token=\"ATok\", oauth_version=\"1.0\", oauth_signature=\"8FCQjGO27OyyC1Hfqhh3YKXk74I%3D\"",
         "ATsecret"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.request.method, "POST");
        if (r.authorization.empty()) {
            EXPECT_EQ(r.request.body, r.body);
            // Compares the whole list, so an extra header such as Authorization would fail a form
            // request.
            EXPECT_EQ(r.request.headers, (engine::Headers{{"Content-Type", "application/x-www-form-urlencoded"}}));
        } else {
            // Only the header is compared for the picture request. Its body is left to the
            // multipart test.
            EXPECT_EQ(engine::headerValue(r.request.headers, "Authorization"), r.authorization);
        }
        // Joins everything that would be sent, so that one search covers the address, the body and
        // both the names and values of the headers.
        std::string wire = r.request.url + r.request.body;
        for (const auto& [k, v] : r.request.headers)
            wire += k + v;
        EXPECT_EQ(wire.find(r.secret), std::string::npos);
        // A secret with reserved characters could also leak in its encoded form. The present
        // secrets hold only letters and digits, for which both searches look for the same text.
        EXPECT_EQ(wire.find(engine::crypto::percentEncodeRfc3986(r.secret)), std::string::npos);
    }
}

TEST(TwitterSignerTest, MultipartBodyAndHeadersAreByteExact) {
    std::string picture;
    // The products run up to 693 and wrap to eight bits, so the picture holds a zero byte and
    // bytes above 127. Code that treated it as a C string or as plain text would show up here.
    for (int i = 0; i < 100; ++i)
        picture += static_cast<char>(i * 7);
    const std::string b64 = engine::crypto::base64Encode(picture);
    // 100 bytes make 34 groups of three, the last one padded, and 34 times 4 is 136 characters. At
    // 76 characters a line that is one full line and one of 60, which is where the expected text
    // is split.
    ASSERT_EQ(b64.size(), 136u);
    const std::string expected = "--MPFD-b\r\n"
                                 "content-disposition: form-data; name=\"media\"; filename=\"./tw_image_1_25\"\r\n"
                                 "Content-Type: image/png\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "\r\n" +
                                 b64.substr(0, 76) + "\r\n" + b64.substr(76) +
                                 "\r\n"
                                 "--MPFD-b\r\n"
                                 "content-disposition: form-data; name=\"status\"\r\n"
                                 "\r\n"
                                 "línea 1\r\nlínea 2\r\nfin\r\n--MPFD-b--";
    // The lone "\n" in the status becomes CR LF, while the existing "\r\n" is kept and not
    // doubled.
    EXPECT_EQ(multipartBody("MPFD-b", "tw_image_1_25", picture, "línea 1\nlínea 2\r\nfin"), expected);

    // An empty picture gives no Base64 line at all.
    EXPECT_EQ(multipartBody("B", "e", "", "s"),
              "--B\r\ncontent-disposition: form-data; name=\"media\"; filename=\"./e\"\r\nContent-Type: image/png\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n--B\r\ncontent-disposition: form-data; "
              "name=\"status\"\r\n\r\ns\r\n--B--");

    const engine::HttpRequest r = mediaRequest("https://api.twitter.test/1.1/statuses/update_with_media.json", "s", "e",
                                               "", "ck", "tok", "cs", "ts", "POST", {"n", "1"}, "B");
    // Has to stop the test if it fails, since the lines below index the list and step past its
    // first entry.
    ASSERT_EQ(r.headers.size(), 7u);
    // Authorization is set aside because its value depends on the signature, checked above. The
    // other six headers must match in order as well as content, with Content-Length equal to the
    // size of the finished body.
    const std::vector<std::pair<std::string, std::string>> rest(r.headers.begin() + 1, r.headers.end());
    EXPECT_EQ(r.headers[0].first, "Authorization");
    EXPECT_EQ(rest, (engine::Headers{{"Content-Type", "multipart/form-data; boundary=B"},
                                     {"Content-Length", std::to_string(r.body.size())},
                                     {"Accept", "*/*"},
                                     {"Accept-Encoding", "gzip"},
                                     {"Accept-Language", "en-us"},
                                     {"connection", "keep-alive"}}));

    // The real generator is random, so only the shape is checked: the 5 characters of "MPFD-" and
    // 40 lowercase hex digits make 45. Calling rfind with position 0 tests for a prefix.
    const std::string boundary = makeBoundary();
    EXPECT_EQ(boundary.size(), 45u);
    EXPECT_EQ(boundary.rfind("MPFD-", 0), 0u);
    EXPECT_EQ(boundary.find_first_not_of("0123456789abcdef", 5), std::string::npos);
}

} // namespace
} // namespace plinkora::oAuth_2
