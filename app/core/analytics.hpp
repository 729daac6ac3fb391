// Analytics: the client that speaks the analytics service's HTTP API (event and profile
// requests of Base64 JSON) and the facade every screen calls, which sends nothing while
// practice mode (`isDebug`) is on but still collects the game counters.
#pragma once

#include "app/core/settings.hpp"

#include "engine/http.hpp"
#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Clock;
class SystemInfo;
class TcpProbe;
} // namespace engine

namespace plinkora {

struct SharedState;
class FileStore;

namespace analytics {
// The payload as JSON, then standard Base64, then form-encoded ("+", "/" and "=" become
// %2B, %2F and %3D). A payload that cannot be encoded gives an empty text.
std::string encodeData(const nlohmann::json& payload);
// The local date and time as the platform's "%c" formats it.
std::string localDateText(double unixSeconds);
// A number as the app prints it: integral values without a fraction ("10", "10.5").
std::string numberText(double value);
// Whether a kept `mixpanel.txt` holds a distinct id in one of the two forms written there:
// the 44-character Base64 digest of a new id, or the e-mail address a profile update
// made the id (UTF-8 without blanks or control bytes, an "@" inside, at most 254 bytes).
bool isKeptDistinctId(std::string_view text);
} // namespace analytics

class MixpanelClient {
  public:
    struct Deps {
        engine::Http& http;
        engine::TcpProbe& probe;
        const FileStore& files;
        engine::SystemInfo& system; // platform name as the app runs, device id, screen
        const engine::Clock& clock;
        const SharedState& state; // the user record's names for the profile
        AnalyticsSettings settings;
        engine::HttpLimits limits;
        std::function<double()> randomFraction; // the cryptographic source when empty
    };
    explicit MixpanelClient(Deps deps);
    MixpanelClient(const MixpanelClient&) = delete;
    MixpanelClient& operator=(const MixpanelClient&) = delete;

    // Keeps the token and, the first time, loads or makes the distinct id and builds the
    // super properties. Answers the reason when the arguments are refused (an empty token).
    std::optional<std::string> initialize(const std::string& token, std::optional<std::string> gameName,
                                          std::optional<std::string> gameVersion);
    bool initialized() const { return initialized_; }

    // Sends an event request ("/track/"); before initialisation only logs.
    void logEvent(std::string_view eventName, const nlohmann::json& properties);
    // The e-mail becomes the distinct id (kept in mixpanel.txt) and the profile is sent.
    void setProfileEmail(const std::optional<std::string>& email);
    // Sends the profile request ("/engage/") once the local address is known or given up.
    void updateProfile();

    const std::string& distinctId() const { return distinctId_; }
    const nlohmann::json& superProperties() const { return superProperties_; }

  private:
    void loadDistinctId();
    void buildSuperProperties(const std::optional<std::string>& gameName,
                              const std::optional<std::string>& gameVersion);
    void sendProfile(const nlohmann::json& updates, const std::optional<std::string>& ip);
    engine::HttpRequest post(std::string_view path, std::string body) const;
    std::int64_t unixNow() const;

    Deps d_;
    bool initialized_ = false;
    std::string token_;
    std::string distinctId_;
    std::string deviceToken_;
    std::optional<std::string> profileEmail_;
    nlohmann::json superProperties_ = nlohmann::json::object();
    engine::Scope scope_; // app-wide: completions outlive every scene
};

// The event facade the screens call (`__mixpanel` of the app).
class Mixpanel {
  public:
    struct Deps {
        MixpanelClient& client;
        SharedState& state;
        const FileStore& files;
        const Settings& settings; // MIXPANEL_TOKEN, APP_NAME, APP_VERSION
        engine::SystemInfo& system;
        const engine::Clock& clock;
    };
    explicit Mixpanel(Deps deps);

    // Initialises the client unless in practice mode; only the first call has an effect.
    void init();
    // Adds `date` to the properties (in practice mode too; a given map is changed in
    // place) and sends the event unless in practice mode.
    void trackEvent(std::string_view name);
    void trackEvent(std::string_view name, nlohmann::json& properties);
    // Makes the `userdata` e-mail the analytics identity, unless in practice mode.
    void updateProfile();
    // Game counters, collected in every mode until the next sendGameEvents.
    void gameEvents(const std::string& key);
    void gameEventsValue(const std::string& key, nlohmann::json value);
    // Keeps the score (as text) for the next sendGameEvents, unless in practice mode.
    void addToScore(const nlohmann::json& score);
    // Sends "Playing_" + the game (and "Playing_" + the campaign when sponsored) with the
    // counters unless in practice mode, then empties the counters in every mode.
    void sendGameEvents();

    const nlohmann::json& counters() const { return counters_; }
    const std::optional<std::string>& score() const { return score_; }

  private:
    Deps d_;
    nlohmann::json counters_ = nlohmann::json::object();
    std::optional<std::string> score_;
};

} // namespace plinkora
