// The share cooldown: one app-wide timer that keeps the second-chance overlay's share offer
// closed for a while, counting either the current campaign's `sharesTimer` (started by the
// campaign home at every show) or the per-share `shareTime` (started by the share offer
// after a confirmed share). It belongs to no scene, so it goes on across scene changes.
#pragma once

#include "engine/scope.hpp"
#include "engine/timers.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plinkora {

struct SharedState;

class ShareCooldown {
  public:
    enum class Kind { campaign, perShare };
    static constexpr std::int64_t kTickMs = 1000;

    // `appScope` is the App's own: the timer lives as long as the App.
    ShareCooldown(engine::Timers& timers, SharedState& state, engine::Scope& appScope);
    ~ShareCooldown();
    ShareCooldown(const ShareCooldown&) = delete;
    ShareCooldown& operator=(const ShareCooldown&) = delete;

    // `TimerNextShare`, the campaign start: when a sponsored campaign is current and its
    // record's `sharesTimer` is above 0, replaces any running countdown with one of the
    // campaign counter. Otherwise nothing changes. True when it started.
    bool startCampaign();
    // `TimerNextShare`, the per-share start: when a sponsored campaign is current, its game's
    // share limit `shareForGame` is 0 or less and `shareTime` is above 0, replaces any
    // running countdown with one of `shareTime`. True when it started.
    bool startPerShare();
    // `checkNextShare`: one tick of the running countdown (the timer calls it every second).
    void checkNextShare();

    bool running() const { return kind_.has_value(); }
    std::optional<Kind> kind() const { return kind_; }

    // Heard after each per-share tick with the seconds left, down to 0, while `owner` lives:
    // the second-chance overlay writes its share label with it.
    void addTickListener(std::function<void(int secondsLeft)> fn, const engine::Scope& owner);
    // The share label while `shareTime` counts: "SHARES RESTANTES:", eight blanks, the
    // seconds and "s".
    static std::string labelText(int secondsLeft);

  private:
    void begin(Kind kind);
    void finish();

    struct Listener {
        std::function<void(int)> fn;
        engine::ScopeToken owner;
    };
    engine::Timers& timers_;
    SharedState& state_;
    engine::Scope& appScope_;
    std::optional<Kind> kind_;
    engine::TimerId timer_;
    std::vector<Listener> listeners_;
};

} // namespace plinkora
