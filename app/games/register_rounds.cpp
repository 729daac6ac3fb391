// Wires the rounds into the scene registry.
#include "app/games/register_rounds.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/blipdash/blipdash_round.hpp"
#include "app/games/blipdash/practice_end_overlay.hpp"
#include "app/games/munchora/munchora_round.hpp"
#include "app/games/orbizoom/orbizoom_round.hpp"
#include "app/games/round/placeholder_round.hpp"
#include "app/games/round/replay_hop_scene.hpp"

namespace plinkora {

// Gives the app's scene manager one factory for each scene id, so a scene object is built when its
// factory is called and not during this registration.
void registerRounds(App& app) {
    engine::SceneManager& sm = app.scenes();
    // The factories are kept after this function returns, so they copy this pointer instead of
    // referring to a local; the App has to outlive every call of them.
    App* a = &app;
    sm.registerScene(scene_id::replayHop, [a] { return std::make_unique<ReplayHopScene>(*a); });
    sm.registerScene(scene_id::munchoraRound, [a] { return std::make_unique<munchora::MunchoraRound>(*a); });
    sm.registerScene(scene_id::blipdashRound, [a] { return std::make_unique<blipdash::BlipdashRound>(*a); });
    sm.registerScene(scene_id::orbizoomRound, [a] { return std::make_unique<orbizoom::OrbizoomRound>(*a); });
    // Practice uses the same class as the blipdash round, set apart by the game kind passed to its
    // constructor.
    sm.registerScene(scene_id::practiceRound,
                     [a] { return std::make_unique<blipdash::BlipdashRound>(*a, GameKind::practice); });
    sm.registerScene(scene_id::practiceEnd, [a] { return std::make_unique<blipdash::PracticeEndOverlay>(*a); });
}

} // namespace plinkora
