// RoundParams to and from scene parameters.
#include "app/games/round/round_params.hpp"

namespace plinkora {

// Carries RoundParams in and out of the object that scenes are entered with: fromScene starts from
// the defaults and overwrites a member only when its key is present with the right type, so
// parameters that are no object give plain defaults.
RoundParams RoundParams::fromScene(const engine::SceneParams& p) {
    RoundParams r;
    if (!p.is_object()) return r;
    if (auto it = p.find("isConnected"); it != p.end() && it->is_boolean()) r.isConnected = it->get<bool>();
    if (auto it = p.find("someKey"); it != p.end() && it->is_string()) r.someKey = it->get<std::string>();
    if (auto it = p.find("mode"); it != p.end() && it->is_boolean()) r.mode = it->get<bool>();
    if (auto it = p.find("game"); it != p.end() && it->is_string()) r.game = it->get<std::string>();
    if (auto it = p.find("isCode"); it != p.end() && it->is_boolean()) r.isCode = it->get<bool>();
    if (auto it = p.find("score"); it != p.end() && it->is_number()) r.score = it->get<double>();
    return r;
}

engine::SceneParams RoundParams::toScene() const {
    // These two are written in every case. The optional members below are tested for presence, so
    // a `mode` of false is still written.
    engine::SceneParams p = {{"isConnected", isConnected}, {"someKey", someKey}};
    if (mode) p["mode"] = *mode;
    if (game) p["game"] = *game;
    if (isCode) p["isCode"] = *isCode;
    if (score) p["score"] = *score;
    return p;
}

} // namespace plinkora
