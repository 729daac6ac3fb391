// The kind choice: trap, time-star bands and the cookie shares by level.
#include "app/games/munchora/difficulty.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace plinkora::munchora {
namespace {

// What a choice gives back: the kind, and the star state as chooseKind left it.
struct Choice {
    int kind;
    bool starFlag;
    int stars;
};

// The star rate is 100000 divided by the score and is left empty for a score of 0 or less. By
// default the slot is not the trap slot, so a test meets the trap only when it asks for it.
Choice choose(int level, int dice, double score, int trapSlot = 3, int slot = 1, bool starFlag = false, int stars = 5) {
    const std::optional<double> rate = score > 0 ? std::optional<double>(100000.0 / score) : std::nullopt;
    // chooseKind updates starFlag and stars through its last argument, so it has to run before the
    // two are copied into the result.
    const int kind = chooseKind(level, dice, trapSlot, slot, {rate, score, starFlag, stars});
    return {kind, starFlag, stars};
}

TEST(MunchoraDifficulty, TableRowsSumToAHundredAndRow6FollowsTheRule) {
    const DifficultyTable& t = tapGame();
    for (const LevelRow& row : t.levels) {
        EXPECT_EQ(row.resistance[0] + row.resistance[1] + row.resistance[2] + row.resistance[3], 100)
            << "level " << row.level;
    }
    // Index 6 is the seventh row. From there the one-hit share falls by 3 and the other three rise
    // by 1 each, which keeps the sum at 100. Earlier rows are free of this rule.
    for (std::size_t i = 6; i < t.levels.size(); ++i) {
        EXPECT_EQ(t.levels[i].resistance[0], t.levels[i - 1].resistance[0] - 3);
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(t.levels[i].resistance[k], t.levels[i - 1].resistance[k] + 1);
    }
}

TEST(MunchoraDifficulty, CookieSharesByDice) {
    // The dice runs through the shares in order. Row 6 is 91, 5, 3 and 1, so kind 2 covers 92 to
    // 96. Fifteen steps later row 21 is 46, 20, 18 and 16, and level 30 uses it too.
    struct Case {
        int level, dice, kind;
    } cases[] = {
        {1, 1, 1},   {1, 100, 1}, // level 1: every cookie one hit
        {6, 91, 1},  {6, 92, 2},  {6, 96, 2},  {6, 97, 3},  {6, 99, 3},  {6, 100, 4},
        {30, 46, 1}, {30, 47, 2}, {30, 66, 2}, {30, 67, 3}, {30, 84, 3}, {30, 85, 4}, // row 21
        {2, 99, 1},  {2, 100, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose(c.level, c.dice, 0).kind, c.kind) << "level " << c.level << " dice " << c.dice;
}

TEST(MunchoraDifficulty, TrapFromLevelTwoAndBombAbove26000) {
    EXPECT_EQ(choose(1, 50, 0, 1, 1).kind, 1) << "no trap on level 1";
    EXPECT_EQ(choose(2, 50, 0, 1, 1).kind, kTrap);
    EXPECT_EQ(choose(2, 50, 0, 1, 2).kind, 1) << "only the trap slot";
    EXPECT_EQ(choose(9, 50, 26000, 4, 4).kind, kTrap);
    EXPECT_EQ(choose(9, 50, 26001, 4, 4).kind, kBomb);
    // The trap slot never holds a star, even with a winning dice.
    const Choice c = choose(5, 1, 1000, 2, 2);
    EXPECT_EQ(c.kind, kTrap);
    EXPECT_FALSE(c.starFlag);
    EXPECT_EQ(c.stars, 5);
}

TEST(MunchoraDifficulty, StarBandsByScoreAndDice) {
    // The edges as rates: 25 gives 4000 and 20000 gives 5, between which dice 1 and 2 win. 20001
    // falls just below 5 and leaves dice 1 alone, down to a rate of 2 at 50000.
    struct Case {
        double score;
        int dice;
        bool star;
    } cases[] = {
        {0, 1, false},    {-100, 1, false},  {24, 1, false},   {25, 1, true},    {25, 2, true},     {25, 3, false},
        {20000, 2, true}, {20001, 2, false}, {20001, 1, true}, {50000, 1, true}, {50001, 1, false}, {90000, 1, false},
    };
    for (const Case& c : cases) {
        const Choice r = choose(3, c.dice, c.score);
        EXPECT_EQ(r.kind == kStar, c.star) << "score " << c.score << " dice " << c.dice;
        EXPECT_EQ(r.starFlag, c.star);
        EXPECT_EQ(r.stars, c.star ? 4 : 5);
    }
    // A losing star dice of 1 or 2 falls through to a one-hit cookie.
    EXPECT_EQ(choose(21, 2, 30000).kind, 1);
}

TEST(MunchoraDifficulty, OneStarPerBoardAndNoneWithoutAllowance) {
    EXPECT_EQ(choose(3, 1, 1000, 3, 1, true, 5).kind, 1) << "a star is on this board already";
    // With no stars left the winning dice gives a cookie, and the count stays at 0 instead of
    // going negative.
    const Choice none = choose(3, 1, 1000, 3, 1, false, 0);
    EXPECT_EQ(none.kind, 1);
    EXPECT_EQ(none.stars, 0);
}

} // namespace
} // namespace plinkora::munchora
