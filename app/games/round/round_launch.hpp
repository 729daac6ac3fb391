// `plinkora --round GAME [--campaign ID]`: enters a round directly, for e2e scripts and for
// trying a game. It sets the context a campaign tile would, fetches what the campaign loader
// fetches (the campaign document, the campaign's pictures, the player's data) from the
// configured backend, then enters the round as the campaign home's play button does.
#pragma once

#include "app/games/round/round_rules.hpp"

#include "engine/scenes.hpp"
#include "engine/scope.hpp"

#include <optional>
#include <string>
#include <vector>

namespace plinkora {

class App;

inline constexpr const char* kRoundLaunchScene = "tools/round_launch";

struct RoundLaunch {
    GameKind game = GameKind::munchora;
    std::optional<std::string> campaign; // a sponsored campaign's id; none: the built-in game
};

struct RoundLaunchParse {
    std::optional<RoundLaunch> launch; // set when --round was given
    std::vector<std::string> rest;     // every other argument, in order
    std::string error;                 // one line, when the options are bad
};

// Takes --round and --campaign (with the value after them or after "=") out of the arguments.
RoundLaunchParse takeRoundOptions(const std::vector<std::string>& args);
// The lines `--help` adds for them.
std::string roundLaunchUsage();

// The context a tile of this game or campaign sets; false (and a log line) when the
// campaign is not in the store or binds another game.
bool setRoundContext(App& app, const RoundLaunch& launch);

// Registers the launcher scene; enter kRoundLaunchScene in place of the startup loader.
void registerRoundLaunch(App& app, RoundLaunch launch);

} // namespace plinkora
