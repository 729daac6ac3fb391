// Stand-ins for the screens the campaign screens lead to while they are not
// built: each names its id on screen and in the log, carries the bar its screen will carry
// (so the menu panel and the home button work from it), and leaves the way its screen will.
#pragma once

#include "app/ui/app_scene.hpp"

namespace plinkora {

// A side screen or the leaderboard: the top bar with its home button.
class BarStandInScene : public AppScene {
  public:
    enum class Bar { topWithHome, final };
    BarStandInScene(App& app, Bar bar) : AppScene(app), bar_(bar) {}

  protected:
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    Bar bar_;
};

} // namespace plinkora
