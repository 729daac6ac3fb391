// The entry screens' flag waiter.
#include "app/ui/flag_waiter.hpp"

#include <utility>

namespace plinkora {

void FlagWaiter::wait(std::function<bool()> holds, std::function<void()> then) {
    cancel();
    const unsigned generation = ++generation_;
    id_ = engine_.addFrameListener(
        [this, generation, holds = std::move(holds), then = std::move(then)] {
            if (generation != generation_ || !holds()) return;
            // Copied out first: the step it runs may start the next wait, which replaces
            // this listener (and the closure that holds `then`).
            auto next = then;
            cancel();
            if (next) next();
        },
        owner_);
}

void FlagWaiter::cancel() {
    if (id_) engine_.removeFrameListener(id_);
    id_ = {};
    ++generation_;
}

} // namespace plinkora
