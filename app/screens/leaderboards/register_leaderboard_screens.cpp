// The leaderboards' registration.
#include "app/screens/leaderboards/register_leaderboard_screens.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/screens/leaderboards/leaderboard_scene.hpp"

namespace plinkora {

// Registers one scene class twice, its kind telling live from final. Each factory makes a new
// scene when called and holds a copied pointer to the app, which must outlive the registrations.
void registerLeaderboardScreens(App& app) {
    engine::SceneManager& sm = app.scenes();
    App* a = &app;
    sm.registerScene(scene_id::leaderboard,
                     [a] { return std::make_unique<LeaderboardScene>(*a, LeaderboardScene::Kind::live); });
    sm.registerScene(scene_id::finalLeaderboard,
                     [a] { return std::make_unique<LeaderboardScene>(*a, LeaderboardScene::Kind::final); });
}

} // namespace plinkora
