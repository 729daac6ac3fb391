// The power notice.
#include "app/games/round/power_notice.hpp"

namespace plinkora {

// Plays a pop-up word as a chain of four transitions on one text object. show clears the earlier
// notice, builds the text at scale zero and starts step 0; each step's completion starts the next,
// and the last one removes the text. generation_ ties a chain to its show call, so completions of
// an older chain do nothing.
PowerNotice::PowerNotice(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, PowerNoticeLook look)
    : engine_(engine), parent_(parent), owner_(owner), look_(std::move(look)) {}

PowerNotice::~PowerNotice() { cancel(); }

void PowerNotice::show(const std::string& text) {
    cancel();
    engine::TextOptions o;
    o.text = text;
    o.font = look_.font;
    o.size = look_.size;
    o.align = engine::TextAlign::center;
    text_ = engine_.addText(&parent_, o, look_.x * engine_.viewWidth(), look_.y * engine_.viewHeight());
    if (!text_) return;
    text_->setName("power_notice");
    if (look_.fill) text_->setFill(*look_.fill);
    text_->setScale(0, 0);
    // On a new object cancel raises the generation to 1 and this line to 2, so all four steps of
    // the first notice carry 2.
    runStep(0, ++generation_);
}

void PowerNotice::runStep(int step, std::uint64_t mine) {
    step_ = step;
    engine::TransitionParams p;
    p.time = look_.stepMs;
    switch (step) {
    case 0: p.xScale = p.yScale = kGrowScale; break;
    case 1: p.xScale = p.yScale = kShrinkScale; break;
    case 2: p.xScale = p.yScale = 1.f; break;
    default: p.alpha = 0.f; break;
    }
    p.onComplete = [this, step, mine](engine::DisplayObject&) {
        if (mine != generation_) return;
        if (step < 3) {
            runStep(step + 1, mine);
            return;
        }
        if (text_) text_->removeSelf();
        text_.reset();
        running_ = {};
        step_ = 0;
    };
    running_ = engine_.transitions().to(text_, std::move(p), owner_);
}

void PowerNotice::cancel() {
    // Raised before the transition is cancelled, so a completion that ran during that call would
    // already be stale.
    ++generation_;
    if (running_) engine_.transitions().cancel(running_);
    running_ = {};
    if (text_) text_->removeSelf();
    text_.reset();
    step_ = 0;
}

} // namespace plinkora
