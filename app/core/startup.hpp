// The start-up: runs once per process, in a fixed order, and leaves behind only the
// notification handler and the memory timer before handing over to the startup loader.
#pragma once

#include "app/core/scene_ids.hpp"
#include "app/core/settings.hpp"

#include "engine/http.hpp"
#include "engine/platform/push.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Audio;
class Engine;
} // namespace engine

namespace plinkora {

class App;

inline constexpr std::int64_t kMemoryTimerMs = 1000;

// "Open Application Android", "Open Application iOS" (for "iOS" and "iPhone OS") or
// "Open Application Simulator" for any other platform name.
std::string openEventName(std::string_view platformName);
// 3 on "Android", else 1.
int pushDeviceType(std::string_view platformName);
// The push service's device registration for `token`.
engine::HttpRequest pushRegistrationRequest(const PushSettings& push, std::string_view token, std::string_view deviceId,
                                            std::string_view platformName, const engine::HttpLimits& limits);

// Configuration, defaults, analytics and the open event, status bar, push registration,
// the notification handler, the memory timer, then the startup loader (or, for a tool's
// launch, the scene `firstScene`).
void runStartup(App& app, const char* firstScene = scene_id::loading);
// The notification handler: a "remoteRegistration" sends the device registration; every
// other event (a notification that arrived or opened the app) does nothing.
void handleNotification(App& app, const engine::PushEvent& event);
// What the memory timer does: drops cached pictures and sounds that nothing uses and, when
// it dropped any, hands freed heap back to the system. True when it did.
bool reclaimMemory(engine::Engine& engine, engine::Audio& audio);

} // namespace plinkora
