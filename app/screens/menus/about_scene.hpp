// The about screen (`script/scene/about`): the product's legal page and, for a sponsored
// campaign that names one, the campaign's legal link, each opened in the system browser.
#pragma once

#include "app/ui/app_scene.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora {

class AboutScene : public AppScene {
  public:
    explicit AboutScene(App& app) : AppScene(app) {}

  protected:
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    // One handler for both buttons, by the button's id.
    void onLegalRelease(engine::Button& button);
};

} // namespace plinkora
