// The startup loader's stand-in.
#include "app/screens/placeholder_scenes.hpp"

#include "app/core/app.hpp"
#include "app/core/startup.hpp"

#include "engine/log.hpp"
#include "engine/scenes.hpp"

#include <memory>
#include <string>

namespace plinkora {

namespace {

// Shows a centred label with the scene's id and logs the same id when it is created. Under the
// startup loader's id, creation also fills the app state with the JSON and user defaults, the
// latter from the device id. Each showing then records the id as the actual scene in its will
// phase. The app is held by reference and must outlive the scene.
class PlaceholderScene : public engine::Scene {
  public:
    explicit PlaceholderScene(App& app) : app_(app) {}

  protected:
    void create(const engine::SceneEvent&) override {
        engine::logLine(id() + " is a placeholder (its screen is not built yet)");
        // The store and user groups are laid once per run, at the loader's first load.
        if (id() == kStartupLoader) {
            applyJsonDataDefaults(app_.state());
            applyUserDataDefaults(app_.state(), app_.system().deviceId());
        }
        engine::TextOptions t;
        t.text = "Placeholder: " + id();
        t.size = 14;
        t.wrapWidth = 280;
        t.align = engine::TextAlign::center;
        auto label = engine().newText(&view(), t, engine().contentWidth() / 2, engine().contentHeight() / 2);
        if (label) label->setName("placeholder_label");
    }
    void show(const engine::SceneEvent& ev) override {
        // Set before the scene is on screen, so the state already names it during the change.
        if (ev.phase == engine::ScenePhase::will) app_.state().actualScene = id();
    }

  private:
    App& app_;
};

} // namespace

// The factory captures the app by reference, so the app must live as long as the registration can
// be used.
void registerPlaceholderScenes(App& app) {
    app.scenes().registerScene(kStartupLoader, [&app] { return std::make_unique<PlaceholderScene>(app); });
}

} // namespace plinkora
