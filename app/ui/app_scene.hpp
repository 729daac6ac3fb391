// The base of every scene and overlay of the app: it holds the App, gives the native UI,
// the Facebook link and a flag waiter owned by the scene, and records the scene in
// `actualScene` at the moment its kind of scene asks for.
#pragma once

#include "app/ui/flag_waiter.hpp"

#include "engine/scenes.hpp"

namespace engine {
class SystemUi;
}

namespace plinkora {

class App;
class FacebookLink;

// When a scene writes its own id into `actualScene` (the forced log-out removes that one).
enum class RecordsScene {
    whenShown,   // at each show, phase "will": every screen
    whenEntered, // as soon as it is created, and at each show (the restart trampoline)
    never,       // overlays, and the e-mail capture screen
};

class AppScene : public engine::Scene {
  public:
    explicit AppScene(App& app, RecordsScene records = RecordsScene::whenShown);

  protected:
    // Alerts, the activity indicator, the keyboard focus, the browser and mail links.
    engine::SystemUi& nativeUi() const;
    FacebookLink& facebook() const;

    App& app_;
    // Ends with the scene, whatever the way out.
    FlagWaiter waiter_;

  private:
    void beforeHandler(engine::SceneHandler which, const engine::SceneEvent& ev) final;
    RecordsScene records_;
};

} // namespace plinkora
