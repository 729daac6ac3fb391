// Digests and HMAC against published vectors, Base64 and the percent-encodings.
#include "engine/crypto.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace engine::crypto;

// The lengths matter as much as the text. MD5 works in 64-byte blocks and needs 9 bytes for its
// end mark and length, so the 62-byte input spills its padding into a second block, and the
// 80-byte one has data in two.
TEST(Crypto, Md5MatchesRfc1321) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [in, hex] : vectors) {
        EXPECT_EQ(md5Hex(in), hex) << in;
        // md5 returns 16 raw bytes. Encoding them must give the same lower-case text as md5Hex.
        EXPECT_EQ(toHex(md5(in)), hex) << in;
        EXPECT_EQ(md5(in).size(), 16u);
    }
}

TEST(Crypto, Sha1MatchesRfc3174AndSha256MatchesFips180) {
    std::string repeated;
    // Ten times 64 characters is 640 bytes, exactly ten blocks, so the padding needs an eleventh
    // of its own.
    for (int i = 0; i < 10; ++i)
        repeated += "0123456701234567012345670123456701234567012345670123456701234567";
    // The second input is 56 bytes, one too many for the padding to fit in the same 64-byte block.
    // The million bytes are 15625 whole blocks and exercise a long run.
    const std::vector<std::pair<std::string, std::string>> sha1Vectors = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {repeated, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
    };
    for (const auto& [in, hex] : sha1Vectors) {
        // Cut to 20 characters so that a failure does not print a million.
        EXPECT_EQ(sha1Hex(in), hex) << in.substr(0, 20);
        EXPECT_EQ(sha1(in).size(), 20u);
    }
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256("abc").size(), 32u);
}

TEST(Crypto, HmacSha1MatchesRfc2202) {
    struct Case {
        std::string key, data, hex;
    };
    // A key longer than the 64-byte block is hashed before use, which the 80-byte keys exercise;
    // shorter ones are filled up with zeros. The truncation case is compared at the full 20 bytes,
    // since hmacSha1 does not shorten its result.
    const std::vector<Case> cases = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(
             "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
             25),
         std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases) {
        const auto mac = hmacSha1(c.key, c.data);
        EXPECT_EQ(mac.size(), 20u) << c.data;
        EXPECT_EQ(toHex(mac), c.hex) << c.data;
    }
    // An empty key is a key like any other (the signing key of an unsigned token).
    EXPECT_EQ(toHex(hmacSha1("", "")), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

TEST(Crypto, Base64EncodesDecodesAndRefusesMalformedText) {
    // Each pair is checked both ways. The inputs of one to six bytes cover both kinds of padding
    // and none. "\xfb\xff" splits into the six-bit values 62, 63 and 60, so it shows that '+' and
    // '/' are used, not the URL-friendly letters.
    const std::vector<std::pair<std::string, std::string>> rfc4648 = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [raw, b64] : rfc4648) {
        EXPECT_EQ(base64Encode(raw), b64);
        // Decoding gives an optional, so the empty text has to yield an empty string and not a
        // failure.
        EXPECT_EQ(base64Decode(b64), raw) << b64;
    }
    // Every length and every byte value survive a round trip.
    for (std::size_t n = 0; n < 70; ++n) {
        // Lengths 0 to 69 meet each remainder of three many times. The bytes differ from run to
        // run, so the length is what a failure prints.
        const std::string bytes = randomBytes(n);
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << n;
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Includes the zero byte and those above 127, which must neither end the string nor be read as
    // negative table indexes.
    EXPECT_EQ(base64Decode(base64Encode(all)), all);
    // A 20-byte HMAC gives 28 characters, the last '='; 32 bytes give 44.
    EXPECT_EQ(base64Encode(std::string(20, 'x')).size(), 28u);
    // Ten groups of three leave two bytes over, hence one '='.
    EXPECT_EQ(base64Encode(std::string(32, 'x')).back(), '=');

    // Decoding is strict: padding missing, too long, in the middle or followed by more data is
    // refused, and so is a character outside the alphabet, white space and line ends included.
    // Text from base64EncodeLines therefore has to lose its line ends before base64Decode takes
    // it.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm=v", "Zm9v\r\n", " Zm9v"}) {
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
    }
}

TEST(Crypto, Base64LinesAreCrlfEndedAt76Columns) {
    EXPECT_EQ(base64EncodeLines(""), "");
    const std::string hundred(100, '\x01');
    const std::string lines = base64EncodeLines(hundred);
    const std::string flat = base64Encode(hundred);
    ASSERT_EQ(flat.size(), 136u);
    // 100 bytes make 34 groups and 136 characters: a line of 76 and one of 60, with the last line
    // ended too.
    EXPECT_EQ(lines, flat.substr(0, 76) + "\r\n" + flat.substr(76) + "\r\n");
    // 57 bytes are 19 groups, so 76 characters. The full line must not be followed by an empty
    // one.
    const std::string exact = base64EncodeLines(std::string(57, 'a')); // exactly one full line
    EXPECT_EQ(exact, base64Encode(std::string(57, 'a')) + "\r\n");
}

TEST(Crypto, PercentEncodings) {
    struct Case {
        std::string in, rfc3986, form, query;
    };
    // The three encoders differ in what they leave alone. The first keeps letters, digits and
    // "-._~". The form one escapes those four marks as well, writes a space as '+' and a line feed
    // as CR LF. The query one also keeps '@', '/' and '?', but still escapes '=', '&', '#', '+'
    // and '%', which would change how a query is read.
    const std::vector<Case> cases = {
        {"abcXYZ019", "abcXYZ019", "abcXYZ019", "abcXYZ019"},
        {"-._~", "-._~", "%2D%2E%5F%7E", "-._~"},
        {"a b", "a%20b", "a+b", "a%20b"},
        {"ana.lopez@example.com", "ana.lopez%40example.com", "ana%2Elopez%40example%2Ecom", "ana.lopez@example.com"},
        {"x=1&y=2#f", "x%3D1%26y%3D2%23f", "x%3D1%26y%3D2%23f", "x%3D1%26y%3D2%23f"},
        {"100%+", "100%25%2B", "100%25%2B", "100%25%2B"},
        {"l1\nl2", "l1%0Al2", "l1%0D%0Al2", "l1%0Al2"},
        {"ñ", "%C3%B1", "%C3%B1", "%C3%B1"},
        {"a/b?c", "a%2Fb%3Fc", "a%2Fb%3Fc", "a/b?c"},
        {std::string("\x7f\x01", 2), "%7F%01", "%7F%01", "%7F%01"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncodeRfc3986(c.in), c.rfc3986) << c.in;
        EXPECT_EQ(formEncode(c.in), c.form) << c.in;
        EXPECT_EQ(escapeQueryValue(c.in), c.query) << c.in;
        // Decoded with plus signs left as they are. The form text is not taken back here, as its
        // line feed would return as CR LF and not as the input.
        EXPECT_EQ(percentDecode(c.rfc3986, false), c.in) << c.in;
        EXPECT_EQ(percentDecode(c.query, false), c.in) << c.in;
    }
    // The flag turns '+' into a space. A '%' without two hex digits stays as text and decoding
    // goes on after it, so "%zz%41" gives "%zzA". Hex digits count in either case.
    const std::vector<std::tuple<std::string, bool, std::string>> decodes = {
        {"a+b", true, "a b"}, {"a+b", false, "a+b"},     {"%4a%4A", false, "JJ"}, {"%", false, "%"},
        {"%4", false, "%4"},  {"%zz%41", false, "%zzA"}, {"50%", false, "50%"},
    };
    for (const auto& [in, plus, out] : decodes)
        EXPECT_EQ(percentDecode(in, plus), out) << in;
}

TEST(Crypto, RandomSourceGivesFreshValuesInRange) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto b = randomBytes(16);
        EXPECT_EQ(b.size(), 16u);
        // The set drops repeats, so 100 entries at the end mean that no two draws were the same.
        seen.insert(b);
        const double u = randomUnit();
        EXPECT_GE(u, 0.0);
        // The upper end is excluded, so a value scaled by n stays below n when cut to a whole
        // number for a small n.
        EXPECT_LT(u, 1.0);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_NE(randomU64(), randomU64());
    EXPECT_TRUE(randomBytes(0).empty());
}

} // namespace
