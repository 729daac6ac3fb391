// Wires the rounds into the scene registry.
#include "app/games/register_rounds.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/stand_in_scene.hpp"

namespace plinkora {

void registerRounds(App& app) {
    App* a = &app;
    app.scenes().registerScene(scene_id::practiceRound, [a] {
        return std::make_unique<StandInScene>(*a,
                                              StandInScene::Exit{"Volver", scene_id::loading, changeWith("fade", 500)});
    });
}

} // namespace plinkora
