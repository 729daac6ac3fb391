// Wires the campaign screens into the scene registry.
#include "app/screens/campaign/register_campaign_screens.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/screens/campaign/campaign_list_scene.hpp"
#include "app/screens/campaign/home_campaign_scene.hpp"
#include "app/screens/campaign/menu_overlay.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/stand_in_scene.hpp"

namespace plinkora {

void registerCampaignScreens(App& app) {
    engine::SceneManager& sm = app.scenes();
    App* a = &app;
    sm.registerScene(scene_id::home, [a] { return std::make_unique<CampaignListScene>(*a); });
    sm.setScenePictures(scene_id::home, [a] { return CampaignListScene::pictures(*a); });
    sm.registerScene(scene_id::homeCampaign, [a] { return std::make_unique<HomeCampaignScene>(*a); });
    sm.setScenePictures(scene_id::homeCampaign, [a] { return HomeCampaignScene::pictures(*a); });
    sm.registerScene(scene_id::menu, [a] { return std::make_unique<MenuOverlay>(*a); });

    auto standIn = [&sm](const char* id, engine::SceneManager::Factory f) {
        // The test makes the order matter: a round registered before this call keeps its own
        // factory.
        if (!sm.hasScene(id)) sm.registerScene(id, std::move(f));
    };
    // Until a round is registered its way out is the campaign loader, as give up goes.
    for (const char* id : {scene_id::munchoraRound, scene_id::blipdashRound, scene_id::orbizoomRound})
        standIn(id, [a] {
            return std::make_unique<StandInScene>(*a, StandInScene::Exit{"Volver", scene_id::loadingCamp, {}});
        });
}

} // namespace plinkora
