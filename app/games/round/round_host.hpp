// RoundHost: what the end-of-round overlays call on the round beneath them, and what they
// read of it. An overlay reaches it through its host (`hostAs<RoundHost>()`), never
// through a concrete game.
#pragma once

#include "app/games/round/round_params.hpp"
#include "app/games/round/round_rules.hpp"

namespace plinkora {

class RoundHost {
  public:
    virtual ~RoundHost() = default;

    // Continue the lost round with the pending grant (the resume countdown, as it closes).
    virtual void codeGame() = 0;
    // Start a fresh round of the same game through the replay hop (play again).
    virtual void rebootScene() = 0;
    // The parameters the round was entered with.
    virtual const RoundParams& roundParams() const = 0;
    // Which round this is (the practice round reports GameKind::practice).
    virtual GameKind game() const = 0;
};

} // namespace plinkora
