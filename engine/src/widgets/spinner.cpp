// The spinner: its picture, or twelve fading dots drawn in its place.
#include "engine/widgets/spinner.hpp"

#include "engine/widgets/widget_names.hpp"

#include <cmath>

namespace engine {

// Turns one face, a picture or a group of drawn dots, by a fixed angle on each timer tick. The
// constructor settles which face it is, start() and stop() own the timer, and the timer's callback
// relies on face_ being set by then.
Spinner::Spinner(Engine& engine, SpinnerOptions opts) : engine_(engine), opts_(std::move(opts)) {
    if (!opts_.file.empty()) face_ = engine_.addImage(this, opts_.file, opts_.width, opts_.height, opts_.base);
    if (!face_) {
        auto dots = addGroup(this);
        const float r = std::min(opts_.width, opts_.height) / 2;
        // Dot 0 sits at the top and each next one 30 degrees further round, smaller and fainter:
        // dot 11 has radius 0.094r and alpha 0.23.
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 6;
            auto d = addCircle(dots.get(), -std::sin(a) * r * 0.72f, -std::cos(a) * r * 0.72f,
                               r * (0.16f - 0.006f * static_cast<float>(i)));
            d->setFill(1, 1, 1, 1.0f - 0.07f * static_cast<float>(i));
        }
        face_ = dots;
    }
}

Spinner::~Spinner() { scope_.end(); }

void Spinner::start() {
    if (timer_) return;
    timer_ = engine_.timers().schedule(
        opts_.incrementEvery, [this] { face_->setRotation(std::fmod(face_->rotation() + opts_.deltaAngle, 360.0f)); },
        scope_, 0);
}

void Spinner::stop() {
    if (!timer_) return;
    engine_.timers().cancel(timer_);
    // Clearing the id lets start() schedule again.
    timer_ = TimerId{};
}

SpinnerPtr addSpinner(Engine& engine, Group* parent, SpinnerOptions opts, float x, float y) {
    const std::string name = widgetName(parent, opts.id, "", "spinner");
    auto s = std::make_shared<Spinner>(engine, std::move(opts));
    s->setName(name);
    s->setPosition(x, y);
    if (parent) parent->insert(s);
    return s;
}

} // namespace engine
