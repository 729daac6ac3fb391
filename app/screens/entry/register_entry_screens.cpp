// Wires the entry and account screens into the scene registry.
#include "app/screens/entry/register_entry_screens.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/screens/entry/data_login_scene.hpp"
#include "app/screens/entry/email_capture_scene.hpp"
#include "app/screens/entry/loading_camp_scene.hpp"
#include "app/screens/entry/loading_scene.hpp"
#include "app/screens/entry/login_scene.hpp"
#include "app/screens/entry/offline_scene.hpp"
#include "app/screens/entry/register_scene.hpp"
#include "app/screens/entry/sign_up_scene.hpp"
#include "app/screens/entry/wildcard_scene.hpp"

namespace plinkora {

namespace {
// Nothing is built at registration: the stored lambda makes a new scene each time it is called. It
// holds a pointer to the App, so the App must outlive its registry entries.
template <class S> void add(App& app, const char* id) {
    App* a = &app;
    app.scenes().registerScene(id, [a] { return std::make_unique<S>(*a); });
    // Decided at compile time. A scene type with a pictures(App&) function, such as LoginScene,
    // also gets its picture list registered; for a type without one this line vanishes, so leaving
    // the function out is not an error.
    if constexpr (requires { S::pictures(*a); }) app.scenes().setScenePictures(id, [a] { return S::pictures(*a); });
}
} // namespace

void registerEntryScreens(App& app) {
    add<LoadingScene>(app, scene_id::loading);
    add<OfflineScene>(app, scene_id::offline);
    add<WildcardScene>(app, scene_id::wildcard);
    add<LoginScene>(app, scene_id::login);
    add<RegisterScene>(app, scene_id::registration);
    add<SignUpScene>(app, scene_id::signUp);
    add<DataLoginScene>(app, scene_id::dataLogin);
    add<EmailCaptureScene>(app, scene_id::email);
    add<LoadingCampScene>(app, scene_id::loadingCamp);
}

} // namespace plinkora
