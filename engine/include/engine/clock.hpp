// One time source for the whole engine: a monotonic millisecond counter that the
// backends advance, and a wall clock that can be shifted on its own.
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

  private:
    std::int64_t nowMs_ = 0;
    double wallAtZero_ = 0;
    double wallShift_ = 0;
};

} // namespace engine
