// The practice round's end overlay `script/overlay/game_over_tap`: "¡PERDISTE!" and one
// button, "TERMINAR", which removes the practice round beneath it and returns to the
// startup loader. It sends nothing and calls no hook of its host.
#pragma once

#include "app/ui/app_scene.hpp"

namespace plinkora::blipdash {

inline constexpr const char* kPracticeEndTitle = "¡PERDISTE!";
inline constexpr const char* kPracticeEndButton = "TERMINAR";
inline constexpr const char* kPracticeEndButtonId = "exit";

class PracticeEndOverlay : public AppScene {
  public:
    explicit PracticeEndOverlay(App& app) : AppScene(app, RecordsScene::never) {}

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    void leave();
    bool left_ = false; // the button has been released during this showing
};

} // namespace plinkora::blipdash
