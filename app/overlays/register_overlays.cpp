// Wires the overlays into the scene registry.
#include "app/overlays/register_overlays.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/overlays/final_game_over.hpp"
#include "app/overlays/gift_doors.hpp"
#include "app/overlays/life_shop.hpp"
#include "app/overlays/resume_countdown.hpp"
#include "app/overlays/second_chance.hpp"
#include "app/overlays/times_up_banner.hpp"
#include "app/overlays/use_a_life_prompt.hpp"

namespace plinkora {

// Gives the scene manager one factory per overlay id. No overlay is built here: each factory makes
// a fresh one, handing it the App, when the manager calls it. An id has to be registered before a
// scene is opened by it.
void registerOverlays(App& app) {
    engine::SceneManager& sm = app.scenes();
    // The factories stay in the manager after this call returns, so they hold the App's address by
    // value; the App must live as long as they can be called.
    App* a = &app;
    sm.registerScene(scene_id::resumeCountdown, [a] { return std::make_unique<ResumeCountdown>(*a); });
    sm.registerScene(scene_id::useALife, [a] { return std::make_unique<UseALifePrompt>(*a); });
    sm.registerScene(scene_id::timesUp, [a] { return std::make_unique<TimesUpBanner>(*a); });
    sm.registerScene(scene_id::finalGameOver, [a] { return std::make_unique<FinalGameOver>(*a); });
    sm.registerScene(scene_id::secondChance, [a] { return std::make_unique<SecondChanceOverlay>(*a); });
    // Over the campaign home.
    sm.registerScene(scene_id::lifeShop, [a] { return std::make_unique<LifeShopOverlay>(*a); });
    sm.registerScene(scene_id::giftDoors, [a] { return std::make_unique<GiftDoorsOverlay>(*a); });
}

} // namespace plinkora
