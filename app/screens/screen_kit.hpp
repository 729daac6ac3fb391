// Small pieces the entry screens share: leaving a screen (remove it, then go on), the
// Android back-key rule, and reading a profile member as text.
#pragma once

#include "engine/engine.hpp"
#include "engine/scenes.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

// Removes `self` and then goes to `next`: every way out of an entry screen goes this way,
// so that its waiters, listeners and fields go with it before the next screen is built.
void leaveScene(engine::Scene& self, const std::string& next, engine::SceneOptions options = {});

// Options of a change: effect, time and the `scene` parameter some callers pass.
engine::SceneOptions changeWith(std::string effect, std::int64_t time, std::optional<int> sceneParam = {});

// The back key named "back" in its "up" phase.
bool isBackRelease(const engine::PlatformEvent& ev);

// A JSON value as text: texts as they are, whole numbers in decimal; absent otherwise.
std::optional<std::string> jsonText(const std::optional<nlohmann::json>& value);

} // namespace plinkora
