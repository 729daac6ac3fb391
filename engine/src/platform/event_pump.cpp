// The frame-phase queue every platform service delivers its events through.
#include "engine/platform/event_pump.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"

#include <exception>
#include <string>

namespace engine::detail {

EventPump::EventPump(Engine& engine) : engine_(engine) {
    engine_.addFrameHook(
        FramePhase::input, [this] { run(); }, scope_);
}

EventPump::~EventPump() { scope_.end(); }

void EventPump::post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }

void EventPump::run() {
    std::deque<std::function<void()>> now;
    now.swap(queue_);
    for (auto& fn : now) {
        // One failing listener must not swallow the events queued behind it.
        try {
            if (fn) fn();
        } catch (const std::exception& e) {
            logLine(std::string("[platform] event listener failed: ") + e.what());
        } catch (...) {
            logLine("[platform] event listener failed");
        }
    }
}

} // namespace engine::detail
