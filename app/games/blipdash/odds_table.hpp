// The blipdash power-up odds: what the dot timer's draw gives at each score. The table's
// bands are strict, and a score in no band keeps the thresholds it last had.
#pragma once

#include <optional>

namespace plinkora::blipdash {

enum class DropKind { plus, shield, half, flash, enemy };
// The object name the round keeps on each falling object: "plus", "shield", "half",
// "flash", "enemy".
const char* dropName(DropKind kind);
bool isPowerUp(DropKind kind);

// One row of the table: a draw up to `plainDot` gives a blue dot, above it up to `shield` a
// shield, above that up to `half` a half and above that up to `top` a flash.
struct OddsThresholds {
    int plainDot = 85;
    int shield = 90;
    int half = 95;
    int top = 100;
    bool operator==(const OddsThresholds&) const = default;
};

// The row whose band holds `score`, or none for a score in no band.
std::optional<OddsThresholds> oddsRowFor(double score);
// The dot timer's first step: the band's row when the score is in one, else unchanged.
void updateThresholds(OddsThresholds& thresholds, double score);
// The kind a draw (0 to `top`, both included) gives under `thresholds`.
DropKind kindOfDraw(const OddsThresholds& thresholds, int draw);

} // namespace plinkora::blipdash
