// The instructions screen (`script/scene/instructions`): the current game's five instruction
// pages in the pager, the campaign's downloaded pages in the brand look, under the top bar
// with its home button. Every visit starts on page 1.
#pragma once

#include "app/screens/menus/slide_view.hpp"
#include "app/ui/app_scene.hpp"

#include <memory>

namespace plinkora {

class InstructionsScene : public AppScene {
  public:
    static constexpr int kPages = 5;
    explicit InstructionsScene(App& app) : AppScene(app) {}
    SlideView* pager() const { return pager_.get(); }

  protected:
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    std::unique_ptr<SlideView> pager_;
};

} // namespace plinkora
