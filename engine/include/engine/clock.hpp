// One time source for the whole engine: a monotonic millisecond counter that the
// backends advance, and a wall clock that can be shifted on its own.
//
// Which reading is which, and why:
// - now() is app time. The window ticks it from the system; headless, each frame moves it
//   by a frame, however long the frame really took, so tests and scripts are deterministic
//   (the automation mode keeps it from outrunning real time while a transfer is in flight).
// - wallSeconds() and the calendar dates are the device's wall clock as the game sees it: it
//   moves with now(), so a script that waits ten minutes of app time sees ten minutes pass.
//   Every rule that compares the wall clock with the app's own counters uses it (the round
//   clock's tamper check, share cooldowns, the 30-day Facebook rule, campaign countdowns),
//   and they stay consistent with the timers.
// - wireSeconds() is what goes to other machines (OAuth timestamps, analytics time fields):
//   a server compares it with its own clock, so it must be the real time even when a script
//   has waited hours of app time in seconds. With setWireFromSystem(true) (the program's runs)
//   it reads the system clock; otherwise (tests) it equals wallSeconds(). A shift of the wall
//   clock moves both readings, as a player's change of the device clock would.
#pragma once

#include <cstdint>
#include <ctime>

namespace engine {

struct CalendarDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4; // 0 = Sunday
};

class Clock {
  public:
    // Starts at 0 ms; wall time starts at the system's wall time unless set.
    Clock();

    // Milliseconds since start. Never goes backwards.
    std::int64_t now() const { return nowMs_; }
    // Advances the monotonic clock (and wall time with it). Negative steps are ignored.
    void advance(std::int64_t ms);

    // Seconds since the epoch, including any shift.
    double wallSeconds() const;
    // Local calendar date of wallSeconds() (in the TZ of the process).
    CalendarDate localDate() const;
    // UTC calendar date of wallSeconds().
    CalendarDate utcDate() const;
    // Moves wall time alone, as a player changing the device clock would.
    void shiftWall(double seconds) { wallShift_ += seconds; }
    // Sets the wall time that corresponds to now(); later advances move it along.
    void setWall(double secondsSinceEpoch);

    // Seconds since the epoch for what is sent to other machines (see above).
    double wireSeconds() const;
    void setWireFromSystem(bool on) { wireFromSystem_ = on; }
    bool wireFromSystem() const { return wireFromSystem_; }

  private:
    std::int64_t nowMs_ = 0;
    double wallAtZero_ = 0;
    double wallShift_ = 0;
    bool wireFromSystem_ = false;
};

} // namespace engine
