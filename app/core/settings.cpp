// Reads the settings file. Messages name the file and the key at fault, never a value.
#include "app/core/settings.hpp"

#include "engine/files.hpp"
#include "engine/json_util.hpp"

#include <limits>
#include <utility>

namespace plinkora {

namespace {

// Turns JSON settings text into a filled Settings value or a single error message.
// loadSettingsFile fetches the text and passes it to parseSettings, which decodes it and sends one
// Reader over the root, key by key. The Reader keeps the first error, and from then on every read
// returns without effect, so the long run of reads needs no checks in between and the error is
// looked at once, at the end. The Reader only refers to the decoded root, which must therefore
// outlive it and may be moved away only after the last read.
class Reader {
  public:
    Reader(const nlohmann::json& root, std::string fileName) : root_(root), fileName_(std::move(fileName)) {}

    const std::string& error() const { return error_; }

    // `path` is "KEY.API" or "PUSH_BASE_URL".
    void text(const std::string& path, std::string& out, bool allowEmpty = false) {
        // Null means the error is already recorded, by this lookup or an earlier one, so there is
        // nothing to add and `out` keeps the value it had.
        const nlohmann::json* v = find(path);
        if (!v) return;
        if (!v->is_string()) return fail(path, "must be a text");
        if (!allowEmpty && v->get_ref<const std::string&>().empty()) return fail(path, "must not be empty");
        out = v->get<std::string>();
    }

    // The upper bound defaults to the largest value Int can hold, so the cast at the end cannot
    // lose digits. For a port with the bounds 1 and 65535, the number 65536 is refused and `out`
    // keeps its default. A number stored as a float is refused too, even when its value is whole.
    template <class Int>
    void whole(const std::string& path, Int& out, long long min, long long max = std::numeric_limits<Int>::max()) {
        const nlohmann::json* v = find(path);
        if (!v) return;
        if (!v->is_number_integer()) return fail(path, "must be a whole number");
        const long long n = v->get<long long>();
        if (n < min || n > max) return fail(path, "is out of range");
        out = static_cast<Int>(n);
    }

    void textList(const std::string& path, std::vector<std::string>& out) {
        const nlohmann::json* v = find(path);
        if (!v) return;
        if (!v->is_array()) return fail(path, "must be a list of texts");
        // Collected aside and moved out only at the end, so a list with one wrong item leaves
        // `out` untouched instead of half filled.
        std::vector<std::string> items;
        for (const auto& item : *v) {
            if (!item.is_string()) return fail(path, "must be a list of texts");
            items.push_back(item.get<std::string>());
        }
        out = std::move(items);
    }

  private:
    // Walks down one object per dotted step and returns null once an error is recorded. For
    // "KEY.API" the first dot is at 3, so the first part is "KEY"; then start is 4, no dot is
    // left, and the part runs to the end, giving "API". A key that is there with a null value
    // counts as found, and the caller's type check then refuses it.
    const nlohmann::json* find(const std::string& path) {
        if (!error_.empty()) return nullptr;
        const nlohmann::json* node = &root_;
        std::size_t start = 0;
        while (true) {
            const std::size_t dot = path.find('.', start);
            const std::string part = path.substr(start, dot - start);
            if (!node->is_object() || !node->contains(part)) {
                fail(path, "is missing");
                return nullptr;
            }
            // The presence test above has to come first: on a const object, operator[] must not be
            // given a key that does not exist.
            node = &(*node)[part];
            if (dot == std::string::npos) return node;
            start = dot + 1;
        }
    }

    // The first fault wins. Its message carries the file name, the key path and the reason, but
    // not the value found there.
    void fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = "settings file " + fileName_ + ": key \"" + path + "\" " + what;
    }

    const nlohmann::json& root_;
    std::string fileName_;
    std::string error_;
};

} // namespace

// The list is kept by hand: a credential added to the settings is covered only once it is named
// here too.
std::vector<std::string> Settings::secretValues() const {
    std::vector<std::string> values = {KEY.SECRET_KEY,     KEY.TWT_CONSUMER_KEY,   KEY.TWT_CONSUMER_SECRET,
                                       KEY.MIXPANEL_TOKEN, KEY.OAUTH_CONSUMER_KEY, KEY.OAUTH_CONSUMER_SECRET,
                                       KEY.OAUTH_TOKEN,    KEY.OAUTH_TOKEN_SECRET, oauthNonceKey,
                                       twitter.nonceKey,   push.applicationCode};
    // An empty string occurs in every text, so an empty entry would match anywhere if the list
    // were used for searching.
    std::erase_if(values, [](const std::string& v) { return v.empty(); });
    return values;
}

// Returns either settings or an error, not both. APP_VERSION is not read here and stays empty for
// the caller to set.
SettingsResult parseSettings(std::string_view text, std::string_view fileName) {
    SettingsResult result;
    const std::string name(fileName);
    engine::JsonDecodeError why = engine::JsonDecodeError::none;
    std::optional<nlohmann::json> decoded = engine::decodeJson(text, &why);
    // Tested before the general check, so that a file nested too deeply gets its own message
    // rather than "not a JSON object".
    if (why == engine::JsonDecodeError::tooDeep) {
        result.error =
            "settings file " + name + ": nested deeper than " + std::to_string(engine::kJsonMaxDepth) + " levels";
        return result;
    }
    if (!decoded || !decoded->is_object()) {
        result.error = "settings file " + name + ": not a JSON object";
        return result;
    }
    nlohmann::json& root = *decoded;

    Settings s;
    Reader r(root, name);
    KeyTable& k = s.KEY;
    r.text("KEY.APP_NAME", k.APP_NAME);
    r.text("KEY.API", k.API);
    r.text("KEY.FACEBOOK_ID", k.FACEBOOK_ID);
    r.text("KEY.SECRET_KEY", k.SECRET_KEY);
    r.text("KEY.URL_CHECK", k.URL_CHECK);
    r.text("KEY.TWT_CONSUMER_KEY", k.TWT_CONSUMER_KEY);
    r.text("KEY.TWT_CONSUMER_SECRET", k.TWT_CONSUMER_SECRET);
    r.text("KEY.MIXPANEL_TOKEN", k.MIXPANEL_TOKEN);
    r.text("KEY.OAUTH_CONSUMER_KEY", k.OAUTH_CONSUMER_KEY);
    r.text("KEY.OAUTH_CONSUMER_SECRET", k.OAUTH_CONSUMER_SECRET);
    r.text("KEY.OAUTH_TOKEN", k.OAUTH_TOKEN);
    r.text("KEY.OAUTH_TOKEN_SECRET", k.OAUTH_TOKEN_SECRET);

    // The key must be present even here; only its text may be empty, and effectivePlatform then
    // falls back to the system's name.
    r.text("PLATFORM", s.platform, true);
    r.text("OAUTH_NONCE_KEY", s.oauthNonceKey);
    r.text("PUSH_BASE_URL", s.push.baseUrl);
    r.text("PUSH_APPLICATION_CODE", s.push.applicationCode);
    r.text("PUSH_SENDER_NUMBER", s.push.senderNumber);
    r.textList("PUSH_IOS_TYPES", s.push.iosTypes);
    r.text("SUPPORT_EMAIL", s.supportEmail);
    r.text("PASSWORD_HELP_EMAIL", s.passwordHelpEmail);
    r.text("STORE_PAGE_URL", s.storePageUrl);
    r.text("LEGAL_PAGE_URL", s.legalPageUrl);
    r.text("FB_MESSAGE", s.shareTexts.fb_message);
    r.text("FB_TITLE", s.shareTexts.fb_title);
    r.text("LANDING_PAGE", s.shareTexts.landingPage);
    r.text("SHARE_IMAGE", s.shareTexts.shareImage);
    r.text("FACEBOOK_GRAPH_URL", s.facebookGraphUrl);
    r.text("TWITTER_API_URL", s.twitter.apiBase);
    r.text("TWITTER_CALLBACK_URL", s.twitter.callbackUrl);
    r.text("TWITTER_NONCE_KEY", s.twitter.nonceKey);
    r.text("AD_APP_ID_ANDROID", s.ads.androidAppId, true);
    r.text("AD_APP_ID_IOS", s.ads.iosAppId, true);
    r.text("MIXPANEL_API_URL", s.analytics.apiBase);
    r.text("MIXPANEL_LIB", s.analytics.libraryTag);
    r.text("LOCAL_ADDRESS_HOST", s.analytics.lookupHost);
    r.whole("LOCAL_ADDRESS_PORT", s.analytics.lookupPort, 1, 65535);
    r.whole("LOCAL_ADDRESS_TIMEOUT_MS", s.analytics.lookupTimeoutMs, 1);
    r.whole("HTTP_CONNECT_TIMEOUT_MS", s.http.connectTimeoutMs, 1);
    r.whole("HTTP_TOTAL_TIMEOUT_MS", s.http.totalTimeoutMs, 1);
    r.whole("HTTP_DOWNLOAD_TIMEOUT_MS", s.http.downloadTimeoutMs, 1);
    // Zero is accepted for this limit, while the other numbers must be at least 1.
    r.whole("HTTP_MAX_REDIRECTS", s.http.maxRedirects, 0);
    r.whole("HTTP_MAX_REPLY_BYTES", s.http.maxReplyBytes, 1);

    // Up to here `s` may be partly filled; returning now keeps such a value from reaching the
    // caller.
    if (!r.error().empty()) {
        result.error = r.error();
        return result;
    }
    // The move empties the tree the Reader refers to, so no read may follow it.
    s.raw = std::move(root);
    result.settings = std::move(s);
    return result;
}

SettingsResult loadSettingsFile(const std::filesystem::path& file) {
    const std::optional<std::string> text = engine::readFile(file);
    if (!text) {
        SettingsResult result;
        result.error = "settings file " + file.string() + ": missing or unreadable";
        return result;
    }
    return parseSettings(*text, file.string());
}

std::string effectivePlatform(const Settings& settings, std::string_view systemPlatform) {
    return settings.platform.empty() ? std::string(systemPlatform) : settings.platform;
}

} // namespace plinkora
