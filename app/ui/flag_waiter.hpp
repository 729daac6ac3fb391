// The flag waiter of the entry screens: a per-frame listener owned by its screen that looks
// at one condition once per frame, from the frame after it is registered, and when it holds
// removes itself and runs the next step. It dies with its screen, whatever the way out.
#pragma once

#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <functional>

namespace plinkora {

class FlagWaiter {
  public:
    // `owner` is the screen's scope: its end removes the listener.
    FlagWaiter(engine::Engine& engine, engine::Scope& owner) : engine_(engine), owner_(owner) {}
    ~FlagWaiter() { cancel(); }
    FlagWaiter(const FlagWaiter&) = delete;
    FlagWaiter& operator=(const FlagWaiter&) = delete;

    // Replaces any wait in progress. The caller clears the flag before, and starts the action
    // that sets it after, in the same frame: the first look comes on the next frame, so even a
    // flag set at once is seen one frame later and a step never runs inside its cause.
    void wait(std::function<bool()> holds, std::function<void()> then);
    void cancel();
    bool waiting() const { return static_cast<bool>(id_); }

  private:
    engine::Engine& engine_;
    engine::Scope& owner_;
    engine::ListenerId id_;
    unsigned generation_ = 0;
};

} // namespace plinkora
