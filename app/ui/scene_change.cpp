// Leaving a screen.
#include "app/ui/scene_change.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace plinkora {

void leaveScene(engine::Scene& self, const std::string& next, engine::SceneOptions options) {
    engine::SceneManager& sm = self.manager();
    sm.prepareScene(next); // this screen stays up while the next one's pictures decode
    sm.unloadScene(self.id());
    sm.changeScene(next, std::move(options));
}

engine::SceneOptions changeWith(std::string effect, std::int64_t time, std::optional<int> sceneParam) {
    engine::SceneOptions o;
    o.effect = std::move(effect);
    o.time = time;
    if (sceneParam) o.params = nlohmann::json{{"scene", *sceneParam}};
    return o;
}

} // namespace plinkora
