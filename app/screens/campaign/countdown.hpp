// The countdown parts of a campaign's time left: days, hours and minutes as texts of at
// least two characters, from a difference of two of the server's own times, and the six
// digit places of the campaign list's clock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace plinkora {

struct CountdownParts {
    std::string days, hours, mins; // "07", "123"
    std::int64_t secs = 0;         // kept, never shown
    bool operator==(const CountdownParts&) const = default;
};

// From the server's current time to a target time, both in seconds. A target already
// passed counts as no time left ("00" everywhere) instead of negative figures.
CountdownParts countdownParts(double currentTime, double targetTime);

// The clock's digit places: the first and second characters of days, hours and minutes.
// Two places cannot hold 100 days or more, so such a countdown shows 99 days.
std::array<std::string, 6> clockDigits(const CountdownParts& parts);

} // namespace plinkora
