// The no-connection screen (`script/scene/offline`): says the app needs the internet and
// offers a retry that probes again; a successful retry ends practice mode and re-enters the
// startup loader.
#pragma once

#include "app/ui/app_scene.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/widgets/button.hpp"

#include <memory>

namespace plinkora {

class OfflineScene : public AppScene {
  public:
    explicit OfflineScene(App& app) : AppScene(app) {}

    bool busy() const { return busy_; }

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    void retry();
    void onProbe(bool online);

    bool busy_ = false;
    engine::ButtonPtr button_;
    std::unique_ptr<BusyVeil> veil_;
};

} // namespace plinkora
