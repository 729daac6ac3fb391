// The rules of the leaderboards' rows, apart from any screen: the prize tier bounds of the
// current context, a row's background and content by its position, the player's name
// match and the analytics event of a tap on a row.
#pragma once

#include "app/core/shared_state.hpp"
#include "app/core/styles.hpp"

#include "engine/display_object.hpp"

#include <array>
#include <optional>
#include <string>

namespace plinkora {

// Positions `from` to `to`, both included; tier 1 starts at the first position whatever
// `from` says.
struct TierRange {
    double from = 0, to = 0;
    bool holds(double p) const { return p >= from && p <= to; }
};

struct TierBounds {
    std::array<TierRange, 5> tiers{{{1, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}};
    int prizeCount = 3; // the prize count in effect
    // The tier (1 to 5) of position p whose colour the row takes, or 0.
    int colouredTier(double p) const;
    // The tier (1 to 5) of position p that a tap reports, whatever the prize count, or 0.
    int tappedTier(double p) const;
};

// The defaults, or for a sponsored campaign its prizes: tier 1 up to the first prize's
// first position, tiers 2 and 3 from the second and third prizes, tiers 4 and 5 from the
// fourth and fifth with exactly 4 or 5 prizes. A tier whose prize (or bound) is missing
// keeps its default, so a campaign with one or two prizes still has three tiers.
TierBounds tierBounds(const SharedState& state);

// The marker blue of the player.
inline constexpr engine::Color kMarkerBlue{0.05490196f, 0.49019608f, 0.79607843f, 1};

// The row background at position p: white at the player's position, then the tier colours,
// else the default pair (odd rows at 0.7, even rows fully transparent).
engine::Color rowBackground(double p, std::optional<double> playerPos, const TierBounds& bounds, const ColorSet& set);

struct RowLook {
    std::string position, name, score;
    std::string positionFont, nameFont; // the score takes the name's font and colour
    engine::Color positionColor{1, 1, 1, 1}, nameColor{1, 1, 1, 1};
};

// What row p shows, from `users` (placeholders "-" when it holds no entry for p).
// `fullName` is the player's name, a blank and the last name; `skin` the skin index.
RowLook rowLook(long long p, const SharedState& state, std::optional<double> playerPos, const TierBounds& bounds,
                const std::string& fullName, int skin);

// A name of 18 bytes or more: its first 18 bytes, never splitting a character, and "...".
std::string shortName(const std::string& name);
// The entry's name is the player's full name, or is it once a blank is added.
bool namesThePlayer(const std::string& entryName, const std::string& fullName);

// The analytics event of a released tap on row p ("See First Prize" ...), or none: only for
// a sponsored campaign; the player's own row reports the first prize.
std::optional<std::string> tapEvent(double p, std::optional<double> playerPos, const TierBounds& bounds,
                                    bool sponsored);

// The player's position as a number, or none ("-").
std::optional<double> playerPosition(const SharedState& state);

} // namespace plinkora
