// The replay hop.
#include "app/games/round/replay_hop_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/round/round_params.hpp"
#include "app/games/round/round_rules.hpp"

#include "engine/log.hpp"

namespace plinkora {

void ReplayHopScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    const RoundParams hop = RoundParams::fromScene(params());
    app_.state().isConnect = hop.isConnected;
    const std::optional<GameKind> game = gameKindOfId(hop.game.value_or(""));
    RoundParams next;
    next.isConnected = hop.isConnected; // and no `mode`
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = 500;
    o.params = next.toScene();
    if (game) {
        manager().changeScene(roundRules(*game).sceneId, std::move(o));
    } else {
        // Only a round enters the hop, always with its own game; anything else goes home.
        engine::logLine(id() + ": no round for game \"" + hop.game.value_or("") + "\"");
        o.params = nullptr;
        manager().changeScene(scene_id::loading, std::move(o));
    }
    manager().unloadScene(id());
}

} // namespace plinkora
