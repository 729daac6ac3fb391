// RoundParams: what a round scene is entered with and passes on, field by field, to the
// overlays it opens and to the replay hop.
#pragma once

#include "engine/scenes.hpp"

#include <optional>
#include <string>

namespace plinkora {

inline constexpr const char* kSomeKey = "Conectado";

struct RoundParams {
    bool isConnected = false;        // played online: the campaign home and the replay hop
    std::string someKey = kSomeKey;  // carried along, never read
    std::optional<bool> mode;        // absent after the replay hop; forwarded, never decided on
    std::optional<std::string> game; // read only by the replay hop
    std::optional<bool> isCode;      // orbizoom re-entering itself to continue
    std::optional<double> score;     // with isCode: the score the continued round starts from

    // Reads the scene parameters; a member of the wrong type counts as absent.
    static RoundParams fromScene(const engine::SceneParams& params);
    // Absent members are left out, so an absent `mode` stays absent downstream.
    engine::SceneParams toScene() const;
};

} // namespace plinkora
