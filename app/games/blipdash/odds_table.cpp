// The power-up odds table.
#include "app/games/blipdash/odds_table.hpp"

#include <array>

namespace plinkora::blipdash {

namespace {

struct Band {
    double above; // the score must be strictly above this
    double below; // and strictly below this (0: no upper bound)
    OddsThresholds row;
};

// A second row for 3000 < s < 4000 (83, 94, 96, 110) never applies: the first one of
// that band is always found first, so it is left out.
constexpr std::array<Band, 14> kBands = {{
    {2000, 3000, {81, 94, 96, 100}},
    {3000, 4000, {82, 94, 96, 100}},
    {4000, 5000, {84, 94, 96, 120}},
    {5000, 6000, {85, 94, 96, 122}},
    {6000, 7000, {86, 94, 96, 123}},
    {7000, 8000, {87, 94, 96, 125}},
    {8000, 9000, {88, 94, 96, 130}},
    {9000, 10000, {93, 94, 96, 140}},
    {10000, 11000, {93, 94, 96, 150}},
    {11000, 12000, {93, 94, 96, 160}},
    {12000, 13000, {92, 93, 95, 170}},
    {13000, 14000, {93, 94, 96, 180}},
    {14000, 15000, {94, 95, 97, 180}},
    {16000, 0, {95, 96, 105, 200}},
}};

} // namespace

const char* dropName(DropKind kind) {
    switch (kind) {
    case DropKind::plus: return "plus";
    case DropKind::shield: return "shield";
    case DropKind::half: return "half";
    case DropKind::flash: return "flash";
    case DropKind::enemy: return "enemy";
    }
    return "plus";
}

bool isPowerUp(DropKind kind) { return kind == DropKind::shield || kind == DropKind::half || kind == DropKind::flash; }

std::optional<OddsThresholds> oddsRowFor(double score) {
    for (const Band& b : kBands)
        if (score > b.above && (b.below == 0 || score < b.below)) return b.row;
    return std::nullopt;
}

void updateThresholds(OddsThresholds& thresholds, double score) {
    if (auto row = oddsRowFor(score)) thresholds = *row;
}

DropKind kindOfDraw(const OddsThresholds& t, int draw) {
    if (draw <= t.plainDot) return DropKind::plus;
    if (draw <= t.shield) return DropKind::shield;
    if (draw <= t.half) return DropKind::half;
    return DropKind::flash;
}

} // namespace plinkora::blipdash
