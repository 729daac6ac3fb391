// A stand-in for a screen that is not built yet: it names its id on screen and in the log,
// and may offer one button that leaves it for another scene.
#pragma once

#include "app/ui/app_scene.hpp"

#include <optional>
#include <string>

namespace plinkora {

class StandInScene : public AppScene {
  public:
    struct Exit {
        std::string label;
        std::string scene;
        engine::SceneOptions options;
    };
    StandInScene(App& app, std::optional<Exit> exit) : AppScene(app), exit_(std::move(exit)) {}

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    std::optional<Exit> exit_;
};

} // namespace plinkora
