// The toast notice (see the header).
#include "app/core/toast.hpp"

#include "engine/engine.hpp"
#include "engine/shapes.hpp"
#include "engine/text.hpp"
#include "engine/transitions.hpp"

namespace plinkora {

namespace {

// Builds a notice group on the engine's top layer and drives its alpha with transitions that
// belong to the owner's scope: one in at once, one out after a delay. The fade out ends by
// removing the group, and destroyToast reuses it with no delay.
constexpr std::int64_t kFadeMs = 250;

void fadeOutAndRemove(engine::Engine& engine, engine::Scope& owner, const engine::GroupPtr& notice,
                      std::int64_t delayMs) {
    engine::TransitionParams out;
    out.time = kFadeMs;
    out.delay = delayMs;
    out.alpha = 0.0f;
    out.onComplete = [](engine::DisplayObject& o) { o.removeSelf(); };
    engine.transitions().to(notice, out, owner);
}

} // namespace

engine::GroupPtr newToast(engine::Engine& engine, engine::Scope& owner, std::string text, int durationMs) {
    engine::GroupPtr notice = engine::addGroup(&engine.topLayer());
    notice->setName("toast");
    engine::TextOptions opts;
    opts.text = std::move(text);
    opts.font = "bemio italic";
    opts.size = 16;
    // Created without a parent because its measured size decides the box: a label 100 wide and 20
    // high gets a box of 115 by 36. It joins the group after the box, so the text lies above the
    // white fill.
    const engine::TextPtr label = engine.addText(nullptr, opts, 0, 5);
    label->setFill(0, 0, 0);
    const auto box = engine::addRoundedRect(notice.get(), 0, 0, label->width() * 1.15f, label->height() + 16, 3);
    box->setFill(1, 1, 1);
    box->setStrokeColor(1, 1, 1);
    box->setStrokeWidth(4);
    notice->insert(label);
    notice->setPosition(engine.viewWidth() * 0.5f, engine.viewHeight() * 0.9f);

    notice->setAlpha(0);
    engine::TransitionParams in;
    in.time = kFadeMs;
    in.alpha = 1.0f;
    engine.transitions().to(notice, in, owner);
    // A negative duration plans no fade out, so the notice stays until something such as
    // destroyToast removes it.
    if (durationMs >= 0) fadeOutAndRemove(engine, owner, notice, durationMs);
    return notice;
}

void destroyToast(engine::Engine& engine, engine::Scope& owner, const engine::GroupPtr& notice) {
    if (notice) fadeOutAndRemove(engine, owner, notice, 0);
}

} // namespace plinkora
