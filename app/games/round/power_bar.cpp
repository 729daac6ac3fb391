// The power bar.
#include "app/games/round/power_bar.hpp"

namespace plinkora {

// Shows a bar whose width shrinks to zero over the given time and then calls back. start() cancels
// the running bar, adds a full one and hands it to a transition; completion clears the bar before
// the callback, which may therefore start another. cancel(), also used by the destructor, drops
// the bar without its callback.
PowerBar::PowerBar(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, PowerBarLook look)
    : engine_(engine), parent_(parent), owner_(owner), look_(look) {}

PowerBar::~PowerBar() { cancel(); }

void PowerBar::start(std::int64_t durationMs, std::function<void()> onEnd) {
    cancel();
    const float W = engine_.viewWidth(), H = engine_.viewHeight();
    bar_ = engine::addRect(&parent_, look_.left * W, look_.centreY * H, look_.width * W, look_.height * H);
    bar_->setAnchor(0, 0.5f); // shrinks towards its left edge
    bar_->setFill(look_.color);
    bar_->setName("power_bar");
    // cancel() has already raised the counter once: a first bar gets 2 and a second one 4, so a
    // late end carrying 2 is ignored.
    const std::uint64_t mine = ++generation_;
    engine::TransitionParams p;
    p.time = durationMs;
    p.width = 0.f;
    p.onComplete = [this, mine, onEnd = std::move(onEnd)](engine::DisplayObject&) {
        if (mine != generation_) return;
        if (bar_) bar_->removeSelf();
        bar_.reset();
        shrink_ = {};
        if (onEnd) onEnd();
    };
    shrink_ = engine_.transitions().to(bar_, std::move(p), owner_);
}

void PowerBar::cancel() {
    // Raised even when no bar is running, so no completion from before this call can match.
    ++generation_;
    if (shrink_) engine_.transitions().cancel(shrink_);
    shrink_ = {};
    if (bar_) bar_->removeSelf();
    bar_.reset();
}

} // namespace plinkora
