// The munchora difficulty: what each slot of a new board holds (the level's trap, a time
// star or a cookie of one to four hits), from the read-only table `tap_game` and one choice.
#pragma once

#include <array>
#include <optional>

namespace plinkora::munchora {

// Object kinds of the board (`tipe`): 1 to 4 cookies of that many hits, then these.
inline constexpr int kTrap = 5;
inline constexpr int kStar = 6;
inline constexpr int kBomb = 7;

struct StarBand {
    double range_low = 0;
    double range_high = 0;
    int dice = 0; // a slot's dice at most this places the star
};

struct LevelRow {
    int level = 0;
    std::array<int, 4> resistance{}; // percent of 1-, 2-, 3- and 4-hit cookies
};

struct DifficultyTable {
    std::array<StarBand, 4> ranges; // `bonus.ranges`, tried in order
    std::array<LevelRow, 21> levels;
};

const DifficultyTable& tapGame();

// What the choice reads besides its arguments. `starFlag` belongs to the board being built
// and `stars` is the game's allowance (`stars` of `total`); placing a star sets the one and
// lowers the other.
struct KindInputs {
    std::optional<double> performanceRate; // none when the board was built at a score of 0 or less
    double score = 0;                      // the score counter at the moment of the choice
    bool& starFlag;
    int& stars;
};

// The kind for slot `slot` of a board of `level`, with its dice (1 to 100) and the board's
// trap slot. Always answers a kind from 1 to 7.
int chooseKind(int level, int dice, int trapSlot, int slot, KindInputs in);

} // namespace plinkora::munchora
