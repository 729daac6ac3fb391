// The restart trampoline (`script/scene/wildcard`): shows nothing and hands over to the
// startup loader at once; the forced log-out restarts the entry sequence through it.
#pragma once

#include "app/ui/app_scene.hpp"

namespace plinkora {

class WildcardScene : public AppScene {
  public:
    // Recorded as soon as it is entered: a forced log-out arriving now must remove this
    // scene, not the one it replaced.
    explicit WildcardScene(App& app) : AppScene(app, RecordsScene::whenEntered) {}

  protected:
    void show(const engine::SceneEvent& ev) override;
};

} // namespace plinkora
