// The round clock: three clocks race to end a run (the wall clock, the backup timer and the
// frames' clock-change checks); the ended flag lets only the first one end it.
#include "app/games/munchora/round_clock.hpp"

#include "app/core/shared_state.hpp"
#include "app/core/sounds.hpp"

#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace plinkora::munchora {

namespace {

// Sums such as 1.2 + 0.8 must give their whole seconds even when the double falls just short.
constexpr double kSlack = 1e-9;

// The slack goes in before the floor, so 1.9999999999 counts as 2 while 2.8 still gives 2.
std::int64_t wholeSeconds(double s) { return static_cast<std::int64_t>(std::floor(s + kSlack)); }

// The view, as fractions of the content area.
constexpr float kBackBarWidth = 0.93f, kBarHeight = 0.025f, kBackBarX = 0.52f, kBarY = 0.102f;
constexpr float kBarStartWidth = 0.6f, kBarLeft = 0.06f;
constexpr float kHeaderHeight = 0.12f, kHeaderY = 0.066f;
// Restarting the bar: grow (below the cap) or cut.
constexpr float kBarGrow = 0.1f, kBarCap = 0.93f, kBarCut = 0.15f;
// Colour bands by the bar's width in content units.
constexpr float kGreenAbove = 180, kYellowAbove = 100;

} // namespace

// Deps is moved into d_ first and the tick sound is then loaded through d_, since the parameter no
// longer holds its contents.
RoundClock::RoundClock(Deps deps) : d_(std::move(deps)), tickSound_(d_.audio.loadSound(kTickSound)) {}

// The callbacks registered with scope_ capture this, so the scope ends before any member is
// destroyed.
RoundClock::~RoundClock() { scope_.end(); }

// Fractions of a second are dropped: a 10-second run started at 100.9 reads 100, aims at 110 and
// so lasts 9.1 real seconds.
std::int64_t RoundClock::reading() const {
    return static_cast<std::int64_t>(std::floor(d_.engine.clock().wallSeconds()));
}

std::int64_t RoundClock::remaining() const { return targetTime_ - reading(); }

void RoundClock::newTimeText(engine::Group& group, float x, float y, float fontSize) {
    engine::Engine& e = d_.engine;
    const float w = e.viewWidth(), h = e.viewHeight();
    // Without this, a second round would leave two colouring listeners running, with only the
    // newer one still known by its id.
    if (colourListener_) e.removeFrameListener(colourListener_);

    auto back = engine::addRect(&group, kBackBarX * w, kBarY * h, kBackBarWidth * w, kBarHeight * h);
    back->setFill(1, 1, 1);
    auto bar = engine::addRect(&group, kBarLeft * w, kBarY * h, kBarStartWidth * w, kBarHeight * h);
    // Anchored at its left edge, so a change of width moves only the right end.
    bar->setAnchor(0, 0.5f);
    bar->setFill(0, 0.8f, 0);
    bar_ = bar;
    const std::string game = d_.state.actualGame.value_or("munchora");
    if (auto header = e.addImage(&group, "images/" + game + "/scene/3_game/header_base.png", w, kHeaderHeight * h))
        header->setPosition(0.5f * w, kHeaderY * h);
    auto text = e.addText(&group, {"10.00s", kFont, fontSize + 6}, x + 10, y);
    text->setFill(0.8f, 0, 0);
    timetxt_ = text;

    ended_ = false;
    // A run that ends before startTimeHour was called then adds nothing to the play-time totals.
    runStarted_ = false;
    colourListener_ = e.addFrameListener([this] { colourBar(); }, scope_);
}

// Runs each frame and takes itself off once the bar is gone. The bounds are exclusive: a width of
// exactly 180 is yellow and exactly 100 is red.
void RoundClock::colourBar() {
    auto bar = bar_.lock();
    if (!bar || bar->detachedFromStage()) {
        d_.engine.removeFrameListener(colourListener_);
        colourListener_ = {};
        return;
    }
    const float width = bar->width();
    if (width > kGreenAbove)
        bar->setFill(0, 0.9f, 0);
    else if (width > kYellowAbove)
        bar->setFill(0.9f, 0.9f, 0);
    else
        bar->setFill(0.91f, 0, 0);
}

// The argument carries an offset of 50: n = 60 sets the target 10 s ahead and the backup count to
// 10. The backup loses 0.225 per 200 ms tick, so it would run out after 45 ticks, about 9 s. With
// n at 50 or less the target equals the start and the next frame ends the run.
void RoundClock::startTimeHour(double n) {
    startTime_ = reading();
    ended_ = false;
    runStarted_ = true;
    d_.state.resume = true;
    backup_ = n - 50;
    targetTime_ = startTime_ + (n > 50 ? wholeSeconds(n - 50) : 0);
    // A timer still active is kept and simply counts down the new value; a second one would drain
    // the backup twice as fast.
    if (!d_.engine.timers().active(backupTimer_)) {
        backupTimer_ = d_.engine.timers().schedule(
            kBackupTickMs,
            [this] {
                backup_ -= kBackupStep;
                if (backup_ <= kSlack) {
                    stopBackupTimer();
                    endGaming();
                }
            },
            scope_, 0);
    }
    if (!stepListener_) stepListener_ = d_.engine.addFrameListener([this] { frameStep(); }, scope_);
    timeBar(1);
}

// Compares the second of the minute in two successive frames, which may stay or advance by one: 59
// to 0 passes, 40 to 43 does not. The first two frames of a run are exempt.
bool RoundClock::clockChanged(std::int64_t now) const {
    if (framesOfRun_ < 3 || !previousReading_) return false;
    const std::int64_t prev = *previousReading_;
    // Set back by whole minutes keeps the second, so a large step back is caught on its own.
    if (now <= prev - 120) return true;
    // The remainder of a negative number is negative in C++, so adding 60 and reducing again keeps
    // the result in 0 to 59.
    const auto second = [](std::int64_t t) { return ((t % 60) + 60) % 60; };
    const std::int64_t a = second(prev), b = second(now);
    return !(b == a || b == a + 1 || (a == 59 && b == 0));
}

void RoundClock::frameStep() {
    const std::int64_t now = reading();
    const std::int64_t r = targetTime_ - now;
    ++framesOfRun_;
    if (clockChanged(now)) {
        endGaming();
        return;
    }
    previousReading_ = now;

    // Exactly 3 seconds left changes nothing, so the tick neither starts nor stops there. Above 3,
    // as after a bonus, it is silenced.
    if (r < 3 && !tickPlaying_ && d_.sounds.isMusicOn())
        playTick();
    else if (r > 3 && tickPlaying_)
        stopTick();

    if (auto text = timetxt_.lock()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld.%02ds", static_cast<long long>(std::max<std::int64_t>(r, 0)), hundredths_);
        text->setText(buf);
    }
    // The hundredths are not measured: they drop by one per frame and wrap from 0 to 99, whatever
    // the clock reads.
    hundredths_ = hundredths_ == 0 ? 99 : hundredths_ - 1;

    if (r <= 0) endGaming();
}

void RoundClock::playTick() {
    // The number ties a completion to its own play, so a late one from an earlier play cannot
    // clear the flag of the current one.
    const int play = ++tickPlay_;
    engine::PlayOptions opts;
    opts.channel = kTickChannel;
    // The completion belongs to the clock, which outlives every round: the flag always clears.
    tickPlaying_ = d_.audio.play(
                       tickSound_, opts,
                       [this, play](const engine::AudioCompletion&) {
                           if (play == tickPlay_) tickPlaying_ = false;
                       },
                       scope_) != 0;
}

void RoundClock::stopTick() {
    // Raised before the stop, so a completion that the stop sets off is already out of date.
    ++tickPlay_;
    tickPlaying_ = false;
    d_.audio.stop(kTickChannel);
}

void RoundClock::removeFrameStep() {
    if (stepListener_) d_.engine.removeFrameListener(stepListener_);
    stepListener_ = {};
}

void RoundClock::stopBackupTimer() {
    d_.engine.timers().cancel(backupTimer_);
    backupTimer_ = {};
}

void RoundClock::endGaming() {
    if (ended_) return;
    // Set first, so that whatever `endTime` sets off cannot end the same run twice.
    ended_ = true;
    removeFrameStep();
    if (runStarted_) {
        const std::int64_t now = reading();
        // The first total takes the seconds really elapsed, the second the planned length with
        // bonuses and halvings. A run from 100 with its target moved to 112 but ended at 105 adds
        // 5 and 12.
        d_.state.timeGamePlay += static_cast<double>(now - startTime_);
        d_.state.timeGamePlay2 += static_cast<double>(targetTime_ - startTime_);
    }
    d_.sounds.playFinalSound();
    if (auto bar = bar_.lock()) bar->setWidth(0);
    d_.state.timeOver = true;
    // The shrink and the backup timer are cancelled after this call, so a run started from inside
    // endTime would lose both.
    if (d_.endTime) d_.endTime();
    if (shrink_) d_.engine.transitions().cancel(*shrink_);
    // The next run must not compare its first readings with the last one of this run.
    previousReading_.reset();
    framesOfRun_ = 0;
    if (auto text = timetxt_.lock()) text->setText("0.00s");
    stopBackupTimer();
}

void RoundClock::endGameTimeHour() { endGaming(); }

// The target moves by whole seconds, the backup by the full bonus: n = 2 adds 2 s to the one and
// 2.8 to the other.
void RoundClock::plusTimeHour(double n) {
    const double bonus = n + 0.8;
    targetTime_ += wholeSeconds(bonus);
    backup_ += bonus;
    d_.state.timePlay += bonus;
    timeBar(1);
}

void RoundClock::halfTimeHour() {
    const std::int64_t r = remaining();
    d_.state.timeLost += static_cast<double>(r) / 2;
    // Integer division favours the player: 7 seconds left become 4, and a single second stays.
    if (r > 0) targetTime_ -= r / 2;
    backup_ /= 2;
    timeBar(4);
}

void RoundClock::timeBar(int kind) {
    const std::int64_t r = remaining();
    engine::Transitions& tr = d_.engine.transitions();
    auto bar = bar_.lock();
    const float w = d_.engine.viewWidth();
    // The record survives the end of a run, so after a continue the bar, set to width 0, grows to
    // a tenth of the view before shrinking again.
    if (shrink_ && kind == 1 && !ended_) {
        tr.cancel(*shrink_);
        shrink_.reset();
        // A test before growing, not a clamp: the bar can end just under 1.03 W.
        if (bar && bar->width() < kBarCap * w) bar->setWidth(bar->width() + kBarGrow * w);
    }
    if (shrink_ && kind == 4) {
        tr.cancel(*shrink_);
        shrink_.reset();
        if (bar) bar->setWidth(std::max(0.0f, bar->width() - kBarCut * w));
    }
    if (!ended_ && bar) {
        engine::TransitionParams p;
        // The shrink lasts the seconds left, in milliseconds, so the bar reaches 0 along with the
        // clock: 8 s gives 8000.
        p.time = std::max<std::int64_t>(r, 0) * 1000;
        p.width = 0;
        shrink_ = tr.to(bar, p, scope_);
    }
}

void RoundClock::stop() {
    removeFrameStep();
    previousReading_.reset();
    framesOfRun_ = 0;
    stopBackupTimer();
    if (shrink_) d_.engine.transitions().cancel(*shrink_);
    if (colourListener_) d_.engine.removeFrameListener(colourListener_);
    colourListener_ = {};
    bar_.reset();
    timetxt_.reset();
    // Any endGaming call that still arrives after the view has gone returns at once.
    ended_ = true;
}

} // namespace plinkora::munchora
