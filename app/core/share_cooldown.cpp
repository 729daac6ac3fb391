// The share cooldown's starts and ticks.
#include "app/core/share_cooldown.hpp"

#include "app/core/campaign_offers.hpp"
#include "app/core/shared_state.hpp"

#include "engine/log.hpp"

namespace plinkora {

// Runs at most one countdown at a time, on a timer that ticks every second. Both start methods
// check their conditions and go through begin; each tick enters checkNextShare, which lowers the
// counter chosen by `kind_` and calls finish when it is used up. The counters live in the shared
// state, so other code can change them between ticks.
ShareCooldown::ShareCooldown(engine::Timers& timers, SharedState& state, engine::Scope& appScope)
    : timers_(timers), state_(state), appScope_(appScope) {}

// The timer's callback holds `this`, so it must not outlive the object.
ShareCooldown::~ShareCooldown() { timers_.cancel(timer_); }

bool ShareCooldown::startCampaign() {
    const CampaignRecord* r = currentRecord(state_);
    if (!isSponsored(state_) || !r || !(r->sharesTimer.value_or(0) > 0)) return false;
    begin(Kind::campaign);
    return true;
}

bool ShareCooldown::startPerShare() {
    if (!isSponsored(state_) || state_.shareForGame > 0 || state_.shareTime <= 0) return false;
    begin(Kind::perShare);
    return true;
}

void ShareCooldown::begin(Kind kind) {
    // Without this cancel a second start would leave two timers running, and the counter would
    // drop twice a second.
    timers_.cancel(timer_);
    kind_ = kind;
    timer_ = timers_.schedule(
        kTickMs, [this] { checkNextShare(); }, appScope_, 0);
    state_.timerShare = timer_;
    engine::logLine(std::string("share cooldown: ") + (kind == Kind::campaign ? "campaign" : "per share") + " start");
}

void ShareCooldown::checkNextShare() {
    if (!kind_) return;
    if (*kind_ == Kind::campaign) {
        // The campaign current at this tick, which need not be the one that started it.
        CampaignRecord* r = isSponsored(state_) ? currentRecord(state_) : nullptr;
        // Lowers the record itself, so a later start goes on from what is left. A value of 1
        // becomes 0 here and the next test ends the countdown in the same tick.
        if (r && r->sharesTimer.value_or(0) > 0) *r->sharesTimer -= 1;
        if (!r || r->sharesTimer.value_or(0) <= 0) {
            state_.shareTime = 0;
            finish();
        }
        return;
    }
    if (state_.shareTime > 0) {
        state_.shareTime -= 1;
        const int left = state_.shareTime;
        std::erase_if(listeners_, [](const Listener& l) { return !l.owner.alive(); });
        // A copy: a listener may add another, or end its owner, while it is called.
        const std::vector<Listener> now = listeners_;
        for (const Listener& l : now)
            if (l.owner.alive()) l.fn(left);
    }
    // Read again, because a listener may have changed `shareTime`.
    if (state_.shareTime <= 0) finish();
}

void ShareCooldown::finish() {
    timers_.cancel(timer_);
    timer_ = {};
    kind_.reset();
    state_.timerShare.reset();
    engine::logLine("share cooldown: ended");
}

void ShareCooldown::addTickListener(std::function<void(int)> fn, const engine::Scope& owner) {
    listeners_.push_back({std::move(fn), owner.token()});
}

std::string ShareCooldown::labelText(int secondsLeft) {
    return "SHARES RESTANTES:        " + std::to_string(secondsLeft) + "s";
}

} // namespace plinkora
