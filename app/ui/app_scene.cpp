// The app's scene base.
#include "app/ui/app_scene.hpp"

#include "app/core/app.hpp"

namespace plinkora {

// Gives scenes the App's shared services and writes a scene's id into the shared state ahead of
// its own handlers.
AppScene::AppScene(App& app, RecordsScene records) : app_(app), waiter_(app.engine(), scope()), records_(records) {}

engine::SystemUi& AppScene::nativeUi() const { return app_.systemUi(); }

FacebookLink& AppScene::facebook() const { return app_.facebookLink(); }

void AppScene::beforeHandler(engine::SceneHandler which, const engine::SceneEvent& ev) {
    const bool shown = which == engine::SceneHandler::show && ev.phase == engine::ScenePhase::will;
    const bool entered = which == engine::SceneHandler::create;
    // With whenShown, create still sees the last recorded id; whenEntered writes at create and
    // again at each show.
    if ((records_ != RecordsScene::never && shown) || (records_ == RecordsScene::whenEntered && entered))
        app_.state().actualScene = id();
}

} // namespace plinkora
