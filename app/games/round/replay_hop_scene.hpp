// The replay hop `script/scene/wildcard_game`: a round cannot go to itself, so play again
// passes through here. When shown it publishes its `isConnected` as `isConnect`, enters the
// round named by `game` with {isConnected, someKey} (no `mode`) over a 500 ms fade and is
// removed, so each play again loads it afresh.
#pragma once

#include "app/ui/app_scene.hpp"

namespace plinkora {

class ReplayHopScene : public AppScene {
  public:
    // A hop between two rounds, not a screen: it leaves `actualScene` as it is.
    explicit ReplayHopScene(App& app) : AppScene(app, RecordsScene::never) {}

  protected:
    void show(const engine::SceneEvent& ev) override;
};

} // namespace plinkora
