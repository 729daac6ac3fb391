// The settings of the build: the table `KEY` and every other address, credential and
// limit the app needs, read from a JSON settings file. Values of `KEY` are never logged.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

// The settings table. Every member but APP_VERSION comes from the settings file;
// APP_VERSION is the version the platform reports, set by whoever builds the App.
struct KeyTable {
    std::string APP_NAME;
    std::string APP_VERSION;
    std::string API; // backend base address, no trailing slash
    std::string FACEBOOK_ID;
    std::string SECRET_KEY; // score-signing key
    std::string URL_CHECK;  // connectivity probe page
    std::string TWT_CONSUMER_KEY;
    std::string TWT_CONSUMER_SECRET;
    std::string MIXPANEL_TOKEN;
    std::string OAUTH_CONSUMER_KEY;
    std::string OAUTH_CONSUMER_SECRET;
    std::string OAUTH_TOKEN;
    std::string OAUTH_TOKEN_SECRET;
};

struct PushSettings {
    std::string baseUrl;               // push service device API, no trailing slash
    std::string applicationCode;       // XXXXX-XXXXX
    std::string senderNumber;          // Android sender project number
    std::vector<std::string> iosTypes; // "badge", "sound", "alert"
};

// The product's own share text and feed post, used outside sponsored campaigns.
struct ShareTextSettings {
    std::string fb_message;
    std::string fb_title;
    std::string landingPage;
    std::string shareImage;
};

struct TwitterSettings {
    std::string apiBase;     // host of the REST API and its OAuth endpoints
    std::string callbackUrl; // the public page the authorisation returns to
    std::string nonceKey;    // six lower-case letters
};

struct AdSettings {
    std::string androidAppId;
    std::string iosAppId;
};

struct AnalyticsSettings {
    std::string apiBase;    // analytics API host, no trailing slash
    std::string libraryTag; // `mp_lib`
    std::string lookupHost; // public host the local-address lookup connects to
    int lookupPort = 80;
    int lookupTimeoutMs = 500;
};

struct HttpSettings {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    long downloadTimeoutMs = 60000;
    long maxRedirects = 5;
    std::int64_t maxReplyBytes = 16 * 1024 * 1024;
};

struct Settings {
    KeyTable KEY;
    std::string platform;      // overrides the platform name when not empty
    std::string oauthNonceKey; // the backend signer's nonce key
    PushSettings push;
    std::string supportEmail;      // the ban alert's address
    std::string passwordHelpEmail; // the forgotten-password mail link
    std::string storePageUrl;      // the update-required alert
    std::string legalPageUrl;      // the product's legal page
    ShareTextSettings shareTexts;
    std::string facebookGraphUrl; // Graph API host, no trailing slash
    TwitterSettings twitter;
    AdSettings ads;
    AnalyticsSettings analytics;
    HttpSettings http;

    // The whole decoded file, for settings a platform sandbox keeps beside these.
    nlohmann::json raw;

    // Values that must never appear in a log (credentials and signing keys).
    std::vector<std::string> secretValues() const;
};

// A loaded settings file, or the reason it could not be used. The message names the
// file and, when one is at fault, the key; it never carries a value.
struct SettingsResult {
    std::optional<Settings> settings;
    std::string error;
    explicit operator bool() const { return settings.has_value(); }
};

// Reads and checks the file. Missing, unreadable, malformed, a missing key or a value of
// the wrong kind: an error result.
SettingsResult loadSettingsFile(const std::filesystem::path& file);
// The same from text already read; `fileName` only names the file in messages.
SettingsResult parseSettings(std::string_view text, std::string_view fileName);

// The platform name the app runs as: the setting when given, else the system's.
std::string effectivePlatform(const Settings& settings, std::string_view systemPlatform);

} // namespace plinkora
