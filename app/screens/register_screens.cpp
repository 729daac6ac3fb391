// Wires the entry and account screens into the scene registry.
#include "app/screens/register_screens.hpp"

#include "app/core/app.hpp"
#include "app/screens/data_login_scene.hpp"
#include "app/screens/email_capture_scene.hpp"
#include "app/screens/loading_scene.hpp"
#include "app/screens/login_scene.hpp"
#include "app/screens/offline_scene.hpp"
#include "app/screens/register_scene.hpp"
#include "app/screens/scene_ids.hpp"
#include "app/screens/screen_kit.hpp"
#include "app/screens/sign_up_scene.hpp"
#include "app/screens/stand_in_scene.hpp"
#include "app/screens/wildcard_scene.hpp"

namespace plinkora {

void registerEntryScreens(App& app, ScreenServices sv) {
    engine::SceneManager& sm = app.scenes();
    App* a = &app;
    // Capturing sv by value keeps the struct itself usable after this function returns, when its
    // parameter is gone.
    sm.registerScene(scene_id::loading, [a, sv] { return std::make_unique<LoadingScene>(*a, sv); });
    sm.registerScene(scene_id::offline, [a] { return std::make_unique<OfflineScene>(*a); });
    sm.registerScene(scene_id::wildcard, [a] { return std::make_unique<WildcardScene>(*a); });
    sm.registerScene(scene_id::login, [a, sv] { return std::make_unique<LoginScene>(*a, sv); });
    sm.registerScene(scene_id::registration, [a, sv] { return std::make_unique<RegisterScene>(*a, sv); });
    sm.registerScene(scene_id::signUp, [a, sv] { return std::make_unique<SignUpScene>(*a, sv); });
    sm.registerScene(scene_id::dataLogin, [a, sv] { return std::make_unique<DataLoginScene>(*a, sv); });
    sm.registerScene(scene_id::email, [a, sv] { return std::make_unique<EmailCaptureScene>(*a, sv); });

    // Back to the startup loader, as every way out of the campaign screens goes.
    if (!sm.hasScene(scene_id::home))
        sm.registerScene(scene_id::home, [a] {
            return std::make_unique<StandInScene>(
                *a, StandInScene::Exit{"Volver", scene_id::loading, changeWith("fade", 500)});
        });
    // As the practice round's end overlay will: back to the startup loader.
    if (!sm.hasScene(scene_id::practiceRound))
        sm.registerScene(scene_id::practiceRound, [a] {
            return std::make_unique<StandInScene>(
                *a, StandInScene::Exit{"Volver", scene_id::loading, changeWith("fade", 500)});
        });
}

} // namespace plinkora
