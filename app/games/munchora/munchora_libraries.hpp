// The munchora round's libraries, one set for the app run and kept by the App: the score
// counter, the floating texts, the round clock and the board. Their state carries over from
// one round to the next exactly where the round does not set it up again.
#pragma once

#include "app/games/munchora/board.hpp"
#include "app/games/munchora/floating_texts.hpp"
#include "app/games/munchora/round_clock.hpp"
#include "app/games/munchora/score_counter.hpp"

namespace plinkora {
class App;
}

namespace plinkora::munchora {

struct MunchoraLibraries {
    explicit MunchoraLibraries(App& app);

    ScoreCounter score;
    FloatingTexts texts;
    RoundClock clock;    // its end calls the round's `endTime`
    MunchoraBoard board; // its objects' touches go to the round's `onObjectTouch`
};

// The App's one set.
MunchoraLibraries& munchoraLibraries(App& app);

} // namespace plinkora::munchora
