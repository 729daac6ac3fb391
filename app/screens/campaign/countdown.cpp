// Countdown parts and the clock's digit places.
#include "app/screens/campaign/countdown.hpp"

#include <cmath>

namespace plinkora {
namespace {

// Decimal text with a leading "0" when it would be one character long.
std::string twoPlaces(std::int64_t n) {
    std::string t = std::to_string(n);
    return t.size() == 1 ? "0" + t : t;
}

// Far beyond any campaign, and small enough that the arithmetic stays exact.
constexpr double kLongest = 1e12;

} // namespace

CountdownParts countdownParts(double currentTime, double targetTime) {
    double diff = std::floor(targetTime) - std::floor(currentTime);
    if (!std::isfinite(diff) || diff < 0) diff = 0;
    if (diff > kLongest) diff = kLongest;
    std::int64_t d = static_cast<std::int64_t>(diff);
    const std::int64_t days = d / 86400;
    d -= days * 86400;
    const std::int64_t hours = (d / 3600) % 24;
    d -= hours * 3600;
    const std::int64_t mins = (d / 60) % 60;
    d -= mins * 60;
    return {twoPlaces(days), twoPlaces(hours), twoPlaces(mins), d % 60};
}

std::array<std::string, 6> clockDigits(const CountdownParts& parts) {
    const std::string days = parts.days.size() > 2 ? "99" : parts.days;
    auto place = [](const std::string& t, std::size_t i) { return i < t.size() ? t.substr(i, 1) : "0"; };
    return {place(days, 0),        place(days, 1),       place(parts.hours, 0),
            place(parts.hours, 1), place(parts.mins, 0), place(parts.mins, 1)};
}

} // namespace plinkora
