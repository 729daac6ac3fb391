// A stand-in for a screen that is not built yet: it names its id on screen and in the log,
// and may offer one button that leaves it for another scene.
#pragma once

#include "engine/scenes.hpp"

#include <optional>
#include <string>

namespace plinkora {

class App;

class StandInScene : public engine::Scene {
  public:
    struct Exit {
        std::string label;
        std::string scene;
        engine::SceneOptions options;
    };
    StandInScene(App& app, std::optional<Exit> exit) : app_(app), exit_(std::move(exit)) {}

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    App& app_;
    std::optional<Exit> exit_;
};

} // namespace plinkora
