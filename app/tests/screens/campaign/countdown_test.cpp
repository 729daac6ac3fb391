// Countdown texts from seconds to days, a passed target and a far one, and the clock's places.
#include "app/screens/campaign/countdown.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace plinkora {
namespace {

constexpr double kDay = 86400, kHour = 3600, kMin = 60;

// The parts are whole days, then the hours, minutes and seconds left over. The real campaign's
// 1055220 seconds are 12 days (1036800), 5 hours (18000) and 7 minutes (420). Each time loses its
// fraction before the subtraction: 70 - 10 gives one minute, where 70.2 - 10.9 would give only 59
// seconds.
TEST(Countdown, PartsAndClockPlaces) {
    struct Case {
        const char* what;
        double current, target;
        CountdownParts parts;
        // The clock has no place for seconds, so 59 seconds left reads "000000". Its days stop at
        // 99 while `parts` keeps the full number.
        const char* clock; // the six places joined
    } cases[] = {
        {"the worked example", 1000, 1000 + 2 * kDay + 5 * kHour + 7 * kMin + 9, {"02", "05", "07", 9}, "020507"},
        {"seconds only", 1000, 1059, {"00", "00", "00", 59}, "000000"},
        {"exactly one minute", 0, kMin, {"00", "00", "01", 0}, "000001"},
        {"two-digit hours and minutes", 0, 23 * kHour + 59 * kMin + 59, {"00", "23", "59", 59}, "002359"},
        {"exactly one day", 0, kDay, {"01", "00", "00", 0}, "010000"},
        {"99 days", 0, 99 * kDay + kHour, {"99", "01", "00", 0}, "990100"},
        {"100 days: the clock holds 99", 0, 100 * kDay + 3 * kMin, {"100", "00", "03", 0}, "990003"},
        {"a year and more", 0, 400 * kDay, {"400", "00", "00", 0}, "990000"},
        {"the target now", 5000, 5000, {"00", "00", "00", 0}, "000000"},
        {"a passed target", 1768280820, 1767225600, {"00", "00", "00", 0}, "000000"},
        {"fractions of seconds are dropped", 10.9, 70.2, {"00", "00", "01", 0}, "000001"},
        {"a real campaign", 1767225600, 1768280820, {"12", "05", "07", 0}, "120507"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CountdownParts p = countdownParts(c.current, c.target);
        EXPECT_EQ(p, c.parts) << p.days << " " << p.hours << " " << p.mins << " " << p.secs;
        std::string joined;
        for (const std::string& place : clockDigits(p))
            joined += place;
        EXPECT_EQ(joined, c.clock);
    }
}

// Converting NaN or a value as large as 1e300 to an integer is undefined in C++, so these inputs
// need handling before any conversion. For the huge one only the width of the hours is fixed.
TEST(Countdown, TimesThatAreNoNumberShowNoTimeLeft) {
    EXPECT_EQ(countdownParts(0, std::nan("")), (CountdownParts{"00", "00", "00", 0}));
    EXPECT_EQ(countdownParts(0, 1e300).hours.size(), 2u);
}

} // namespace
} // namespace plinkora
