// Buttons: looks, the press cycle and the hand-off to an enclosing scrolling area.
#include "engine/widgets/button.hpp"

#include "engine/widgets/scroll_view.hpp"
#include "engine/widgets/widget_names.hpp"

namespace engine {

namespace {
// Builds a button from two stacked looks, normal and pressed, plus an optional label, and turns
// touches into press, release and cancel callbacks. The constructor picks pictures or drawn
// shapes, and showPressed then switches which look is visible. A touch that begins takes the focus
// and sets pressed_; it ends in a release inside the button, in a cancel, or in a hand-over to an
// enclosing Scroller. Listeners are called after the button's own state has been updated.
Color times(const Color& a, const Color& b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
} // namespace

Button::Button(Engine& engine, ButtonOptions opts) : engine_(engine), opts_(std::move(opts)), enabled_(opts_.enabled) {
    if (!opts_.defaultFile.empty()) {
        normal_ = engine_.addImage(this, opts_.defaultFile, opts_.width, opts_.height, opts_.base);
        if (normal_ && !opts_.overFile.empty())
            over_ = engine_.addImage(this, opts_.overFile, opts_.width, opts_.height, opts_.base);
        // True only when a separate pressed picture was loaded; setFillTint relies on it to know
        // whether the pressed look must be darkened.
        pictures_ = normal_ && over_;
        if (normal_ && !over_) { // no pressed picture: the normal one, darkened
            over_ = engine_.addImage(this, opts_.defaultFile, opts_.width, opts_.height, opts_.base);
            if (over_) static_cast<Paintable*>(over_.get())->setFill(0.7f, 0.7f, 0.7f);
        }
    }
    // Without a normal picture the pressed one is not tried either, so both looks are drawn and
    // match each other.
    if (!normal_) { // no picture (or a missing one): drawn
        normal_ = makeLook(false);
        over_ = makeLook(true);
    }
    if (over_) over_->setVisible(false);
    if (!opts_.label.empty()) {
        TextOptions t;
        t.text = opts_.label;
        t.font = opts_.font;
        t.size = opts_.fontSize;
        t.align = TextAlign::center;
        label_ = engine_.addText(this, t, opts_.labelXOffset, opts_.labelYOffset);
        label_->setFill(opts_.labelColorDefault);
    }
    addTouchListener([this](const TouchEvent& ev) { return onTouch(ev); }, scope_);
    // Comes last because it repaints both looks, which must exist by now.
    setFillTint(tint_);
}

DisplayPtr Button::makeLook(bool over) {
    std::shared_ptr<Shape> s;
    const float w = opts_.width, h = opts_.height;
    switch (opts_.shape) {
    case ButtonShape::rect: s = addRect(this, 0, 0, w, h); break;
    case ButtonShape::roundedRect: s = addRoundedRect(this, 0, 0, w, h, opts_.cornerRadius); break;
    // The smaller side sets the radius, so the circle fits: 100 by 40 gives a radius of 20.
    case ButtonShape::circle: s = addCircle(this, 0, 0, std::min(w, h) / 2); break;
    }
    s->setFill(over ? opts_.fillOver : opts_.fillDefault);
    s->setStrokeColor(over ? opts_.strokeOver : opts_.strokeDefault);
    s->setStrokeWidth(opts_.strokeWidth);
    return s;
}

// The normal look is asked even while the pressed one is shown, so the touch area stays the same
// throughout a press.
bool Button::containsContentPoint(float cx, float cy) const {
    return normal_ ? normal_->containsContentPoint(cx, cy) : Group::containsContentPoint(cx, cy);
}

const std::string& Button::label() const {
    // The function returns a reference, so a button without a label needs an empty string that
    // outlives the call.
    static const std::string none;
    return label_ ? label_->text() : none;
}

void Button::setLabel(std::string text) {
    if (!label_) {
        TextOptions t;
        t.font = opts_.font;
        t.size = opts_.fontSize;
        t.align = TextAlign::center;
        label_ = engine_.addText(this, t, opts_.labelXOffset, opts_.labelYOffset);
        // A label first made in the middle of a press must start in the pressed colour.
        label_->setFill(pressed_ ? opts_.labelColorOver : opts_.labelColorDefault);
    }
    label_->setText(std::move(text));
}

void Button::setFillTint(Color tint) {
    tint_ = tint;
    auto paint = [&](const DisplayPtr& o, bool over) {
        // The cast also yields null for a look that does not exist, so the return below protects
        // the call to kind().
        auto* p = dynamic_cast<Paintable*>(o.get());
        if (!p) return;
        if (o->kind() == Kind::image) {
            // A missing pressed picture is the normal one darkened.
            const bool darkened = over && !pictures_;
            p->setFill(times(darkened ? Color{0.7f, 0.7f, 0.7f, 1} : Color{1, 1, 1, 1}, tint_));
        } else {
            p->setFill(times(over ? opts_.fillOver : opts_.fillDefault, tint_));
        }
    };
    paint(normal_, false);
    paint(over_, true);
}

void Button::showPressed(bool on) {
    // Without a pressed look the normal one stays visible, as the button would otherwise vanish
    // while held.
    if (normal_) normal_->setVisible(!on || !over_);
    if (over_) over_->setVisible(on);
    if (label_) label_->setFill(on ? opts_.labelColorOver : opts_.labelColorDefault);
}

void Button::setEnabled(bool on) {
    enabled_ = on;
    // A press in progress ends here without an event to the listeners.
    if (!on && pressed_) {
        pressed_ = false;
        showPressed(false);
    }
}

// Ends a press without a release. Listeners get a copy of the event whose phase is cancelled, even
// if the finger was really lifted or only moved, so onEvent can tell this from a completed tap.
void Button::cancelPress(const TouchEvent& ev) {
    pressed_ = false;
    showPressed(false);
    TouchEvent c = ev;
    c.phase = TouchPhase::cancelled;
    c.target = this;
    if (opts_.onEvent) {
        auto fn = opts_.onEvent;
        fn(*this, c);
    }
}

bool Button::onTouch(const TouchEvent& ev) {
    auto self = std::static_pointer_cast<Button>(shared_from_this()); // listeners may drop the app's handle
    // A disabled button still returns true, as the other paths do, but changes nothing and calls
    // no listener.
    if (!enabled_ && !pressed_) return true;
    auto call = [&](const std::function<void(Button&, const TouchEvent&)>& f, const TouchEvent& e) {
        if (f) {
            auto fn = f;
            fn(*this, e);
        }
    };
    switch (ev.phase) {
    case TouchPhase::began:
        pressed_ = true;
        engine_.setFocus(self, ev.id);
        showPressed(true);
        call(opts_.onEvent, ev);
        call(opts_.onPress, ev);
        break;
    case TouchPhase::moved:
        if (!pressed_) break;
        // By the time handOff returns true the scroller has taken the focus for this touch, so
        // this branch must not clear it as the ended and cancelled ones do.
        if (Scroller* s = Scroller::enclosing(*this); s && s->handOff(ev)) {
            cancelPress(ev);
            break;
        }
        // Sliding off shows the normal look but leaves pressed_ set, so sliding back on restores
        // the pressed look and the press can still complete.
        showPressed(containsContentPoint(ev.x, ev.y));
        call(opts_.onEvent, ev);
        break;
    case TouchPhase::ended:
        if (!pressed_) break;
        engine_.setFocus(nullptr, ev.id);
        // Lifting the finger outside cancels the press: onEvent sees cancelled and onRelease is
        // not called.
        if (!containsContentPoint(ev.x, ev.y)) {
            cancelPress(ev);
            break;
        }
        pressed_ = false;
        showPressed(false);
        call(opts_.onEvent, ev);
        call(opts_.onRelease, ev);
        break;
    case TouchPhase::cancelled:
        if (!pressed_) break;
        engine_.setFocus(nullptr, ev.id);
        cancelPress(ev);
        break;
    }
    return true;
}

ButtonPtr addButton(Engine& engine, Group* parent, ButtonOptions opts, float x, float y) {
    // Worked out before opts is moved into the button, which would leave its strings unspecified.
    const std::string name = widgetName(parent, opts.id, opts.defaultFile, "button");
    auto b = std::make_shared<Button>(engine, std::move(opts));
    b->setName(name);
    b->setPosition(x, y);
    if (parent) parent->insert(b);
    return b;
}

} // namespace engine
