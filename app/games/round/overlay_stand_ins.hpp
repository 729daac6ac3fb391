// End-of-round overlays for a round to open, and their stand-ins until the real overlays
// land. A stand-in names itself on screen and in the log, shows the parameters it was
// given, offers buttons that call its host's hooks, and keeps the part of the overlay's
// contract the rounds rely on:
//   end_time         calls gotoGameOver 2300 ms after it opens (the banner's 1500 + 300 + 500)
//   count_life       "Usar una vida" runs the continue counter, then closes with "returnGame"
//   share_and_buy    `resume` false while up, `isConnect` published; continue, play again
//                    (clears codeCount and shareCount) or give up
//   final_game_over  `isConnect` published; play again or give up
//   count_game       3-2-1 over 3000 ms, then closes and, as it starts to close, calls codeGame
// The outcomes act in the hide: "returnGame" opens count_game, "reboot" calls the host's
// rebootScene, "exit" (after going to the campaign loader, or the startup loader while that
// is not built) removes the round of `indexGame`.
#pragma once

#include "app/games/round/round_params.hpp"

#include "engine/scenes.hpp"

#include <cstdint>
#include <string>

namespace plinkora {

class App;

// Opens `id` modal with the effect "fade" over `fadeMs` over the current scene. When no
// overlay of that id is registered, its stand-in is registered first.
void openEndOfRoundOverlay(App& app, const std::string& id, const RoundParams& params, std::int64_t fadeMs = 600);

// The same with the scene parameters as they are (an overlay that passes fewer than a round's).
void openEndOfRoundOverlayWith(App& app, const std::string& id, engine::SceneParams params, std::int64_t fadeMs);

// True for the five ids that have a stand-in.
bool hasOverlayStandIn(const std::string& id);

} // namespace plinkora
