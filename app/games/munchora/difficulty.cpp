// The difficulty table and the kind choice, first rule that applies.
#include "app/games/munchora/difficulty.hpp"

#include <algorithm>

namespace plinkora::munchora {

namespace {

// Above this score the trap is a bomb instead of a bad cookie.
constexpr double kBombScore = 26000;

DifficultyTable makeTable() {
    DifficultyTable t;
    // Bands 3 and 4 can never fire (the dice starts at 1); they are part of the table as shipped.
    t.ranges = {{{5, 4000, 2}, {2, 5, 1}, {1.4, 1.9, 0}, {0, 1.39, 0}}};
    t.levels = {{
        {1, {100, 0, 0, 0}},    {2, {99, 1, 0, 0}},     {3, {98, 2, 0, 0}},     {4, {96, 3, 1, 0}},
        {5, {94, 4, 2, 0}},     {6, {91, 5, 3, 1}},     {7, {88, 6, 4, 2}},     {8, {85, 7, 5, 3}},
        {9, {82, 8, 6, 4}},     {10, {79, 9, 7, 5}},    {11, {76, 10, 8, 6}},   {12, {73, 11, 9, 7}},
        {13, {70, 12, 10, 8}},  {14, {67, 13, 11, 9}},  {15, {64, 14, 12, 10}}, {16, {61, 15, 13, 11}},
        {17, {58, 16, 14, 12}}, {18, {55, 17, 15, 13}}, {19, {52, 18, 16, 14}}, {20, {49, 19, 17, 15}},
        {21, {46, 20, 18, 16}},
    }};
    return t;
}

} // namespace

const DifficultyTable& tapGame() {
    static const DifficultyTable table = makeTable();
    return table;
}

int chooseKind(int level, int dice, int trapSlot, int slot, KindInputs in) {
    const DifficultyTable& t = tapGame();
    const int row = std::clamp(level, 1, static_cast<int>(t.levels.size()));
    if (level >= 2 && slot == trapSlot) return in.score > kBombScore ? kBomb : kTrap;
    if (in.performanceRate && !in.starFlag && in.stars > 0) {
        const double rate = *in.performanceRate;
        for (const StarBand& band : t.ranges) {
            if (rate >= band.range_low && rate <= band.range_high && dice <= band.dice) {
                in.starFlag = true;
                --in.stars;
                return kStar;
            }
        }
    }
    const auto& r = t.levels[static_cast<std::size_t>(row - 1)].resistance;
    int upTo = 0;
    for (int kind = 1; kind <= 3; ++kind) {
        upTo += r[static_cast<std::size_t>(kind - 1)];
        if (dice <= upTo) return kind;
    }
    return 4;
}

} // namespace plinkora::munchora
