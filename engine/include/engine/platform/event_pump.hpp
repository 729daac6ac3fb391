// Hands platform-service events to the frame loop: work posted now runs in the input
// phase of the next frame, so no service calls back into its caller from inside a call.
#pragma once

#include "engine/scope.hpp"

#include <deque>
#include <functional>

namespace engine {

class Engine;

namespace detail {

class EventPump {
  public:
    // The engine must outlive the pump.
    explicit EventPump(Engine& engine);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Runs `fn` on the next frame, after the work posted before it. Work posted while the
    // queue runs waits for the frame after.
    void post(std::function<void()> fn);
    bool idle() const { return queue_.empty(); }

  private:
    void run();
    Engine& engine_;
    Scope scope_;
    std::deque<std::function<void()>> queue_;
};

} // namespace detail
} // namespace engine
