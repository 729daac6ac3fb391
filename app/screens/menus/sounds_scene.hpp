// The sound settings screen (`script/scene/sounds`): the music switch above the vibration
// switch, each a pair of pictures (on, off) of which the one of the switch's value shows;
// a touch that ends on it flips the switch. The values last until the app ends.
#pragma once

#include "app/ui/app_scene.hpp"

#include "engine/image.hpp"

#include <array>

namespace plinkora {

class SoundsScene : public AppScene {
  public:
    explicit SoundsScene(App& app) : AppScene(app) {}

  protected:
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    struct Switch {
        bool* flag = nullptr;
        const char *onEvent = "", *offEvent = "";
        engine::ImagePtr on, off;
        std::array<engine::ListenerId, 2> listeners;
    };
    void addSwitch(Switch& sw, const char* name, float x, float y);
    void flip(Switch& sw);

    Switch music_, vibration_;
};

} // namespace plinkora
