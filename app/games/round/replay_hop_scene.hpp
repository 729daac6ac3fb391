// The replay hop `script/scene/wildcard_game`: a round cannot go to itself, so play again
// passes through here. When shown it publishes its `isConnected` as `isConnect`, enters the
// round named by `game` with {isConnected, someKey} (no `mode`) over a 500 ms fade and is
// removed, so each play again loads it afresh.
#pragma once

#include "engine/scenes.hpp"

namespace plinkora {

class App;

class ReplayHopScene : public engine::Scene {
  public:
    explicit ReplayHopScene(App& app) : app_(app) {}

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    App& app_;
};

} // namespace plinkora
