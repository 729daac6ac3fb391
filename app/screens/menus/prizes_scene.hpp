// The prize list (`script/scene/prizes`): in the brand look, the current campaign's prizes
// one under the other (name, description, picture) in a scrolling list; otherwise a notice
// that no campaign is available. Under the top bar with its home button.
#pragma once

#include "app/ui/app_scene.hpp"

namespace plinkora {

class PrizesScene : public AppScene {
  public:
    explicit PrizesScene(App& app) : AppScene(app) {}

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;
    void destroy(const engine::SceneEvent&) override;

  private:
    void buildList();
    void buildNotice();
};

} // namespace plinkora
