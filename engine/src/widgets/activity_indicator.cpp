// The activity indicator's view.
#include "engine/widgets/activity_indicator.hpp"

namespace engine {

ActivityIndicator::ActivityIndicator(Engine& engine, Group& layer) {
    const float w = engine.contentWidth(), h = engine.contentHeight();
    view_ = newGroup(&layer);
    view_->setName("activityIndicator");
    auto veil = newRect(view_.get(), w / 2, h / 2, w, h);
    veil->setFillColor(0, 0, 0, 0);
    veil->setHitTestable(true);
    veil->setName("activityIndicator_veil");
    veil->addTouchListener([](const TouchEvent&) { return true; });
    auto box = newRoundedRect(view_.get(), w / 2, h / 2, 84, 84, 12);
    box->setFillColor(0, 0, 0, 0.65f);
    SpinnerOptions s;
    s.width = s.height = 56;
    spinner_ = newSpinner(engine, view_.get(), s, w / 2, h / 2);
    view_->setVisible(false);
}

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
