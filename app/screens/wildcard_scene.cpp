// The restart trampoline.
#include "app/screens/wildcard_scene.hpp"

#include "app/core/app.hpp"
#include "app/screens/scene_ids.hpp"
#include "app/screens/screen_kit.hpp"

namespace plinkora {

// Recorded before the show, as soon as it is entered: a forced log-out arriving now must
// remove this scene, not the one it replaced.
void WildcardScene::create(const engine::SceneEvent&) { app_.state().actualScene = id(); }

void WildcardScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    app_.state().actualScene = id();
    leaveScene(*this, scene_id::loading);
}

} // namespace plinkora
