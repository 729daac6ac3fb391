// Ending a run from outside the program (SIGTERM, SIGINT): the handler only records the
// signal; the frame loop and the script runner look at it and end as they otherwise would.
#pragma once

namespace engine {

// Records that `signal` asked the run to end; safe to call from a signal handler.
void requestInterrupt(int signal) noexcept;
// The signal that asked, or 0.
int interruptSignal() noexcept;
// Forgets a request (a test that made one).
void clearInterrupt() noexcept;
// Routes SIGTERM and SIGINT to requestInterrupt, in place of any handler installed before
// (SDL's turns them into a quit event that a headless run never reads).
void catchInterruptSignals();
// "SIGTERM", "SIGINT", or "a signal".
const char* signalName(int signal) noexcept;

} // namespace engine
