// The restart trampoline (`script/scene/wildcard`): shows nothing and hands over to the
// startup loader at once; the forced log-out restarts the entry sequence through it.
#pragma once

#include "engine/scenes.hpp"

namespace plinkora {

class App;

class WildcardScene : public engine::Scene {
  public:
    explicit WildcardScene(App& app) : app_(app) {}

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;

  private:
    App& app_;
};

} // namespace plinkora
