// Leaving a screen and the options of a change, as every screen writes them.
#pragma once

#include "engine/scenes.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace plinkora {

// Unloads `self` and then changes to `next`: a screen's waiters, listeners and fields go
// with it before the next screen is built.
void leaveScene(engine::Scene& self, const std::string& next, engine::SceneOptions options = {});

// Options of a change: effect, time and the `scene` parameter some callers pass.
engine::SceneOptions changeWith(std::string effect, std::int64_t time, std::optional<int> sceneParam = {});

} // namespace plinkora
