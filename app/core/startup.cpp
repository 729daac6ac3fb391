// The start-up sequence, the push registration request and the memory timer.
#include "app/core/startup.hpp"
#include "app/core/platform_names.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"

#include "engine/log.hpp"

#include <nlohmann/json.hpp>

#include <malloc.h>

namespace plinkora {

std::string openEventName(std::string_view platformName) {
    if (isAndroid(platformName)) return "Open Application Android";
    if (isIos(platformName)) return "Open Application iOS";
    return "Open Application Simulator";
}

int pushDeviceType(std::string_view platformName) { return isAndroid(platformName) ? 3 : 1; }

engine::HttpRequest pushRegistrationRequest(const PushSettings& push, std::string_view token, std::string_view deviceId,
                                            std::string_view platformName, const engine::HttpLimits& limits) {
    // The service reads the members in this order; keep it.
    nlohmann::ordered_json request;
    request["application"] = push.applicationCode;
    request["push_token"] = std::string(token);
    request["language"] = "en";
    request["hwid"] = std::string(deviceId);
    request["timezone"] = -3600;
    request["device_type"] = pushDeviceType(platformName);
    nlohmann::ordered_json body;
    body["request"] = std::move(request);

    engine::HttpRequest req;
    req.method = "POST";
    req.url = push.baseUrl + "/json/1.3/registerDevice";
    req.headers = {{"Content-Type", "application/json"}, {"Accept-Language", "en-US"}};
    req.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    req.limits = limits;
    return req;
}

void handleNotification(App& app, const engine::PushEvent& event) {
    if (event.type != "remoteRegistration") return;
    const Settings& s = app.settings();
    engine::HttpLimits limits;
    limits.connectTimeoutMs = s.http.connectTimeoutMs;
    limits.totalTimeoutMs = s.http.totalTimeoutMs;
    // Only the outcome is logged; a failure changes nothing and is not retried.
    app.http().request(
        pushRegistrationRequest(s.push, event.token, app.system().deviceId(), app.platformName(), limits), app.scope(),
        [](const engine::HttpResponse& r) {
            if (r.isError)
                engine::logLine("[push] device registration not sent: " + r.errorText);
            else
                engine::logLine("[push] device registration answered " + std::to_string(r.status));
        });
}

bool reclaimMemory(engine::Engine& engine, engine::Audio& audio) {
    const std::size_t dropped = engine.dropUnusedTextures() + audio.dropUnused();
    // Trimming walks the whole heap: only worth it when something was freed.
    if (dropped == 0) return false;
    ::malloc_trim(0);
    return true;
}

void runStartup(App& app, const char* firstScene) {
    // 1-2. The file store and the settings are ready with the App; lay the app defaults
    // (style and game tables included). `isDebug` is false from here on.
    applyAppDataDefaults(app.state(), app.settings(), app.platformName(), app.engine().viewWidth());

    // 3-4. Analytics, then the open event by platform name.
    app.mixpanel().init();
    app.mixpanel().trackEvent(openEventName(app.platformName()));

    // 5-6.
    app.system().hideStatusBar();
    engine::PushRegistration registration;
    registration.senderNumber = app.settings().push.senderNumber;
    registration.notificationTypes = app.settings().push.iosTypes;
    app.push().registerForNotifications(registration);

    // 7-8. A launch from a notification is a normal start: the handler gets it and ignores
    // it. A launch address is not acted on here.
    if (const auto& launch = app.push().launchNotification()) handleNotification(app, *launch);
    app.push().setListener(app.scope(), [&app](const engine::PushEvent& ev) { handleNotification(app, ev); });

    // 9. For the whole run.
    app.engine().timers().schedule(
        kMemoryTimerMs, [&app] { reclaimMemory(app.engine(), app.audio()); }, app.scope(), 0);

    // 10.
    app.scenes().changeScene(firstScene);
}

} // namespace plinkora
