// The campaign loader (`script/scene/loading_camp`): between a chosen campaign or built-in
// game and its home. It fetches a sponsored campaign's own pictures, the player's data for
// the campaign (GET_USER) and the first page of its leaderboard (GET_LEADERBOARD), ends
// practice mode, and opens the campaign home, or the final leaderboard of a sponsored
// campaign that is no longer active. Its step pictures turn while it works.
#pragma once

#include "app/ui/app_scene.hpp"
#include "app/ui/step_loader.hpp"

#include <memory>
#include <string>
#include <vector>

namespace plinkora {

class LoadingCampScene : public AppScene {
  public:
    explicit LoadingCampScene(App& app) : AppScene(app) {}
    // The pictures the loader shows for the current campaign, to be decoded before it is built.
    static std::vector<engine::PictureRef> pictures(App& app);

    // Runs the phase held in `isFinished` (2, 3, 4 or 6): its visual change, then its action.
    void controlTotal();
    // The visual change of step 2 to 5: step picture 2 to 4 with its caption, or the plop.
    void change(int step);

    const StepLoader* steps() const { return steps_.get(); }
    // Degrees each step picture turns in one frame (clockwise).
    static constexpr float kTurnPerFrame = 7;

  protected:
    void show(const engine::SceneEvent& ev) override;
    void destroy(const engine::SceneEvent&) override;

  private:
    void buildView();
    void onProbe(bool online);
    void campaignPictures();
    void userData();
    void leaderboard();
    void finish();
    void route();
    std::string caption(int n) const;

    std::unique_ptr<StepLoader> steps_;
};

} // namespace plinkora
