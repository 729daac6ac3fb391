// The side screens' registration.
#include "app/screens/menus/register_menu_screens.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/screens/menus/about_scene.hpp"
#include "app/screens/menus/instructions_scene.hpp"
#include "app/screens/menus/prizes_scene.hpp"
#include "app/screens/menus/sounds_scene.hpp"

namespace plinkora {

// Gives the scene manager a factory for each of the four side screens. A screen is built when its
// factory is called, not here. The factories keep a pointer to the app, so the app must outlive
// their use.
void registerMenuScreens(App& app) {
    engine::SceneManager& sm = app.scenes();
    App* a = &app;
    sm.registerScene(scene_id::instructions, [a] { return std::make_unique<InstructionsScene>(*a); });
    sm.registerScene(scene_id::prizes, [a] { return std::make_unique<PrizesScene>(*a); });
    sm.registerScene(scene_id::about, [a] { return std::make_unique<AboutScene>(*a); });
    sm.registerScene(scene_id::sounds, [a] { return std::make_unique<SoundsScene>(*a); });
}

} // namespace plinkora
