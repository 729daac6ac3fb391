// Shared pieces of the entry screens.
#include "app/screens/screen_kit.hpp"

#include <utility>

namespace plinkora {

// Leaves a screen by unloading it and then changing to the next scene. The manager is fetched from
// the scene first, because the scene is not used again once it is unloaded.
void leaveScene(engine::Scene& self, const std::string& next, engine::SceneOptions options) {
    engine::SceneManager& sm = self.manager();
    sm.unloadScene(self.id());
    sm.changeScene(next, std::move(options));
}

engine::SceneOptions changeWith(std::string effect, std::int64_t time, std::optional<int> sceneParam) {
    engine::SceneOptions o;
    o.effect = std::move(effect);
    o.time = time;
    // Without a scene number params keep their default; 3 gives {"scene": 3}.
    if (sceneParam) o.params = nlohmann::json{{"scene", *sceneParam}};
    return o;
}

// Acting on the release makes one press of the key count once.
bool isBackRelease(const engine::PlatformEvent& ev) {
    return ev.type == engine::PlatformEvent::Type::key && ev.name == "back" && ev.phase == "up";
}

std::optional<std::string> jsonText(const std::optional<nlohmann::json>& value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // 1001 becomes "1001", while 2.5, true and null fall through to absent.
    if (value->is_number_integer() || value->is_number_unsigned()) return value->dump();
    return std::nullopt;
}

} // namespace plinkora
