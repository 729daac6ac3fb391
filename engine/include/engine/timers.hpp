// Timers on the engine clock: once, a given number of times, or without end; cancel,
// pause and resume by handle. Handles are never reused, so a stale one is harmless.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace engine {

class Clock;
class Scope;

struct TimerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TimerId&) const = default;
};

struct TimerEvent {
    TimerId id;
    int count = 0; // 1 on the first firing
};

class Timers {
  public:
    explicit Timers(const Clock& clock);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Fires `fn` every `delayMs` (first at registration time + delayMs), `iterations`
    // times (0 = without end), at most once per frame. The owner's end cancels it.
    // Firing k is due at start + k * delayMs (no drift).
    TimerId schedule(std::int64_t delayMs, std::function<void(const TimerEvent&)> fn, Scope& owner, int iterations = 1);
    TimerId schedule(std::int64_t delayMs, std::function<void()> fn, Scope& owner, int iterations = 1);
    // Safe twice, after the timer finished, and from inside its own call.
    void cancel(TimerId id);
    void pause(TimerId id);
    void resume(TimerId id);
    bool active(TimerId id) const; // registered and not finished or cancelled
    bool paused(TimerId id) const;
    std::size_t count() const { return timers_.size(); }

    // Fires what is due at the clock's now(); the frame loop calls it once per frame.
    void update();

  private:
    struct Timer {
        std::int64_t delay;
        std::int64_t due;
        int iterations;
        int fired = 0;
        bool paused = false;
        std::int64_t remaining = 0;
        std::function<void(const TimerEvent&)> fn;
    };
    const Clock& clock_;
    std::map<std::uint64_t, Timer> timers_; // ordered by id = registration order
    std::uint64_t nextId_ = 1;
    std::shared_ptr<bool> alive_;
};

} // namespace engine
