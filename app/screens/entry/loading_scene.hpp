// The startup loader (`script/scene/loading`): probes the connection, makes sure an account
// and a completed profile are stored, logs in, fetches the campaign document with the list
// pictures, plays the plop and opens the campaign list.
#pragma once

#include "app/core/campaign_store.hpp"
#include "app/ui/app_scene.hpp"
#include "app/ui/step_loader.hpp"

#include <memory>
#include <vector>

namespace plinkora {

class App;
struct CampaignStore;

class LoadingScene : public AppScene {
  public:
    explicit LoadingScene(App& app) : AppScene(app) {}
    // The pictures the screen shows, to be decoded before it is built.
    static std::vector<engine::PictureRef> pictures(App& app);

    // One step of the entry sequence (1 to 5): the step's visual change, then its action.
    void loadingProcess(int step);

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void destroy(const engine::SceneEvent&) override;

  private:
    void onProbe(bool online);
    void accountCheck();
    void profileCheck();
    void serverLogin();
    void campaignFetch();
    void finish();
    void animationSprite();
    const std::string& captionText(int n) const;

    std::unique_ptr<StepLoader> steps_;
};

} // namespace plinkora
