// The settings file: the shipped local defaults, and errors that name the file and the key.
#include "app/core/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace plinkora {
namespace {

// Checks the settings loader against the settings file in the source tree. The shipped file is
// loaded as it is and its values compared with the expected forms; the other tests change a parsed
// copy, turn it back into text and expect parseSettings to refuse it with an error naming the file
// and the key. Helpers list the file's keys in dotted form and turn such a name into a JSON
// pointer, so keys added to the file are covered without a list here.
const std::filesystem::path kShipped = std::filesystem::path(PLK_SOURCE_DIR) / "assets" / "settings.json";

// Reads the file without the loader under test and returns a new copy on each call, so a change
// made for one case does not reach the next. A missing file gives empty text, which makes parse
// throw.
nlohmann::json shippedJson() {
    std::ifstream in(kShipped);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

// Every dotted key of the file ("KEY.API", "PUSH_BASE_URL").
void collectKeys(const nlohmann::json& node, const std::string& prefix, std::vector<std::string>& out) {
    // Only objects are entered, so a list such as PUSH_IOS_TYPES counts as one key. API under the
    // prefix KEY becomes "KEY.API".
    for (const auto& [key, value] : node.items()) {
        const std::string path = prefix.empty() ? key : prefix + "." + key;
        if (value.is_object())
            collectKeys(value, path, out);
        else
            out.push_back(path);
    }
}

// "KEY.API" becomes "/KEY/API". This works only while no key contains a dot, a slash or a tilde,
// which have a meaning in one of the two forms.
nlohmann::json::json_pointer pointerOf(const std::string& dotted) {
    std::string pointer = "/" + dotted;
    for (char& c : pointer)
        if (c == '.') c = '/';
    return nlohmann::json::json_pointer(pointer);
}

TEST(SettingsFile, ShippedDefaultsPointAtTheLocalBackendInTheFormsOfTheTable) {
    const SettingsResult loaded = loadSettingsFile(kShipped);
    ASSERT_TRUE(loaded) << loaded.error;
    const Settings& s = *loaded.settings;
    const KeyTable& k = s.KEY;

    // value is a reference into the loaded settings, so loaded must outlive the table.
    struct Form {
        const char* key;
        const std::string& value;
        const char* pattern;
    };
    const Form forms[] = {
        {"APP_NAME", k.APP_NAME, "Plinkora"},
        {"FACEBOOK_ID", k.FACEBOOK_ID, "[0-9]{15}"},
        {"SECRET_KEY", k.SECRET_KEY, "[A-Za-z0-9]{24}"},
        {"TWT_CONSUMER_KEY", k.TWT_CONSUMER_KEY, "[A-Za-z0-9]{25}"},
        {"TWT_CONSUMER_SECRET", k.TWT_CONSUMER_SECRET, "[A-Za-z0-9]{50}"},
        {"MIXPANEL_TOKEN", k.MIXPANEL_TOKEN, "[0-9a-f]{32}"},
        {"OAUTH_CONSUMER_KEY", k.OAUTH_CONSUMER_KEY, "[a-z]{8}"},
        {"OAUTH_CONSUMER_SECRET", k.OAUTH_CONSUMER_SECRET, "[A-Za-z0-9]{60}"},
        {"OAUTH_TOKEN", k.OAUTH_TOKEN, "[a-z]{10}"},
        {"OAUTH_TOKEN_SECRET", k.OAUTH_TOKEN_SECRET, "[A-Za-z0-9]{60}"},
        {"OAUTH_NONCE_KEY", s.oauthNonceKey, "[a-z]{6}"},
        {"TWITTER_NONCE_KEY", s.twitter.nonceKey, "[a-z]{6}"},
        {"PUSH_APPLICATION_CODE", s.push.applicationCode, "[0-9A-Fa-f]{5}-[0-9A-Fa-f]{5}"},
        {"PUSH_SENDER_NUMBER", s.push.senderNumber, "[0-9]{12}"},
        {"API", k.API, "http://127\\.0\\.0\\.1:8765"},
        {"URL_CHECK", k.URL_CHECK, "http://127\\.0\\.0\\.1:8765/.+"},
        {"PUSH_BASE_URL", s.push.baseUrl, "http://127\\.0\\.0\\.1:8765/.+"},
        {"FACEBOOK_GRAPH_URL", s.facebookGraphUrl, "http://127\\.0\\.0\\.1:8765/.+"},
        {"TWITTER_API_URL", s.twitter.apiBase, "http://127\\.0\\.0\\.1:8765/.+"},
        {"TWITTER_CALLBACK_URL", s.twitter.callbackUrl, "http://127\\.0\\.0\\.1:8766/.+"},
        {"MIXPANEL_API_URL", s.analytics.apiBase, "http://127\\.0\\.0\\.1:8765/.+"},
        {"STORE_PAGE_URL", s.storePageUrl, "http://127\\.0\\.0\\.1:8765/.+"},
        {"LEGAL_PAGE_URL", s.legalPageUrl, "http://127\\.0\\.0\\.1:8765/.*legales\\.html"},
        {"SHARE_IMAGE", s.shareTexts.shareImage, "http://127\\.0\\.0\\.1:8765/.+"},
        {"LOCAL_ADDRESS_HOST", s.analytics.lookupHost, "127\\.0\\.0\\.1"},
    };
    // regex_match needs the whole value to fit, so a pattern of 15 digits refuses 16. A failure
    // prints the key and not the value, which keeps secrets out of the test log.
    for (const Form& f : forms)
        EXPECT_TRUE(std::regex_match(f.value, std::regex(f.pattern))) << f.key;

    EXPECT_TRUE(k.APP_VERSION.empty()); // the platform's, set by whoever builds the App
    EXPECT_EQ(s.push.iosTypes, (std::vector<std::string>{"badge", "sound", "alert"}));
    EXPECT_EQ(s.http.connectTimeoutMs, 10000);
    EXPECT_EQ(s.http.totalTimeoutMs, 30000);
    EXPECT_EQ(s.http.downloadTimeoutMs, 60000);
    EXPECT_EQ(s.analytics.lookupPort, 8765);
    EXPECT_NE(s.shareTexts.fb_message.find("#"), std::string::npos);
    // The shipped settings leave the given platform standing; a platform set in the settings wins
    // over it.
    EXPECT_EQ(effectivePlatform(s, "Linux"), "Linux");
    Settings android = s;
    android.platform = "Android";
    EXPECT_EQ(effectivePlatform(android, "Linux"), "Android");

    // These five values must be in the list of secrets; the search is by value, so their order
    // does not matter.
    const std::vector<std::string> secrets = s.secretValues();
    for (const std::string* v :
         {&k.SECRET_KEY, &k.OAUTH_CONSUMER_SECRET, &k.OAUTH_TOKEN_SECRET, &k.TWT_CONSUMER_SECRET, &k.MIXPANEL_TOKEN})
        EXPECT_NE(std::find(secrets.begin(), secrets.end(), *v), secrets.end());
}

// Leaving out any one key of the file stops the load with a message that names the file
// and that key, and carries no value of the file.
TEST(SettingsFile, EachMissingKeyIsNamed) {
    const nlohmann::json shipped = shippedJson();
    std::vector<std::string> keys;
    collectKeys(shipped, "", keys);
    // Guards the loop below: with an empty key list it would check nothing and still pass.
    ASSERT_GT(keys.size(), 13u);

    std::vector<std::string> values;
    // First collects the names under KEY, then the loop swaps each name for its value. Those
    // values must be non-empty text: get throws for other types, and an empty string is found in
    // every message, which would fail the check for leaked values.
    collectKeys(shipped["KEY"], "", values);
    for (std::string& key : values)
        key = shipped["KEY"][key].get<std::string>();

    for (const std::string& key : keys) {
        nlohmann::json doc = shipped;
        const auto ptr = pointerOf(key);
        // Removes the last part of the pointer from its parent object. For a top-level key the
        // parent pointer is empty and means the whole document.
        doc[ptr.parent_pointer()].erase(ptr.back());
        // The second argument is only the name used in messages; the settings come from the text.
        const SettingsResult r = parseSettings(doc.dump(), "conf/local.json");
        ASSERT_FALSE(r) << key;
        EXPECT_NE(r.error.find("conf/local.json"), std::string::npos) << r.error;
        // The quotes belong to the search, so a longer key that merely contains this one does not
        // satisfy it.
        EXPECT_NE(r.error.find("\"" + key + "\""), std::string::npos) << r.error;
        for (const std::string& value : values)
            EXPECT_EQ(r.error.find(value), std::string::npos) << key;
    }
}

TEST(SettingsFile, UnusableFilesAndValuesAreNamed) {
    struct Case {
        const char* label;
        std::function<void(nlohmann::json&)> change;
        const char* key; // nullptr: the file as a whole
    };
    // Each case breaks one value of an otherwise good file. When KEY is not an object, the error
    // names a member, KEY.APP_NAME, and not KEY itself. A timeout of 0 is refused, and so is port
    // 70000, since ports end at 65535.
    const Case cases[] = {
        {"api not text", [](nlohmann::json& j) { j["KEY"]["API"] = 5; }, "KEY.API"},
        {"empty secret", [](nlohmann::json& j) { j["KEY"]["SECRET_KEY"] = ""; }, "KEY.SECRET_KEY"},
        {"KEY not an object", [](nlohmann::json& j) { j["KEY"] = "x"; }, "KEY.APP_NAME"},
        {"timeout as text", [](nlohmann::json& j) { j["HTTP_TOTAL_TIMEOUT_MS"] = "30000"; }, "HTTP_TOTAL_TIMEOUT_MS"},
        {"timeout zero", [](nlohmann::json& j) { j["HTTP_CONNECT_TIMEOUT_MS"] = 0; }, "HTTP_CONNECT_TIMEOUT_MS"},
        {"port too large", [](nlohmann::json& j) { j["LOCAL_ADDRESS_PORT"] = 70000; }, "LOCAL_ADDRESS_PORT"},
        {"types not a list", [](nlohmann::json& j) { j["PUSH_IOS_TYPES"] = "badge"; }, "PUSH_IOS_TYPES"},
        {"types with a number",
         [](nlohmann::json& j) {
             // nlohmann turns this list into the array ["badge", 1], not an object, so the number
             // inside the list is what gets refused.
             j["PUSH_IOS_TYPES"] = {"badge", 1};
         },
         "PUSH_IOS_TYPES"},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = shippedJson();
        c.change(doc);
        const SettingsResult r = parseSettings(doc.dump(), "my.json");
        ASSERT_FALSE(r) << c.label;
        EXPECT_NE(r.error.find("my.json"), std::string::npos) << c.label << ": " << r.error;
        EXPECT_NE(r.error.find(std::string("\"") + c.key + "\""), std::string::npos) << c.label << ": " << r.error;
    }

    // Empty and cut-off text do not parse. The array and the string are valid JSON, but settings
    // have to be an object.
    for (const char* text : {"", "{\"KEY\": {", "[1, 2]", "\"settings\""}) {
        const SettingsResult r = parseSettings(text, "bad.json");
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.error.find("bad.json"), std::string::npos) << r.error;
    }

    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "plk-no-such-settings.json";
    // A file that does not exist comes back as an error result with its full path, not as an
    // exception.
    const SettingsResult r = loadSettingsFile(missing);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.find(missing.string()), std::string::npos) << r.error;

    // An extra key nested far too deep: named as such, and the program does not start on it.
    const std::string shipped = shippedJson().dump();
    // Both depths are over the limit of 128. At 50000 levels, code that calls itself once per
    // level could run out of stack, so the limit has to act before that.
    for (const std::size_t depth : {std::size_t{50000}, std::size_t{200}}) {
        // Cuts off the closing brace, appends the nested member and closes the object again. The
        // comma requires the shipped object to have at least one member.
        const std::string deep = shipped.substr(0, shipped.size() - 1) + ",\"EXTRA\":" + std::string(depth, '[') +
                                 std::string(depth, ']') + "}";
        const SettingsResult r = parseSettings(deep, "deep.json");
        ASSERT_FALSE(r) << depth;
        EXPECT_EQ(r.error, "settings file deep.json: nested deeper than 128 levels");
    }

    // Empty values are allowed where a platform has none (no ad network off the phones).
    nlohmann::json doc = shippedJson();
    // Unlike SECRET_KEY, which is refused when empty, these keys may be empty but still have to be
    // present.
    doc["AD_APP_ID_ANDROID"] = "";
    doc["PLATFORM"] = "";
    EXPECT_TRUE(parseSettings(doc.dump(), "ok.json"));
}

} // namespace
} // namespace plinkora
