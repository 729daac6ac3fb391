// The score's text and the thousands formatter: whole numbers, fractions as SEND_SCORE
// sends them, negatives and the group boundaries.
#include "app/core/score_text.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

TEST(ScoreText, WholeNumbersFractionsAndNegativesReadAsTheBackendReceivesThem) {
    struct Case {
        double score;
        const char* text;
        const char* grouped;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {950, "950", "950"},
        {1000, "1000", "1,000"},
        {20004, "20004", "20,004"},
        {240000, "240000", "240,000"},
        {1234567, "1234567", "1,234,567"},
        {-125, "-125", "-125"},
        {-1000, "-1000", "-1,000"},
        {-0.0, "0", "0"},
        {12.5, "12.5", "12.5"},
        {0.1, "0.1", "0.1"},
        {1234.5, "1234.5", "1,234.5"},
        {-9876.25, "-9876.25", "-9,876.25"},
        // Blipdash's halves, however often taken.
        {7.5, "7.5", "7.5"},
        {3.75, "3.75", "3.75"},
        {1.875, "1.875", "1.875"},
        {4321.5 / 4, "1080.375", "1,080.375"},
        {3 + 1.0 / 1048576, "3.0000009536743", "3.0000009536743"},
        {1.0 / 3, "0.33333333333333", "0.33333333333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scoreText(c.score), c.text) << c.score;
        EXPECT_EQ(thousands(c.score), c.grouped) << c.score;
    }
}

} // namespace
} // namespace plinkora
