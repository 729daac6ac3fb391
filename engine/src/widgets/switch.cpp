// Switches: looks per state and the radio group rule.
#include "engine/widgets/switch.hpp"

#include "engine/widgets/widget_names.hpp"

namespace engine {

// Keeps two looks as children, one for on and one for off, and shows the one that matches on_. The
// looks come from two image files, else from two sheet frames, else they are drawn. A touch goes
// through onTouch() to setState(), which applies the radio rule among siblings, updates the looks
// and then calls the app's listener. Both looks must exist before showState() runs, since it uses
// both.
Switch::Switch(Engine& engine, SwitchOptions opts)
    : engine_(engine), opts_(std::move(opts)), on_(opts_.initialSwitchState) {
    if (!opts_.onFile.empty() && !opts_.offFile.empty()) {
        onLook_ = engine_.addImage(this, opts_.onFile, opts_.width, opts_.height, opts_.base);
        offLook_ = engine_.addImage(this, opts_.offFile, opts_.width, opts_.height, opts_.base);
    } else if (opts_.sheet && opts_.frameOn > 0 && opts_.frameOff > 0) {
        auto frame = [&](int n) -> DisplayPtr {
            auto s = engine_.addSprite(this, opts_.sheet, {SpriteSequence{"frame", {n}, 1, 1, 1000, 1}});
            if (s) s->setSize(opts_.width, opts_.height);
            return s;
        };
        onLook_ = frame(opts_.frameOn);
        offLook_ = frame(opts_.frameOff);
    }
    // One look alone is of no use: the one that loaded is taken out and both are drawn, so the
    // pair matches.
    if (!onLook_ || !offLook_) {
        if (onLook_) onLook_->removeSelf();
        if (offLook_) offLook_->removeSelf();
        drawLooks();
    }
    showState();
    addTouchListener([this](const TouchEvent& ev) { return onTouch(ev); }, scope_);
}

void Switch::drawLooks() {
    const float w = opts_.width, h = opts_.height;
    const Color ink{0.2f, 0.45f, 0.85f, 1};
    auto on = addGroup(this), off = addGroup(this);
    if (opts_.style == SwitchStyle::radio) {
        const float r = std::min(w, h) / 2;
        for (auto* g : {on.get(), off.get()}) {
            auto ring = addCircle(g, 0, 0, r - 1);
            ring->setFill(1, 1, 1);
            ring->setStrokeColor(ink);
            ring->setStrokeWidth(2);
        }
        addCircle(on.get(), 0, 0, r * 0.5f)->setFill(ink);
    } else {
        auto box = addRoundedRect(off.get(), 0, 0, w - 2, h - 2, 5);
        box->setFill(1, 1, 1);
        box->setStrokeColor(ink);
        box->setStrokeWidth(2);
        auto filled = addRoundedRect(on.get(), 0, 0, w - 2, h - 2, 5);
        filled->setFill(ink);
        // The tick mark's two strokes share their lowest point, as y grows downwards: in a 40 by
        // 40 box they run from (-11.2, 0) to (-3.2, 8.8) to (12, -9.6).
        for (auto l : {addLine(on.get(), -w * 0.28f, 0, -w * 0.08f, h * 0.22f),
                       addLine(on.get(), -w * 0.08f, h * 0.22f, w * 0.3f, -h * 0.24f)}) {
            l->setStrokeColor(1, 1, 1);
            l->setStrokeWidth(3);
        }
    }
    onLook_ = on;
    offLook_ = off;
}

void Switch::showState() {
    onLook_->setVisible(on_);
    offLook_->setVisible(!on_);
}

void Switch::setState(bool on, bool fireEvent) {
    on_ = on;
    if (on && opts_.style == SwitchStyle::radio && parent()) {
        // Only direct children of the same parent form a group. The others go off without their
        // onPress being called.
        for (const auto& c : parent()->children()) {
            auto* other = dynamic_cast<Switch*>(c.get());
            if (other && other != this && other->style() == SwitchStyle::radio && other->on_) {
                other->on_ = false;
                other->showState();
            }
        }
    }
    showState();
    if (fireEvent && opts_.onPress) {
        // Runs from a copy, so the callable lasts through the call even if the listener destroys
        // the switch.
        auto fn = opts_.onPress;
        fn(*this);
    }
}

bool Switch::onTouch(const TouchEvent& ev) {
    if (ev.phase != TouchPhase::began) return true;
    auto self = shared_from_this(); // the listener may drop the app's handle
    // A radio button can't be tapped off; tapping one that is on still calls onPress.
    setState(opts_.style == SwitchStyle::radio ? true : !on_, true);
    return true;
}

SwitchPtr addSwitch(Engine& engine, Group* parent, SwitchOptions opts, float x, float y) {
    // Read here because opts is moved from below.
    const std::string picture = !opts.offFile.empty() ? opts.offFile : opts.onFile;
    const std::string name =
        widgetName(parent, opts.id, picture, opts.style == SwitchStyle::radio ? "radio" : "checkbox");
    auto s = std::make_shared<Switch>(engine, std::move(opts));
    s->setName(name);
    s->setPosition(x, y);
    if (parent) parent->insert(s);
    return s;
}

} // namespace engine
