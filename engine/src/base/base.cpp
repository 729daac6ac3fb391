// Clock, scope, log and random generator: the engine's dependency-free base.
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/scope.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace engine {

// ---- Clock ----

namespace {
// Keeps app time apart from system time: a Clock counts milliseconds that move only through
// advance, and derives wall time and dates by adding an anchor taken from the system or from
// setWall. A Scope holds cancel functions and runs them once, newest first, when it ends. The log
// and its sinks share one process-wide state, so a sink hears the lines of all callers until it is
// removed by its id.
double systemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
} // namespace

Clock::Clock() : wallAtZero_(systemSeconds()) {}

void Clock::advance(std::int64_t ms) {
    // Zero and negative steps are ignored, so app time cannot run backwards.
    if (ms > 0) nowMs_ += ms;
}

double Clock::wallSeconds() const { return wallAtZero_ + wallShift_ + static_cast<double>(nowMs_) / 1000.0; }

double Clock::wireSeconds() const { return wireFromSystem_ ? systemSeconds() + wallShift_ : wallSeconds(); }

void Clock::setWall(double secondsSinceEpoch) {
    // Subtracts the app time already passed: with nowMs_ at 5000, setWall(100) stores 95, and
    // wallSeconds gives 95 + 5 = 100.
    wallAtZero_ = secondsSinceEpoch - static_cast<double>(nowMs_) / 1000.0;
    wallShift_ = 0;
}

namespace {
CalendarDate fromTm(const std::tm& t) {
    return CalendarDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}
} // namespace

CalendarDate Clock::localDate() const {
    // floor also rounds down before the epoch, where a cast alone would turn -0.5 into 0 instead
    // of -1.
    std::time_t s = static_cast<std::time_t>(std::floor(wallSeconds()));
    std::tm t{};
    localtime_r(&s, &t);
    return fromTm(t);
}

CalendarDate Clock::utcDate() const {
    std::time_t s = static_cast<std::time_t>(std::floor(wallSeconds()));
    std::tm t{};
    gmtime_r(&s, &t);
    return fromTm(t);
}

// ---- Scope ----

Scope::Scope() : alive_(std::make_shared<const bool>(true)) {}
Scope::~Scope() { end(); }

void Scope::end() {
    if (!alive_) return;
    // Reset before the cancels run: a repeated end() then returns at once, and an onEnd called by
    // a cancel runs its function directly.
    alive_.reset();
    // Cancels may register nothing new (the scope is dead), so a plain swap is safe.
    auto cancels = std::move(cancels_);
    cancels_.clear();
    for (auto it = cancels.rbegin(); it != cancels.rend(); ++it) {
        if (*it) (*it)();
    }
}

void Scope::onEnd(std::function<void()> cancel) {
    if (!alive_) {
        if (cancel) cancel();
        return;
    }
    cancels_.push_back(std::move(cancel));
}

// ---- Log ----

namespace {
struct LogState {
    std::map<int, LogSink> sinks;
    std::set<std::string> missing;
    int nextId = 1;
    bool toStdout = true;
};
LogState& logState() {
    static LogState s;
    return s;
}
} // namespace

void logLine(std::string_view line) {
    auto& s = logState();
    if (s.toStdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Copy so a sink may remove itself while being called.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks)
        sink(line);
}

void logMissingAsset(std::string_view path) {
    auto& s = logState();
    // A path is logged once, until resetMissingAssets forgets it.
    if (!s.missing.insert(std::string(path)).second) return;
    logLine("missing asset: " + std::string(path));
}

void resetMissingAssets() { logState().missing.clear(); }

int addLogSink(LogSink sink) {
    auto& s = logState();
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) { logState().sinks.erase(id); }
void setLogToStdout(bool enabled) { logState().toStdout = enabled; }

// ---- Random ----

double Random::next() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

std::int64_t Random::range(std::int64_t lo, std::int64_t hi) {
    // The distribution requires lo <= hi, so a reversed range gives lo. Both ends can be drawn.
    if (hi < lo) return lo;
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(gen_);
}

} // namespace engine
