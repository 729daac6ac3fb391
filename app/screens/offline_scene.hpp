// The no-connection screen (`script/scene/offline`): says the app needs the internet and
// offers a retry that probes again; a successful retry ends practice mode and re-enters the
// startup loader.
#pragma once

#include "engine/scenes.hpp"
#include "engine/shapes.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/spinner.hpp"

namespace plinkora {

class App;

class OfflineScene : public engine::Scene {
  public:
    explicit OfflineScene(App& app) : app_(app) {}

    bool busy() const { return busy_; }

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    void retry();
    void onProbe(bool online);

    App& app_;
    bool busy_ = false;
    engine::ButtonPtr button_;
    std::shared_ptr<engine::RectShape> veil_;
    engine::SpinnerPtr spinner_;
};

} // namespace plinkora
