// Drawing and touch handling of the sandboxes' dialogs.
#include "sandbox_dialog.hpp"

#include "engine/widgets/system_ui.hpp"

namespace engine::detail {

namespace {
constexpr Color kInk{0.12f, 0.12f, 0.14f, 1};
constexpr Color kPrimary{0.23f, 0.35f, 0.6f, 1};
constexpr Color kSecondary{0.55f, 0.57f, 0.6f, 1};
constexpr float kPanelH = 210;
constexpr float kButtonH = 40;
} // namespace

// Positions are worked out from the view size at construction and are not updated if the view
// changes while the dialog is open.
SandboxDialog::SandboxDialog(Engine& engine, DialogSpec spec) : engine_(engine), spec_(std::move(spec)) {
    const float w = engine_.viewWidth(), h = engine_.viewHeight();
    // A platform's sheet: above the app's activity indicator and alerts.
    root_ = std::make_shared<SystemSheet>();
    engine_.topLayer().insert(root_);
    root_->setName(spec_.name);

    auto veil = addRect(root_.get(), w / 2, h / 2, w, h);
    veil->setFill(0, 0, 0, 0.55f);
    veil->setName(spec_.name + "_veil");
    // The veil takes every touch that misses the panel: nothing beneath reacts.
    veil->addTouchListener([](const TouchEvent&) { return true; }, scope_);

    // On a view 320 wide the panel measures 275.2, which leaves 22.4 on each side.
    panelW_ = w * 0.86f;
    panelH_ = kPanelH;
    auto panel = addRoundedRect(root_.get(), w / 2, h / 2, panelW_, panelH_, 12);
    panel->setFill(Color{0.97f, 0.97f, 0.98f, 1});

    TextOptions title;
    title.text = spec_.title;
    title.size = 18;
    title.align = TextAlign::center;
    auto t = engine_.addText(root_.get(), title, w / 2, h / 2 - panelH_ / 2 + 26);
    t->setFill(kInk);

    TextOptions msg;
    msg.text = spec_.message;
    msg.size = 14;
    // Leaves a margin of 16 on both sides of the message.
    msg.wrapWidth = panelW_ - 32;
    msg.align = TextAlign::center;
    message_ = engine_.addText(root_.get(), msg, w / 2, h / 2 - 8);
    message_->setFill(kInk);

    // The buttons have a group of their own, so setButtons can drop the whole row and leave the
    // title and message alone.
    buttonRow_ = addGroup(root_.get());
    buildButtons();
}

SandboxDialog::~SandboxDialog() {
    // The touch listeners capture this, so their scope ends before the view is taken down.
    scope_.end();
    root_->removeSelf();
}

void SandboxDialog::setMessage(std::string text) { message_->setText(std::move(text)); }

void SandboxDialog::setButtons(std::vector<DialogButton> buttons) {
    // Stored first because buildButtons reads the labels, names and presses from spec_.
    spec_.buttons = std::move(buttons);
    buttonRow_->removeSelf();
    buttonRow_ = addGroup(root_.get());
    buildButtons();
}

void SandboxDialog::buildButtons() {
    const float w = engine_.viewWidth(), h = engine_.viewHeight();
    const std::size_t n = spec_.buttons.size();
    if (n == 0) return;
    const float gap = 14;
    // There is a gap before, between and after the buttons: two buttons on a panel of 275.2 are
    // (275.2 - 42) / 2 = 116.6 wide each.
    const float bw = (panelW_ - gap * static_cast<float>(n + 1)) / static_cast<float>(n);
    const float y = h / 2 + panelH_ / 2 - 16 - kButtonH / 2;
    // Coordinates are button centres. In the same example the first is at 22.4 + 14 + 58.3 = 94.7
    // and the second 130.6 further on, at 225.3.
    float x = (w - panelW_) / 2 + gap + bw / 2;
    for (std::size_t i = 0; i < n; ++i, x += bw + gap) {
        const DialogButton& b = spec_.buttons[i];
        auto g = addGroup(buttonRow_.get());
        g->setName(b.name);
        auto face = addRoundedRect(g.get(), x, y, bw, kButtonH, 8);
        // The last button gets the primary colour, so callers list the main action last.
        face->setFill(i + 1 == n ? kPrimary : kSecondary);
        TextOptions label;
        label.text = b.label;
        label.size = 15;
        label.align = TextAlign::center;
        engine_.addText(g.get(), label, x, y)->setFill(1, 1, 1);

        // A weak pointer, so that the listener does not keep its own button alive after the row is
        // replaced.
        std::weak_ptr<Group> weak = g;
        auto press = b.onPress;
        g->addTouchListener(
            [this, weak, press](const TouchEvent& ev) {
                auto self = weak.lock();
                if (!self) return true;
                if (ev.phase == TouchPhase::began) {
                    // Takes the focus for this touch id; both ended and cancelled must give it
                    // back.
                    engine_.setFocus(self, ev.id);
                } else if (ev.phase == TouchPhase::ended) {
                    // Released before the press runs, because engine_ cannot be read once the
                    // press has destroyed the dialog.
                    engine_.setFocus(nullptr, ev.id);
                    // Copied: the press may destroy this dialog and its listeners.
                    auto run = press;
                    // A finger lifted outside the button gives the focus back without pressing.
                    // After run() only locals may be used.
                    if (self->containsContentPoint(ev.x, ev.y) && run) run();
                } else if (ev.phase == TouchPhase::cancelled) {
                    engine_.setFocus(nullptr, ev.id);
                }
                return true;
            },
            scope_);
    }
}

} // namespace engine::detail
