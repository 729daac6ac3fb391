// The analytics client (event and profile requests, distinct id, super properties) and
// the event facade with its game counters.
#include "app/core/analytics.hpp"
#include "app/core/platform_names.hpp"

#include "app/core/file_store.hpp"
#include "app/core/shared_state.hpp"

#include "engine/clock.hpp"
#include "engine/crypto.hpp"
#include "engine/json_util.hpp"
#include "engine/log.hpp"
#include "engine/system_info.hpp"
#include "engine/tcp_probe.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace plinkora {

using nlohmann::json;

namespace {

constexpr const char* kNotInitialized = "[Mixpanel] You must initialize mixpanel first!";

// Only a text counts. A number, a null or an absent key gives nullopt, and the callers then leave
// the e-mail or gender out.
std::optional<std::string> userdataText(const FileStore& files, std::string_view key) {
    const auto value = files.openData(key, doc::userdata);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

} // namespace

namespace analytics {

std::string encodeData(const json& payload) {
    std::string text;
    try {
        // dump() throws when a string in the payload is not valid UTF-8; catching it here keeps a
        // bad name or id from breaking the caller.
        text = payload.dump();
    } catch (const json::exception&) {
        text.clear(); // invalid UTF-8 in a value: the service gets an empty payload
    }
    // Base64 output can hold "+", "/" and "=", which mean something else in a form body, so form
    // encoding has to come second. An empty object becomes "{}", then "e30=", then "e30%3D".
    return engine::crypto::formEncode(engine::crypto::base64Encode(text));
}

std::string localDateText(double unixSeconds) {
    // Floored because a plain cast rounds towards zero, which would move a fractional time before
    // 1970 to the following second.
    const auto t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm local{};
    // localtime_r fills the caller's own struct instead of a shared static one; a time it cannot
    // convert gives empty text.
    if (!localtime_r(&t, &local)) return {};
    char buf[128];
    // strftime answers 0 when the text does not fit and leaves the buffer's contents undefined, so
    // the string is built from the length and not from a terminator.
    const std::size_t n = std::strftime(buf, sizeof buf, "%c", &local);
    return std::string(buf, n);
}

bool isKeptDistinctId(std::string_view text) {
    constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 32 bytes make 43 digits and one "=".
    if (text.size() == 44 && text.back() == '=' &&
        text.substr(0, 43).find_first_not_of(kBase64) == std::string_view::npos)
        return true;
    // From here on the text can only be an e-mail address. The size is in bytes, not in
    // characters.
    if (text.size() > 254) return false;
    // The first "@" must have something on both sides: "a@b" passes, "@b" and "a@" do not.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size()) return false;
    // Read as unsigned so that the bytes of non-ASCII UTF-8 letters, 0x80 and up, do not turn
    // negative and get refused as control bytes.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return false;
    // Text that cannot be written as JSON would empty every event's payload.
    return engine::encodeJson(json(std::string(text))).has_value();
}

std::string numberText(double value) {
    // NaN fails both comparisons and so falls through to "nan".
    if (!std::isfinite(value)) return value > 0 ? "inf" : value < 0 ? "-inf" : "nan";
    char buf[64];
    // %g drops trailing zeros, so 10.0 prints "10", and 14 digits hide binary rounding: 0.1 + 0.2
    // prints "0.3". From 1e14 on the text switches to exponent form, "1e+14".
    std::snprintf(buf, sizeof buf, "%.14g", value);
    return buf;
}

} // namespace analytics

// ---- Client ----

MixpanelClient::MixpanelClient(Deps deps) : d_(std::move(deps)) {
    // Filled in once here so that loadDistinctId can call it without a check; calling an empty
    // std::function throws.
    if (!d_.randomFraction) d_.randomFraction = [] { return engine::crypto::randomUnit(); };
}

std::int64_t MixpanelClient::unixNow() const { return static_cast<std::int64_t>(std::floor(d_.clock.wireSeconds())); }

std::optional<std::string> MixpanelClient::initialize(const std::string& token, std::optional<std::string> gameName,
                                                      std::optional<std::string> gameVersion) {
    // Tested before initialized_, so an empty token is refused even when the client already runs.
    if (token.empty()) return std::string("Token must be a string and not empty.");
    // A repeated call answers success but changes nothing: the first token, distinct id and super
    // properties stay.
    if (initialized_) return std::nullopt;
    token_ = token;
    deviceToken_ = d_.system.deviceId();
    loadDistinctId();
    buildSuperProperties(gameName, gameVersion);
    // Desktops report no reachability changes, so there is no Wi-Fi watch and no `$wifi`.
    initialized_ = true;
    engine::logLine("[Mixpanel] Initialized successfully");
    return std::nullopt;
}

void MixpanelClient::loadDistinctId() {
    // Anything else kept there (junk, a file of another program) is replaced by a new id.
    if (auto kept = d_.files.openFile(file::mixpanel); kept && analytics::isKeptDistinctId(*kept)) {
        distinctId_ = *kept;
        return;
    }
    // Time, architecture and a random fraction are joined, as in "1700000000:arm64:0.5". Two
    // installs started in the same second on the same hardware are told apart by the fraction
    // alone.
    const std::string seed =
        std::to_string(unixNow()) + ":" + d_.system.architecture() + ":" + analytics::numberText(d_.randomFraction());
    // The 32 digest bytes give the 44-character form isKeptDistinctId accepts, so the next start
    // finds this id again. Changing the digest or the encoding means changing that check too.
    distinctId_ = engine::crypto::base64Encode(engine::crypto::sha256(seed));
    // Written excluded from backup; a folder that cannot keep it leaves the id for this run.
    if (!d_.files.saveFile(file::mixpanel, distinctId_)) engine::logLine("[Mixpanel] cannot keep the distinct id");
}

void MixpanelClient::buildSuperProperties(const std::optional<std::string>& gameName,
                                          const std::optional<std::string>& gameVersion) {
    // The platform name picks the set of properties. They are fixed at initialisation, so a later
    // change, such as another screen size, is not picked up.
    const std::string& platform = d_.system.platformName();
    const bool android = isAndroid(platform);
    const bool ios = isIos(platform);
    json sp = json::object();
    sp["mp_lib"] = d_.settings.libraryTag;
    sp["lib_version"] = "1.0";
    // iOS sends its own platform name, while everything that is neither Android nor iOS reports
    // "emulator".
    sp["$os"] = android ? std::string("android") : ios ? platform : std::string("emulator");
    // From here on a value the system does not know is left out instead of being sent empty or as
    // 0.
    if (const auto& model = d_.system.deviceModel(); model && !model->empty()) sp["$model"] = *model;
    if (!d_.system.platformVersion().empty()) sp["$os_version"] = d_.system.platformVersion();
    if (d_.system.screenPixelHeight() > 0) sp["$screen_height"] = d_.system.screenPixelHeight();
    if (d_.system.screenPixelWidth() > 0) sp["$screen_width"] = d_.system.screenPixelWidth();
    if (gameName) sp["gameName"] = *gameName;
    // The game version reaches the service only on iOS; the other branch takes `$app_version` from
    // the system's version code and ignores gameVersion.
    if (ios) {
        if (gameVersion) sp["$app_version"] = *gameVersion;
        sp["$manufacturer"] = "Apple";
        if (const std::string ifa = d_.system.advertisingId(); !ifa.empty()) sp["$ios_ifa"] = ifa;
        if (!d_.system.architecture().empty()) sp["$ios_device_model"] = d_.system.architecture();
    } else {
        sp["$app_version"] = d_.system.androidVersionCode();
        if (const auto& dpi = d_.system.screenDpi()) sp["$screen_dpi"] = *dpi;
    }
    superProperties_ = std::move(sp);
}

// Shared by events and profiles. The path is appended to the base address with nothing between
// them, and the body must already be form-encoded, as the content type announces.
engine::HttpRequest MixpanelClient::post(std::string_view path, std::string body) const {
    engine::HttpRequest req;
    req.method = "POST";
    req.url = d_.settings.apiBase + std::string(path);
    req.headers = {{"Accept-Encoding", "gzip"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = std::move(body);
    req.limits = d_.limits;
    return req;
}

void MixpanelClient::logEvent(std::string_view eventName, const json& properties) {
    // An event logged too early is dropped, not queued for after initialisation.
    if (!initialized_) {
        engine::logLine(kNotInitialized);
        return;
    }
    // Filled in three layers, each overwriting the one before: the fixed fields, then the super
    // properties, then the event's own. A caller's property named "time" therefore replaces the
    // clock's value.
    json props = json::object();
    props["token"] = token_;
    props["time"] = unixNow();
    props["distinct_id"] = distinctId_;
    for (const auto& [k, v] : superProperties_.items())
        props[k] = v;
    // Anything but an object is ignored, and the event still goes out with the other two layers.
    if (properties.is_object()) {
        for (const auto& [k, v] : properties.items())
            props[k] = v;
    }
    const json payload = {{"event", std::string(eventName)}, {"properties", std::move(props)}};
    // The name after the fixed fields is escaped only where it would change the form
    // (a campaign id from the backend must not be able to add fields).
    std::string body =
        "ip=1&data=" + analytics::encodeData(payload) + "&callback=" + engine::crypto::escapeQueryValue(eventName);
    // The reply only leads to a log line; a failed event is not sent again. The callback captures
    // nothing, so it does not depend on this object.
    d_.http.request(post("/track/", std::move(body)), scope_, [](const engine::HttpResponse& r) {
        if (r.isError)
            engine::logLine("[Mixpanel] Event was not sent.");
        else if (r.response.size() <= 4)
            engine::logLine("[Mixpanel] No valid response received.");
    });
}

void MixpanelClient::setProfileEmail(const std::optional<std::string>& email) {
    if (!initialized_) {
        engine::logLine(kNotInitialized);
        return;
    }
    // Without an e-mail the current distinct id stays and no profile is sent.
    if (!email) return;
    // Both members are set before updateProfile runs: profileEmail_ makes it add the `$set` part,
    // and distinctId_ names the profile in each update. The saved address is what loadDistinctId
    // reads at the next start, provided isKeptDistinctId accepts it.
    profileEmail_ = *email;
    distinctId_ = *email;
    if (!d_.files.saveFile(file::mixpanel, distinctId_)) engine::logLine("[Mixpanel] cannot keep the distinct id");
    updateProfile();
}

void MixpanelClient::updateProfile() {
    // Without a distinct id there is no profile to update, and nothing to say about it.
    if (!initialized_ || distinctId_.empty()) return;
    // The updates are taken now; only the address comes later.
    json updates = json::array();
    // Each update names its profile with these two members, so both start as a copy of this
    // object.
    const json base = {{"$token", token_}, {"$distinct_id", distinctId_}};
    // Until an e-mail was given in this run, the device update goes alone, even if the distinct id
    // loaded from the file is an address.
    if (profileEmail_) {
        json set = base;
        set["$set"] = {{"$email", *profileEmail_},
                       {"$first_name", d_.state.userData.name},
                       {"$last_name", d_.state.userData.lastName},
                       {"$gender", d_.state.userData.gender}};
        updates.push_back(std::move(set));
    }
    json devices = base;
    // `$union` merges the token into the profile's list without repeating it, so sending it with
    // each update is harmless. `$ios_devices` is used on all platforms.
    devices["$union"] = {{"$ios_devices", json::array({deviceToken_})}};
    updates.push_back(std::move(devices));

    // The lookup never blocks a frame: it is advanced once per frame and gives up at its
    // limit, and then the profile goes without an address.
    d_.probe.connect(
        d_.settings.lookupHost, d_.settings.lookupPort, d_.settings.lookupTimeoutMs, scope_,
        [this, updates = std::move(updates)](const std::optional<std::string>& ip) { sendProfile(updates, ip); });
}

// Runs from the probe's callback, possibly many frames after updateProfile, so it relies on the
// updates captured there and not on the current user record.
void MixpanelClient::sendProfile(const json& updates, const std::optional<std::string>& ip) {
    json payload = updates;
    if (ip) {
        for (auto& u : payload) {
            // The address goes beside the identity in each update and also inside `$set` where
            // there is one. The contains() test matters: indexing a missing `$set` would create it
            // in the device update.
            u["$ip"] = *ip;
            if (u.contains("$set")) u["$set"]["$ip"] = *ip;
        }
    }
    d_.http.request(post("/engage/", "ip=1&data=" + analytics::encodeData(payload)), scope_,
                    [](const engine::HttpResponse& r) {
                        // "1" is the service's answer for success. A transport error is not logged
                        // here.
                        if (!r.isError && r.response != "1")
                            engine::logLine("[Mixpanel] profile update was sent but was unsuccessful.");
                    });
}

// ---- Facade ----

Mixpanel::Mixpanel(Deps deps) : d_(std::move(deps)) {}

// In practice mode the client stays uninitialised; a later call with the mode off can still start
// it.
void Mixpanel::init() {
    if (d_.state.isDebug) return;
    const KeyTable& k = d_.settings.KEY;
    if (auto refused = d_.client.initialize(k.MIXPANEL_TOKEN, k.APP_NAME, k.APP_VERSION))
        engine::logLine("[Mixpanel] " + *refused);
}

void Mixpanel::trackEvent(std::string_view name) {
    json properties = json::object();
    trackEvent(name, properties);
}

void Mixpanel::trackEvent(std::string_view name, json& properties) {
    // Indexing an array or a text by key throws, so anything but an object is first replaced by an
    // empty one.
    if (!properties.is_object()) properties = json::object();
    properties["date"] = analytics::localDateText(d_.clock.wireSeconds());
    if (d_.state.isDebug) return;
    d_.client.logEvent(name, properties);
}

void Mixpanel::updateProfile() {
    if (d_.state.isDebug) return;
    // A missing or non-text e-mail arrives as nullopt, which the client ignores.
    d_.client.setProfileEmail(userdataText(d_.files, "email"));
}

void Mixpanel::gameEvents(const std::string& key) {
    // A first call for a key stores 1 and the next makes it 2. A float keeps its fraction, so 2.5
    // becomes 3.5, while a text such as "7" starts again at 1.
    auto it = counters_.find(key);
    if (it == counters_.end() || !it->is_number())
        counters_[key] = 1; // absent, or a text set by gameEventsValue: counting starts again
    else if (it->is_number_float())
        *it = it->get<double>() + 1;
    else
        *it = it->get<std::int64_t>() + 1;
}

void Mixpanel::gameEventsValue(const std::string& key, json value) { counters_[key] = std::move(value); }

// The score is always kept as text: a text as it is, a number through numberText (120.0 gives
// "120"), anything else as its JSON.
void Mixpanel::addToScore(const json& score) {
    if (d_.state.isDebug) return;
    if (score.is_string())
        score_ = score.get<std::string>();
    else if (score.is_number())
        score_ = analytics::numberText(score.get<double>());
    else
        score_ = score.dump();
}

void Mixpanel::sendGameEvents() {
    const SharedState& s = d_.state;
    if (!s.isDebug && s.actualGame) {
        const std::string& game = *s.actualGame;
        // Other games send nothing, yet their counters are still emptied at the end.
        const bool known = game == "munchora" || game == "orbizoom" || game == "blipdash";
        if (known) {
            // blipdash sends no score of its own. For the other two a kept score replaces any
            // "score" counter set earlier; with none kept, that counter stays as it was.
            if (game != "blipdash" && score_) counters_["score"] = *score_;
            if (game == "munchora") {
                counters_["Total_time_var"] = analytics::numberText(s.timePlay);
                counters_["Total_time_hour"] = analytics::numberText(s.timeGamePlay);
                counters_["Total_time_Play"] = analytics::numberText(s.timeGamePlay2);
                counters_["Time lost"] = analytics::numberText(s.timeLost);
            }
            if (auto gender = userdataText(d_.files, "gender")) counters_["Gender"] = *gender;
            const std::string& device = d_.system.deviceId();
            counters_["Device ID"] = device;
            counters_["Device ID 64"] = engine::crypto::base64Encode(device);
            // Game events carry no `date`: they go to the client directly.
            d_.client.logEvent("Playing_" + game, counters_);
            // A sponsored game is reported twice with the same counters, once under the game and
            // once under the campaign id.
            if (s.isBrand.value_or(false)) d_.client.logEvent("Playing_" + s.campaignID, counters_);
        }
    }
    // Placed outside all the conditions so that counts from practice mode or an unlisted game do
    // not leak into the next report.
    counters_ = json::object();
}

} // namespace plinkora
