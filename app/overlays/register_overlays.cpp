// Wires the overlays into the scene registry.
#include "app/overlays/register_overlays.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/overlays/final_game_over.hpp"
#include "app/overlays/resume_countdown.hpp"
#include "app/overlays/times_up_banner.hpp"
#include "app/overlays/use_a_life_prompt.hpp"

namespace plinkora {

void registerOverlays(App& app) {
    engine::SceneManager& sm = app.scenes();
    App* a = &app;
    // The second-chance overlay is still the round frame's stand-in, registered when first opened.
    sm.registerScene(scene_id::resumeCountdown, [a] { return std::make_unique<ResumeCountdown>(*a); });
    sm.registerScene(scene_id::useALife, [a] { return std::make_unique<UseALifePrompt>(*a); });
    sm.registerScene(scene_id::timesUp, [a] { return std::make_unique<TimesUpBanner>(*a); });
    sm.registerScene(scene_id::finalGameOver, [a] { return std::make_unique<FinalGameOver>(*a); });
}

} // namespace plinkora
