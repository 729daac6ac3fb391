// The orbizoom round's tuning (one record per visit: the built-in game's values, or a
// sponsored campaign's game variables) and its live values.
#pragma once

#include <cstdint>

namespace plinkora {
struct CampaignRecord;
}

namespace plinkora::orbizoom {

struct OrbizoomTuning {
    double vel = 11;                      // start fall speed, units per frame
    double gap = 250;                     // between consecutive groups, units
    double quasmo = 16;                   // fall speed of a `quasmo` power-down until the first ramp step
    std::int64_t powerDwnDuration = 4000; // ms
    std::int64_t powerUpDuration = 4000;  // ms, the shield's bar
    int groupCant = 3;
    std::int64_t iniTime = 1000; // ms from the start call to play
    double objectsCollisionRadius = 25;
    std::int64_t transitionTime = 100; // ms, a lane slide
    double playerCollisionRadius = 25;
    bool gameOverExplosion = true;
    std::int64_t levelIncrease = 10000;    // ms, period of the speed ramp
    std::int64_t timeShieldAppear = 10000; // ms, period of the shield offer
    double velIncrease = 0.5;              // units per frame, step of the ramp
    double sharesReward = 3;               // lives of a continue when no code value is pending

    bool operator==(const OrbizoomTuning&) const = default;
};

// Fixed in both looks.
inline constexpr double kEntryLine = -0.2;   // of the content height
inline constexpr double kRebuildLine = 1.12; // of the content height
inline constexpr int kPowerDownPeriod = 3;   // of the group counter
inline constexpr double kPowerDownBoost = 5; // the ramp sets the power-down speed to base + this
inline constexpr int kMaxGroups = 10;

// The built-in values, or a sponsored campaign's: each member of its game variables and its
// `sharesReward` replaces the built-in value, except where it cannot drive the round (absent
// or not a number, a group count outside 1 to 10 or not whole, a period or duration of 0 or
// less, a negative start delay, a radius of 0 or less): that value stays the built-in one.
// An absent `quasmo` is the campaign's own start speed plus the boost, as the built-in one is.
OrbizoomTuning orbizoomTuning(const CampaignRecord* sponsored);

struct OrbizoomState {
    double score = 0;
    double lives = 3;
    double speed = 11;       // current fall speed
    double baseSpeed = 11;   // without a power-down
    double quasmoSpeed = 16; // the power-down speed
    bool shieldOn = false;
    bool shieldPending = false;
    int groupCounter = 4;
    int rebuildTurn = 1;
    bool playStarted = false;
    bool over = false;
    bool laneMoving = false;

    // A visit's start: speeds from the tuning, the rest as above.
    static OrbizoomState fresh(const OrbizoomTuning& t);
};

} // namespace plinkora::orbizoom
