// The power-up odds: the band boundaries, the thresholds a score in no band keeps, and the
// kind each draw gives.
#include "app/games/blipdash/odds_table.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plinkora::blipdash {
namespace {

using T = OddsThresholds;
// Each threshold is the last draw of its kind, with both ends counted. Here draws 0 to 85 give
// plus, 86 to 90 shield, 91 to 95 half and 96 to 100 flash, so a row covers top + 1 draws.
const T kStart{85, 90, 95, 100};

TEST(OddsTable, BandsAreStrictAndAScoreInNoBandKeepsTheLastRow) {
    struct Step {
        double score;
        T after; // the thresholds once the tick at this score has run
    };
    // A case is a run of ticks over one set of thresholds, so a later step also shows what the
    // earlier one left behind. After 2500 sets the first threshold to 81, a tick at exactly 3000
    // matches no band and leaves it there.
    struct Case {
        const char* what;
        std::vector<Step> ticks;
    } cases[] = {
        {"start values up to 2000", {{0, kStart}, {2000, kStart}}},
        {"just above 2000", {{2000.5, {81, 94, 96, 100}}}},
        {"exactly 3000 keeps the 2000-3000 row", {{2500, {81, 94, 96, 100}}, {3000, {81, 94, 96, 100}}}},
        {"3000-4000 takes its first row", {{3500, {82, 94, 96, 100}}}},
        {"4000-5000", {{4999, {84, 94, 96, 120}}}},
        {"5000-6000", {{5001, {85, 94, 96, 122}}}},
        {"6000-7000", {{6500, {86, 94, 96, 123}}}},
        {"7000-8000", {{7500, {87, 94, 96, 125}}}},
        {"8000-9000", {{8500, {88, 94, 96, 130}}}},
        {"9000-10000", {{9500, {93, 94, 96, 140}}}},
        {"10000-11000", {{10500, {93, 94, 96, 150}}}},
        {"11000-12000", {{11500, {93, 94, 96, 160}}}},
        {"12000-13000", {{12500, {92, 93, 95, 170}}}},
        {"13000-14000", {{13500, {93, 94, 96, 180}}}},
        {"15000 to 16000 keep the 14000-15000 row",
         {{14500, {94, 95, 97, 180}}, {15000, {94, 95, 97, 180}}, {16000, {94, 95, 97, 180}}}},
        {"only above 16000 the last row", {{16000.5, {95, 96, 105, 200}}, {99999, {95, 96, 105, 200}}}},
        {"a half from 4000-5000 into 2000-3000 switches", {{4500, {84, 94, 96, 120}}, {2250, {81, 94, 96, 100}}}},
        {"a half from 3000-4000 below 2000 keeps its row", {{3800, {82, 94, 96, 100}}, {1900, {82, 94, 96, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case but carried from step to step. Resetting it per step would make 3000
        // and 1900 yield the start values.
        T t = kStart;
        for (const Step& s : c.ticks) {
            updateThresholds(t, s.score);
            EXPECT_EQ(t, s.after) << "score " << s.score;
        }
    }
}

TEST(OddsTable, EachDrawGivesItsKindAndTheCountsMatchTheTable) {
    // The counts follow from the gaps between thresholds. For {95, 96, 105, 200}, draws 0 to 95
    // make 96, draw 96 alone makes 1, 97 to 105 make 9 and 106 to 200 make 95, in total 201.
    struct Case {
        T row;
        int plus, shield, half, flash;
    } cases[] = {
        {kStart, 86, 5, 5, 5},
        {{81, 94, 96, 100}, 82, 13, 2, 4},
        {{84, 94, 96, 120}, 85, 10, 2, 24},
        {{92, 93, 95, 170}, 93, 1, 2, 75},
        {{95, 96, 105, 200}, 96, 1, 9, 95},
    };
    for (const Case& c : cases) {
        // Indexed by the enum's value, so the checks below need plus, shield, half and flash to be
        // 0 to 3 in that order.
        int counts[4] = {};
        for (int draw = 0; draw <= c.row.top; ++draw)
            ++counts[static_cast<int>(kindOfDraw(c.row, draw))];
        EXPECT_EQ(counts[0], c.plus) << c.row.top;
        EXPECT_EQ(counts[1], c.shield) << c.row.top;
        EXPECT_EQ(counts[2], c.half) << c.row.top;
        EXPECT_EQ(counts[3], c.flash) << c.row.top;
    }
    EXPECT_EQ(kindOfDraw(kStart, 85), DropKind::plus);
    EXPECT_EQ(kindOfDraw(kStart, 86), DropKind::shield);
    EXPECT_EQ(kindOfDraw(kStart, 91), DropKind::half);
    EXPECT_EQ(kindOfDraw(kStart, 96), DropKind::flash);
    EXPECT_EQ(kindOfDraw(kStart, 100), DropKind::flash);
}

} // namespace
} // namespace plinkora::blipdash
