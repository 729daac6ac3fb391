// The restart trampoline.
#include "app/screens/entry/wildcard_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

namespace plinkora {

// Acts on the will phase alone, so the hand-over to the loading scene is started once per showing.
void WildcardScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    leaveScene(*this, scene_id::loading);
}

} // namespace plinkora
