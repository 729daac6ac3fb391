// Shared pieces of the screens.
#include "app/ui/screen_kit.hpp"

#include "app/ui/ui_colors.hpp"

namespace plinkora {

// Recognises the release of the back key and runs a veil for waiting: the constructor builds a
// hidden rectangle and spinner, and show and hide then switch the two together, so the spinner
// runs only while it is visible.
bool isBackRelease(const engine::PlatformEvent& ev) {
    return ev.type == engine::PlatformEvent::Type::key && ev.name == "back" && ev.phase == "up";
}

BusyVeil::BusyVeil(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, Look look)
    : alpha_(look.alpha) {
    const float W = engine.viewWidth(), H = engine.viewHeight();
    veil_ = engine::addRect(&parent, W / 2, H / 2, W, H);
    veil_->setFill(ui_color::veil);
    veil_->setVisible(false);
    veil_->setName("veil");
    // Answering true consumes the touch, so it does not go on to what lies beneath.
    if (look.takesTouches) veil_->addTouchListener([](const engine::TouchEvent&) { return true; }, owner);
    engine::SpinnerOptions so;
    so.id = "spinner";
    spinner_ = engine::addSpinner(engine, &parent, so, W / 2, H / 2);
    spinner_->setVisible(false);
}

void BusyVeil::show() {
    spinner_->setVisible(true);
    spinner_->start();
    veil_->setAlpha(alpha_);
    veil_->setVisible(true);
}

void BusyVeil::hide() {
    spinner_->stop();
    spinner_->setVisible(false);
    veil_->setVisible(false);
}

} // namespace plinkora
