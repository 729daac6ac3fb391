// The orbizoom tuning.
#include "app/games/orbizoom/orbizoom_tuning.hpp"

#include "app/core/campaign_store.hpp"

#include "engine/json_util.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace plinkora::orbizoom {

namespace {

// Milliseconds as the timers take them; a day is far beyond any sensible period.
constexpr double kMaxMs = 24.0 * 3600 * 1000;

std::int64_t millis(double v) { return static_cast<std::int64_t>(std::llround(std::min(v, kMaxMs))); }

// Zero and negative numbers pass through here; only an absent value keeps the built-in one.
void take(double& into, const OptNumber& v) {
    if (v) into = *v;
}
void takePositive(double& into, const OptNumber& v) {
    if (v && *v > 0) into = *v;
}
// The sign is tested before rounding, so 0.3 passes, rounds to 0 and is raised to 1, which keeps
// the period above zero.
void takePositiveMs(std::int64_t& into, const OptNumber& v) {
    if (v && *v > 0) into = std::max<std::int64_t>(1, millis(*v));
}

} // namespace

OrbizoomTuning orbizoomTuning(const CampaignRecord* sponsored) {
    OrbizoomTuning t;
    if (!sponsored) return t;
    if (sponsored->gameVariables) {
        const GameVariables& g = *sponsored->gameVariables;
        take(t.vel, g.vel);
        take(t.gap, g.gap);
        // Must follow the line that takes `vel`, since the fallback adds to the campaign's speed:
        // a `vel` of 14 without `quasmo` gives 19, and neither of them gives 11 + 5 = 16.
        t.quasmo = g.quasmo ? *g.quasmo : t.vel + kPowerDownBoost;
        takePositiveMs(t.powerDwnDuration, g.powerDwnDuration);
        takePositiveMs(t.powerUpDuration, g.powerUpDuration);
        // A count of zero would leave no group to fall; a huge one would build bodies without end.
        if (g.groupCant && *g.groupCant >= 1 && *g.groupCant <= kMaxGroups && *g.groupCant == std::trunc(*g.groupCant))
            t.groupCant = static_cast<int>(*g.groupCant);
        // Zero is accepted here, unlike the periods below: play may start without a delay.
        if (g.iniTime && *g.iniTime >= 0) t.iniTime = millis(*g.iniTime);
        takePositive(t.objectsCollisionRadius, g.objectsCollisionRadius);
        takePositiveMs(t.transitionTime, g.transitionTime);
        takePositive(t.playerCollisionRadius, g.playerCollisionRadius);
        if (g.gameOverExplosion && !g.gameOverExplosion->is_null())
            t.gameOverExplosion = engine::readFlag(&*g.gameOverExplosion);
        takePositiveMs(t.levelIncrease, g.levelIncrease);
        takePositiveMs(t.timeShieldAppear, g.timeShieldAppear);
        take(t.velIncrease, g.velIncrease);
    }
    // Outside the block above, so it also applies to a campaign that has no game variables.
    take(t.sharesReward, sponsored->sharesReward);
    return t;
}

OrbizoomState OrbizoomState::fresh(const OrbizoomTuning& t) {
    OrbizoomState s;
    // Current and base speed start equal, which is the state without a power-down.
    s.speed = s.baseSpeed = t.vel;
    s.quasmoSpeed = t.quasmo;
    return s;
}

} // namespace plinkora::orbizoom
