// The round clock of munchora: the countdown of a run, measured on the device's wall clock in
// whole seconds and backed by a second count kept by a 200 ms timer; it ends a run at once when
// the wall clock jumps. It shows the seconds left in a header and a coloured time bar, and adds
// each run's seconds to the analytics totals. One clock for the app run: its hundredths, its
// record of the last shrink and its tick carry over from round to round.
#pragma once

#include "engine/audio.hpp"
#include "engine/group.hpp"
#include "engine/listener_id.hpp"
#include "engine/scope.hpp"
#include "engine/shapes.hpp"
#include "engine/text.hpp"
#include "engine/timers.hpp"
#include "engine/transitions.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Engine;
}

namespace plinkora {
struct SharedState;
class Sounds;
} // namespace plinkora

namespace plinkora::munchora {

class RoundClock {
  public:
    static constexpr int kBackupTickMs = 200;
    static constexpr double kBackupStep = 0.225; // per tick: 1.125 times real time
    static constexpr int kTickChannel = 2;       // the one channel the sound switches leave free
    static constexpr const char* kTickSound = "sounds/ticks.mp3";
    static constexpr const char* kFont = "ProximaNova-Bold";

    struct Deps {
        engine::Engine& engine;
        engine::Audio& audio;
        Sounds& sounds;
        SharedState& state;
        // The round's `endTime`, once at the end of every run.
        std::function<void()> endTime;
    };
    explicit RoundClock(Deps deps);
    ~RoundClock();
    RoundClock(const RoundClock&) = delete;
    RoundClock& operator=(const RoundClock&) = delete;

    // Builds the clock's view in `group` (back bar, time bar, header, time text at (x + 10, y)),
    // clears the ended and run-started flags and starts colouring the bar.
    void newTimeText(engine::Group& group, float x, float y, float fontSize);
    // A run of n - 50 seconds.
    void startTimeHour(double n);
    // A bonus of n + 0.8 seconds.
    void plusTimeHour(double n);
    // Halves the time left.
    void halfTimeHour();
    // Ends the current run now (once).
    void endGameTimeHour();
    // Restarts the bar's shrink: kind 1 may grow it first, kind 4 shrinks it first.
    void timeBar(int kind = 1);
    // The round's view is going: drops the per-frame work, the backup timer, the bar's
    // shrink and colouring and the view, without ending the run (no totals, no final sound,
    // no `timeOver`, no `endTime`). The record of the last shrink stays.
    void stop();

    // Seconds left by the wall clock (target minus the current reading).
    std::int64_t remaining() const;
    double backupCounter() const { return backup_; }
    bool ended() const { return ended_; }
    bool runStarted() const { return runStarted_; }
    bool tickPlaying() const { return tickPlaying_; }
    int hundredths() const { return hundredths_; }
    std::shared_ptr<engine::RectShape> timeBarShape() const { return bar_.lock(); }
    std::shared_ptr<engine::Text> timeText() const { return timetxt_.lock(); }

  private:
    std::int64_t reading() const;
    void frameStep();
    void colourBar();
    void endGaming();
    bool clockChanged(std::int64_t now) const;
    void playTick();
    void stopTick();
    void removeFrameStep();
    void stopBackupTimer();

    Deps d_;
    engine::AudioHandle tickSound_;
    std::int64_t startTime_ = 0;
    std::int64_t targetTime_ = 0;
    double backup_ = 0;
    engine::TimerId backupTimer_;
    bool ended_ = false;
    bool runStarted_ = false;
    std::optional<std::int64_t> previousReading_;
    int framesOfRun_ = 0;
    bool tickPlaying_ = false;
    int tickPlay_ = 0; // which play the flag belongs to
    int hundredths_ = 99;
    std::optional<engine::TransitionId> shrink_;
    engine::ListenerId stepListener_;
    engine::ListenerId colourListener_;
    std::weak_ptr<engine::Text> timetxt_;
    std::weak_ptr<engine::RectShape> bar_;
    engine::Scope scope_; // the clock is app-wide: what it registers lives as long as it does
};

} // namespace plinkora::munchora
