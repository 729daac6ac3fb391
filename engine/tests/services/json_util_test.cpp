// The tolerant JSON readers, decoding that yields nothing, and whole-number writing.
#include "engine/json_util.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Each row is spliced into a one-member document and read through jsonMember by four readers,
// first as plain json and then as ordered_json made by dumping and parsing the same document
// again. The readers take the pointer jsonMember returns, including null for an absent member, and
// answer false or an empty optional instead of failing. readInteger is compared on the plain form
// alone.
TEST(JsonUtil, TolerantReaders) {
    struct Case {
        const char* value; // JSON text of the member; nullptr: the member is absent
        bool flag;
        std::optional<double> number;
        // Set just where the number is whole, whatever way it was written: 5.0 and 1e3 give 5 and
        // 1000, while 7.5 has a number but no integer.
        std::optional<std::int64_t> integer;
        std::optional<std::string> text;
    };
    // As a flag, the lower-case texts "true" and "t" count as true, but "TRUE" and the number 1 do
    // not. A quoted number may have blanks around it, and the text reader still keeps them: " 42 "
    // reads as 42 and as " 42 ". The whole text has to be a finite decimal number, so "12abc",
    // "0x10" and "inf" give none. 12345678901 does not fit in 32 bits and guards against a
    // narrower integer.
    const std::vector<Case> cases = {
        {"true", true, {}, {}, "true"},
        {"false", false, {}, {}, "false"},
        {"\"true\"", true, {}, {}, "true"},
        {"\"t\"", true, {}, {}, "t"},
        {"\"f\"", false, {}, {}, "f"},
        {"\"TRUE\"", false, {}, {}, "TRUE"},
        {"1", false, 1, 1, "1"},
        {"0", false, 0, 0, "0"},
        {"-13", false, -13, -13, "-13"},
        {"7.5", false, 7.5, {}, "7.5"},
        {"5.0", false, 5, 5, "5"},
        {"1e3", false, 1000, 1000, "1000"},
        {"12345678901", false, 12345678901.0, 12345678901, "12345678901"},
        {"\"42\"", false, 42, 42, "42"},
        {"\" 42 \"", false, 42, 42, " 42 "},
        {"\"-1\"", false, -1, -1, "-1"},
        {"\"3.75\"", false, 3.75, {}, "3.75"},
        {"\"+2\"", false, 2, 2, "+2"},
        {"\"\"", false, {}, {}, ""},
        {"\"12abc\"", false, {}, {}, "12abc"},
        {"\"0x10\"", false, {}, {}, "0x10"},
        {"\"inf\"", false, {}, {}, "inf"},
        {"\"nan\"", false, {}, {}, "nan"},
        {"\"1e\"", false, {}, {}, "1e"},
        {"\".\"", false, {}, {}, "."},
        {"null", false, {}, {}, {}},
        {nullptr, false, {}, {}, {}},
        {"[1,2]", false, {}, {}, "[1,2]"},
        {"{\"a\":1}", false, {}, {}, "{\"a\":1}"},
    };
    for (const auto& c : cases) {
        const std::string label = c.value ? c.value : "(absent)";
        // The value goes in as raw JSON, so quotes inside a row matter: the row with 42 in quotes
        // makes a text member, the one without would make a number. An absent member needs the
        // empty object, because a null pointer cannot be joined to a string.
        const json doc = c.value ? json::parse(std::string("{\"m\":") + c.value + "}") : json::object();
        const json* m = engine::jsonMember(doc, "m");
        EXPECT_EQ(engine::readFlag(m), c.flag) << label;
        EXPECT_EQ(engine::readNumber(m), c.number) << label;
        EXPECT_EQ(engine::readInteger(m), c.integer) << label;
        // Containers come back as their compact JSON, and numbers lose a needless fraction or
        // exponent, so 5.0 reads as "5" and 1e3 as "1000". JSON null has no text at all, unlike
        // the empty string.
        EXPECT_EQ(engine::readText(m), c.text) << label;
        // The same readers over the ordered form.
        const ordered_json odoc = ordered_json::parse(doc.dump());
        const ordered_json* om = engine::jsonMember(odoc, "m");
        EXPECT_EQ(engine::readFlag(om), c.flag) << label;
        EXPECT_EQ(engine::readNumber(om), c.number) << label;
        EXPECT_EQ(engine::readText(om), c.text) << label;
    }
}

// Lookups can be chained without a check at each step, because jsonMember and jsonElement both
// accept the null pointer that an earlier step returned and pass on null.
TEST(JsonUtil, MembersOfWhatIsNotAnObjectAreAbsent) {
    const json list = json::parse("[{\"id\":7}]");
    EXPECT_EQ(engine::jsonMember(list, "id"), nullptr);
    EXPECT_EQ(engine::jsonMember(engine::jsonMember(list, "a"), "b"), nullptr);
    EXPECT_EQ(engine::readText(engine::jsonMember(engine::jsonElement(&list, 0), "id")), "7");
    // The list has one element, so index 1 is the first one past the end.
    EXPECT_EQ(engine::jsonElement(&list, 1), nullptr);
    EXPECT_EQ(engine::jsonElement(engine::jsonMember(list, "x"), 0), nullptr);
}

// The same expected word is compared twice: textIs looks at the reply text as it arrived, valueIs
// at the value decoded from it. The rows where the two differ show what decoding adds.
TEST(JsonUtil, BareOrQuotedComparison) {
    struct Case {
        std::string text;
        std::string expected;
        bool textMatch;  // as a raw reply text
        bool valueMatch; // as the decoded value
    };
    // The raw comparison allows one pair of quotes around the word and nothing else, so 100.0 and
    // a leading blank fail there. Decoded, both are the number 100 and match. Equality is on the
    // whole word, so 1000 does not match 100, and a text with an unclosed quote matches neither
    // way.
    const std::vector<Case> cases = {
        {"100", "100", true, true},
        {"\"100\"", "100", true, true},
        {"\"\\\"100\\\"\"", "100", false, true}, // a JSON text holding "100" in quotes
        {"100.0", "100", false, true},
        {"1000", "100", false, false},
        {" 100", "100", false, true},
        {"false", "false", true, true},
        {"\"false\"", "false", true, true},
        {"\"\\\"false\\\"\"", "false", false, true},
        {"0", "false", false, false},
        {"null", "null", true, true},
        {"\"null\"", "null", true, true},
        {"\"Invalid_Token\"", "Invalid_Token", true, true},
        {"\"Invalid_Token", "Invalid_Token", false, false},
        {"[100]", "100", false, false},
        {"\"\"", "", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::textIs(c.text, c.expected), c.textMatch) << c.text;
        const auto decoded = engine::decodeJson(c.text);
        // The check of decoded comes first, so a text that does not decode counts as no match and
        // the empty optional is not dereferenced.
        EXPECT_EQ(decoded && engine::valueIs(&*decoded, c.expected), c.valueMatch) << c.text;
    }
}

// Success is shown by has_value, not by what was decoded: " null " is valid and yields a JSON
// null, which differs from yielding nothing. Bare scalars are accepted as whole documents, but
// anything after the first value, as in "{} x", makes the text invalid.
TEST(JsonUtil, DecodeYieldsNothingForTextThatIsNotJson) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"{\"lives\":3}", true}, {"[]", true},    {"500", true},      {"\"x\"", true},
        {" null ", true},        {"", false},     {"<html>", false},  {"{", false},
        {"Invalid", false},      {"{} x", false}, {"{'a':1}", false}, {"\xff\xfe", false},
        {"NaN", false},
    };
    for (const auto& [text, ok] : cases) {
        EXPECT_EQ(engine::decodeJson(text).has_value(), ok) << text;
        EXPECT_EQ(engine::decodeOrderedJson(text).has_value(), ok) << text;
    }
}

// Lists and objects nested `depth` deep, innermost holding 1.
std::string nested(std::size_t depth, bool objects) {
    std::string text;
    // Openers and closers are added in equal number, so nested(2, false) is [[1]] and nested(2,
    // true) is {"k":{"k":1}}.
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? "{\"k\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? "}" : "]";
    return text;
}

// The limit itself is still accepted and one level more is refused, for lists and objects alike,
// so a change from "at most" to "less than" in the decoder shows up here.
TEST(JsonUtil, DecodeRefusesNestingPastTheLimit) {
    const std::size_t limit = engine::kJsonMaxDepth;
    for (const bool objects : {false, true}) {
        // Starts as an error so that reading none after the first call proves that a successful
        // decode writes the reason too.
        engine::JsonDecodeError why = engine::JsonDecodeError::notJson;
        const auto at = engine::decodeJson(nested(limit, objects), &why);
        ASSERT_TRUE(at.has_value()) << objects;
        EXPECT_EQ(why, engine::JsonDecodeError::none);
        // A copy and a dump of the deepest accepted value stay within the stack.
        const nlohmann::json copy = *at;
        // The text from nested has no blanks, just like a compact dump, so the two can be compared
        // directly.
        EXPECT_EQ(copy.dump(), nested(limit, objects));

        EXPECT_FALSE(engine::decodeJson(nested(limit + 1, objects), &why).has_value());
        EXPECT_EQ(why, engine::JsonDecodeError::tooDeep);
        // Far deeper input (the size of a crafted reply) is refused just as well, early.
        EXPECT_FALSE(engine::decodeJson(nested(50000, objects), &why).has_value());
        EXPECT_EQ(why, engine::JsonDecodeError::tooDeep);
        EXPECT_FALSE(engine::decodeOrderedJson(nested(limit + 1, objects)).has_value());
    }
    // Depth counts open containers, not how many there are: a long flat list is fine, and
    // one that goes deep inside a shallow member is not.
    std::string wide = "[";
    // This opens 10001 inner lists but has at most two lists open at once. The closing part starts
    // with an empty list because the last round leaves a comma that needs an element after it.
    for (int i = 0; i < 10000; ++i)
        wide += "[1],";
    wide += "[]]";
    EXPECT_TRUE(engine::decodeJson(wide).has_value());
    // The outer object takes one level itself, so a list nested to the limit inside it reaches
    // limit + 1.
    EXPECT_FALSE(engine::decodeJson("{\"a\":1,\"b\":" + nested(limit, false) + "}").has_value());
    // Brackets inside texts are only text.
    EXPECT_TRUE(engine::decodeJson("\"" + std::string(100000, '[') + "\"").has_value());
    // Starts as none, so the check below can pass only if the failed decode sets the reason. The
    // cut-off list is shallow and must be reported as bad JSON, not as too deep.
    engine::JsonDecodeError why = engine::JsonDecodeError::none;
    EXPECT_FALSE(engine::decodeJson("[1,", &why).has_value());
    EXPECT_EQ(why, engine::JsonDecodeError::notJson);
}

TEST(JsonUtil, WholeNumbersWrittenWithoutADecimalPoint) {
    // Whole values are written without point or exponent even at 1e15, and negative zero loses its
    // sign. Fractions get a short rounded form, so 2/3 ends in a 7 instead of showing the double's
    // full precision.
    const std::vector<std::pair<double, std::string>> numbers = {
        {0, "0"},     {5, "5"},       {-13, "-13"},
        {7.5, "7.5"}, {3.75, "3.75"}, {1e15, "1000000000000000"},
        {0.1, "0.1"}, {-0.0, "0"},    {2.0 / 3.0, "0.66666666666667"},
    };
    for (const auto& [x, text] : numbers)
        EXPECT_EQ(engine::numberText(x), text) << x;

    ordered_json doc;
    doc["z"] = 5.0;
    // Numbers inside lists and nested objects are rewritten as well, but "3.0" is a text and has
    // to keep its characters. The keys z, a, m are out of alphabetical order on purpose: the
    // output must follow insertion.
    doc["a"] = json::array({1.0, 2.5, "3.0"});
    doc["m"] = {{"lives", 3.0}, {"ratio", 0.25}};
    EXPECT_EQ(engine::encodeJson(doc), "{\"z\":5,\"a\":[1,2.5,\"3.0\"],\"m\":{\"lives\":3,\"ratio\":0.25}}");
    // Text that is not UTF-8 cannot be written: nothing, not an exception.
    json bad = std::string("\xff");
    EXPECT_EQ(engine::encodeJson(bad), std::nullopt);
}

} // namespace

// These readers separate "no" from "not given": an absent or null member yields an empty optional,
// so a caller can apply its own default, whereas a present value that is not a truth yields false.
TEST(JsonUtil, StrictFlagsFlagTextsAndScalarTexts) {
    struct Case {
        const char* value; // JSON text of the member; nullptr: the member is absent
        std::optional<bool> strict;
        std::optional<bool> trueText;    // truths {"true"}
        std::optional<bool> trueOrT;     // truths {"t", "true"}
        std::optional<std::string> text; // readScalarText
    };
    // A JSON true satisfies readFlagText whatever the list of truths, yet readScalarText gives
    // nothing for it, since that reader takes texts and numbers only. A text keeps its leading
    // zeros, as "0012" shows, while the number 12.0 becomes "12".
    const std::vector<Case> cases = {
        {"true", true, true, true, {}},
        {"false", false, false, false, {}},
        {"\"true\"", {}, true, true, "true"},
        {"\"t\"", {}, false, true, "t"},
        {"\"false\"", {}, false, false, "false"},
        {"1", {}, false, false, "1"},
        {"12.0", {}, false, false, "12"},
        {"2.5", {}, false, false, "2.5"},
        {"-3", {}, false, false, "-3"},
        {"\"0012\"", {}, false, false, "0012"},
        {"[1]", {}, false, false, {}},
        {"{}", {}, false, false, {}},
        {"null", {}, {}, {}, {}},
        {nullptr, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const std::string label = c.value ? c.value : "(absent)";
        const json doc = c.value ? json::parse(std::string("{\"m\":") + c.value + "}") : json::object();
        const json* m = engine::jsonMember(doc, "m");
        EXPECT_EQ(engine::readBool(m), c.strict) << label;
        EXPECT_EQ(engine::readFlagText(m, {"true"}), c.trueText) << label;
        EXPECT_EQ(engine::readFlagText(m, {"t", "true"}), c.trueOrT) << label;
        EXPECT_EQ(engine::readScalarText(m), c.text) << label;
    }
}
