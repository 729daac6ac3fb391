// The backend request signer: known answers, the body and signature encodings side by
// side, the de-duplicated signature table, the header form and the nonce.
#include "app/core/request_signer.hpp"

#include "engine/crypto.hpp"

#include <gtest/gtest.h>

#include <set>

namespace plinkora {
namespace {

// Fixed keys in the order consumer key, consumer secret, token, token secret. The literal
// signatures and headers below were computed with them, so changing a character here invalidates
// those expectations.
const SigningSettings kDev{"plkdevck", "GxjsnFlmlqwHi6vV5QGpXlAaCkkKCJYv5rWYau3sYes8y0Ka334u8oVQvOdF", "plkdevtokn",
                           "brhxk7tyGizJVn2GJEG6znZgkDZTiPraeW8yfVSzHvizZ49zSdC7eCDuGTv6"};
const std::string kLoginUrl = "http://127.0.0.1:8765/user/login";

bool hasPiece(const std::string& joined, const std::string& piece) {
    // Both texts are wrapped in ampersands so that a piece matches only as a whole pair: "k=1" is
    // found at either end of the text but not inside "kk=1" or "k=12".
    return ("&" + joined + "&").find("&" + piece + "&") != std::string::npos;
}

TEST(Signer, PublishedOAuthVectorSignsTheSame) {
    // The widely published OAuth 1.0a HMAC-SHA1 example (status update with two pairs).
    const SigningSettings s{"xvz1evFS4wEEPTGEFPHBog", "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
                            "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
                            "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"};
    const ParamList p{{"include_entities", "true"}, {"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}};
    // The nonce and timestamp are passed in rather than drawn, which makes the signature a fixed
    // value that can be compared.
    const SignedForm f = oAuthSign("POST", "https://api.twitter.com/1.1/statuses/update.json", p, s,
                                   "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg", "1318622958");
    EXPECT_EQ(f.signature, "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");
}

TEST(Signer, HeaderIsBlankSeparatedInFixedOrderWithEncodedSignature) {
    // Computed independently; this signature holds '+', '/' and the padding '='.
    const ParamList p{{"email", "ana@example.com"}, {"deviceID", "abc"}, {"deviceID64", "YWJj"}};
    const SignedForm f = oAuthSign("POST", kLoginUrl, p, kDev, "N0021", "1798000001");
    // The signature field holds the plain Base64 text. Only the header form is percent-encoded,
    // where '+' becomes %2B, '/' becomes %2F and '=' becomes %3D.
    EXPECT_EQ(f.signature, "i+emsK2gw/0ZwXdEy2ugoO6jHow=");
    // The pairs are joined by blanks, without commas, and the signature comes last. The request's
    // own pairs, such as email, are signed but not listed here.
    EXPECT_EQ(f.authorization,
              "OAuth oauth_consumer_key=\"plkdevck\" oauth_nonce=\"N0021\" oauth_signature_method=\"HMAC-SHA1\" "
              "oauth_timestamp=\"1798000001\" oauth_token=\"plkdevtokn\" oauth_version=\"1.0\" "
              "oauth_signature=\"i%2BemsK2gw%2F0ZwXdEy2ugoO6jHow%3D\"");
    // Request pairs and protocol pairs are sorted together in one table, so deviceID comes before
    // email and both before the oauth_ names. Values are already encoded at this point: '@' is
    // %40, while '.' stays as it is.
    EXPECT_EQ(f.normalised,
              "deviceID=abc&deviceID64=YWJj&email=ana%40example.com&oauth_consumer_key=plkdevck&oauth_nonce=N0021&"
              "oauth_signature_method=HMAC-SHA1&oauth_timestamp=1798000001&oauth_token=plkdevtokn&oauth_version=1."
              "0");
    // The normalised text is encoded a second time inside the base string, so the %40 of the
    // address becomes %2540 there.
    EXPECT_EQ(f.baseString, "POST&http%3A%2F%2F127.0.0.1%3A8765%2Fuser%2Flogin&" + encodeParameter(f.normalised));
}

TEST(Signer, BodyAndSignatureEncodeEachValueTheirOwnWay) {
    struct Case {
        const char* what;
        std::string value;
        std::string body;    // the body piece after "k="
        std::string signed_; // the normalised piece after "k="
    };
    // The body writes a blank as '+', escapes '~', '-', '.' and '_', and turns a line feed into
    // %0D%0A. The signed text uses %20, leaves those four characters alone and keeps the line feed
    // as %0A. Neither text can therefore stand in for the other, even though they describe the
    // same values.
    const Case cases[] = {
        {"blank and accent", "José Pérez", "Jos%C3%A9+P%C3%A9rez", "Jos%C3%A9%20P%C3%A9rez"},
        {"tilde and hyphen", "a~b-c", "a%7Eb%2Dc", "a~b-c"},
        {"dot and underscore", "x.y_z", "x%2Ey%5Fz", "x.y_z"},
        {"line feed", "uno\ndos", "uno%0D%0Ados", "uno%0Ados"},
        {"empty value", "", "", ""},
        {"reserved bytes", "a+b&c=d/e", "a%2Bb%26c%3Dd%2Fe", "a%2Bb%26c%3Dd%2Fe"},
        {"upper-case hex", "\xff", "%FF", "%FF"},
    };
    for (const auto& c : cases) {
        const SignedForm f = oAuthSign("POST", kLoginUrl, {{"k", c.value}}, kDev, "abcde", "1");
        EXPECT_EQ(f.body, "k=" + c.body) << c.what;
        // The protocol pairs surround "k" in the normalised text, so the piece is searched for,
        // whereas the body holds nothing but "k" and is compared whole.
        EXPECT_TRUE(hasPiece(f.normalised, "k=" + c.signed_)) << c.what << ": " << f.normalised;
    }
}

TEST(Signer, RepeatedKeyStaysTwiceInBodyAndOnceSignedWithTheLaterValue) {
    const ParamList p{{"auth_query", "d41d8cd98f00b204e9800998ecf8427e"},
                      {"email", "primero@example.com"},
                      {"name", "Ana"},
                      {"email", "segundo@example.com"}};
    const SignedForm f = oAuthSign("POST", kLoginUrl, p, kDev, "abcde", "1");
    // The body keeps the order the pairs were given in, with both addresses; it is neither sorted
    // nor de-duplicated.
    EXPECT_EQ(f.body, "auth_query=d41d8cd98f00b204e9800998ecf8427e&email=primero%40example%2Ecom&name=Ana&"
                      "email=segundo%40example%2Ecom");
    EXPECT_TRUE(hasPiece(f.normalised, "email=segundo%40example.com"));
    // The earlier value must be absent from the signed text altogether, not merely placed before
    // the later one.
    EXPECT_EQ(f.normalised.find("primero"), std::string::npos);
    EXPECT_EQ(f.authorization.find("email"), std::string::npos);
}

TEST(Signer, PairsAreSortedByNameNotByJoinedText) {
    // The first two names show the difference. As joined text "deviceID64=Zz" would sort before
    // "deviceID=Zz", because '6' is a smaller byte than '='. Compared by name, the shorter
    // deviceID comes first.
    const ParamList p{{"deviceID64", "Zz"}, {"deviceID", "Zz"},  {"sharesLimitDay", "1"}, {"sharesLimitCampaign", "1"},
                      {"sharesLimit", "1"}, {"tableNumSco", ""}, {"tableNum", ""}};
    const std::string n = oAuthSign("POST", kLoginUrl, p, kDev, "abcde", "1").normalised;
    // The searched names include the '=', so that looking for deviceID does not hit deviceID64.
    const auto before = [&](const char* a, const char* b) { return n.find(a) < n.find(b); };
    EXPECT_TRUE(before("deviceID=", "deviceID64=")) << n;
    EXPECT_TRUE(before("sharesLimit=", "sharesLimitCampaign=")) << n;
    EXPECT_TRUE(before("sharesLimitCampaign=", "sharesLimitDay=")) << n;
    EXPECT_TRUE(before("tableNum=", "tableNumSco=")) << n;
}

TEST(Signer, RequestPairsNamedLikeProtocolPairsStayOutOfTheHeader) {
    // Three look-alikes: a name with the protocol prefix, a value equal to a protocol name, and a
    // name identical to a protocol pair.
    const ParamList p{{"oauth_like", "x"}, {"name", "oauth_token"}, {"oauth_nonce", "mine"}};
    const SignedForm f = oAuthSign("POST", kLoginUrl, p, kDev, "abcde", "1");
    EXPECT_EQ(f.authorization.find("oauth_like"), std::string::npos);
    // The header takes the nonce passed to the signer, even though the request sends a pair of the
    // same name, which the body still carries unchanged.
    EXPECT_NE(f.authorization.find("oauth_nonce=\"abcde\""), std::string::npos);
    EXPECT_EQ(f.body, "oauth_like=x&name=oauth%5Ftoken&oauth_nonce=mine");
    EXPECT_TRUE(hasPiece(f.normalised, "oauth_like=x"));
    EXPECT_TRUE(hasPiece(f.normalised, "name=oauth_token"));
}

TEST(Signer, SigningKeyJoinsBothEncodedSecretsAndEndsInAmpersandWithoutTokenSecret) {
    struct Case {
        std::string consumerSecret, tokenSecret, key;
    };
    // Each secret is encoded by itself and the joining ampersand is left raw. In the last case the
    // blank becomes %20 and '/' becomes %2F, while '~' is kept. An empty token secret still leaves
    // the ampersand in place.
    const Case cases[] = {{"abc", "def", "abc&def"}, {"abc", "", "abc&"}, {"a b~", "c/d", "a%20b~&c%2Fd"}};
    for (const auto& c : cases) {
        const SigningSettings s{"ck", c.consumerSecret, "tk", c.tokenSecret};
        const SignedForm f = oAuthSign("POST", kLoginUrl, {{"k", "v"}}, s, "abcde", "1");
        // The expected value is computed over the signer's own base string, so a mismatch here
        // points to the key alone.
        EXPECT_EQ(f.signature, engine::crypto::base64Encode(engine::crypto::hmacSha1(c.key, f.baseString))) << c.key;
    }
}

TEST(Signer, RequestCarriesExactlyTheThreeHeaders) {
    const engine::HttpRequest r = makeRequest(kLoginUrl, {{"email", "ana lopez"}}, kDev, "POST", "abcde", "2");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, kLoginUrl);
    EXPECT_EQ(r.body, "email=ana+lopez");
    ASSERT_EQ(r.headers.size(), 3u);
    EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/x-www-form-urlencoded"}));
    // The length counts the encoded body: "email=" is 6 bytes and "ana+lopez" is 9, which makes
    // 15.
    EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"Content-Length", "15"}));
    EXPECT_EQ(r.headers[2].first, "Authorization");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the header depends on the signature and is covered above.
    EXPECT_EQ(r.headers[2].second.rfind("OAuth oauth_consumer_key=", 0), 0u);
}

// The seconds go in as a number and come out as decimal text, with 1 added: ...000 becomes
// "...001".
TEST(Signer, TimestampIsOneSecondAhead) { EXPECT_EQ(getTimestamp(1798000000), "1798000001"); }

TEST(Nonce, FollowsTheRecipe) {
    // Computed independently from the recipe (fraction text, fixed word, seconds).
    EXPECT_EQ(getNonce("kqzwyt", 0.5, 1798000000), "ZDJiN");
    // The word and the second are the same in all three calls, so the fraction alone makes the
    // nonces differ.
    EXPECT_EQ(getNonce("kqzwyt", 0.123456789012345, 1798000000), "OWQyM");
    EXPECT_EQ(getNonce("kqzwyt", 0.25, 1798000000), "NDNjZ");
}

TEST(Nonce, TwoRequestsInOneSecondDiffer) {
    // A source that repeats itself: the maker draws again rather than repeat a nonce.
    std::vector<double> draws{0.5, 0.5, 0.25};
    std::size_t i = 0;
    // The first call uses 0.5. The second draws 0.5 again, gets the same nonce, and moves on to
    // 0.25, whose nonce is the one expected below. The modulo keeps the index inside the list
    // however many draws are made.
    NonceMaker scripted("kqzwyt", [&] { return draws[i++ % draws.size()]; });
    EXPECT_EQ(scripted.next(1798000000), "ZDJiN");
    EXPECT_EQ(scripted.next(1798000000), "NDNjZ");

    NonceMaker real("kqzwyt");
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string last;
    // The second is held fixed, so the differences must come from the random draws. Each nonce is
    // five characters of the Base64 alphabet without padding.
    for (int n = 0; n < 200; ++n) {
        const std::string nonce = real.next(1798000000);
        ASSERT_EQ(nonce.size(), 5u);
        EXPECT_EQ(nonce.find_first_not_of(alphabet), std::string::npos) << nonce;
        // The comparison is with the nonce just before, not with the whole series. The first pass
        // compares with an empty text and so succeeds.
        EXPECT_NE(nonce, last);
        last = nonce;
    }
}

} // namespace
} // namespace plinkora
