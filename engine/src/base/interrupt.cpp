// The interrupt request: one flag for the process, as signals are delivered to it.
#include "engine/interrupt.hpp"

#include <csignal>

namespace engine {

namespace {
volatile std::sig_atomic_t requested = 0;

extern "C" void onInterruptSignal(int signal) { requestInterrupt(signal); }
} // namespace

void requestInterrupt(int signal) noexcept { requested = signal; }

int interruptSignal() noexcept { return requested; }

void clearInterrupt() noexcept { requested = 0; }

void catchInterruptSignals() {
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the loop notices the request at its next frame.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

const char* signalName(int signal) noexcept {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}

} // namespace engine
