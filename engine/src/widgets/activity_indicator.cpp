// The activity indicator's view.
#include "engine/widgets/activity_indicator.hpp"

namespace engine {

// Builds a hidden overlay, made of a veil that swallows touches, a box and a spinner, which show()
// and hide() then switch together with the animation.
ActivityIndicator::ActivityIndicator(Engine& engine, Group& layer) {
    const float w = engine.viewWidth(), h = engine.viewHeight();
    view_ = addGroup(&layer);
    view_->setName("activityIndicator");
    auto veil = addRect(view_.get(), w / 2, h / 2, w, h);
    veil->setFill(0, 0, 0, 0);
    // The veil is fully transparent yet has to receive touches, so that its listener can keep them
    // from what lies beneath.
    veil->setHitTestable(true);
    veil->setName("activityIndicator_veil");
    veil->addTouchListener([](const TouchEvent&) { return true; }, scope_);
    auto box = addRoundedRect(view_.get(), w / 2, h / 2, 84, 84, 12);
    box->setFill(0.1f, 0.11f, 0.14f, 0.96f); // nearly opaque: what lies beneath must not read through
    SpinnerOptions s;
    s.width = s.height = 56;
    spinner_ = addSpinner(engine, view_.get(), s, w / 2, h / 2);
    view_->setVisible(false);
}

// The layer was given the view as well, so it is removed there explicitly.
ActivityIndicator::~ActivityIndicator() { view_->removeSelf(); }

void ActivityIndicator::show() {
    view_->setVisible(true);
    spinner_->start();
}

void ActivityIndicator::hide() {
    view_->setVisible(false);
    spinner_->stop();
}

} // namespace engine
