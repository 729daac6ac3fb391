// The stand-in screen.
#include "app/ui/stand_in_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/log.hpp"
#include "engine/widgets/button.hpp"

namespace plinkora {

namespace {
// Texts: what the screen and the log say.
constexpr const char* kLabel = "Placeholder: ";
constexpr const char* kLogLine = " is a placeholder: this screen is not built yet";
constexpr engine::Color kBackground{0.06f, 0.13f, 0.25f, 1};
// Layout, as fractions of the content area (sizes of the width).
constexpr float kLabelY = 0.4f, kLabelWrap = 0.85f, kExitY = 0.6f, kExitW = 0.6f, kExitH = 0.125f;
// A plain size, not a fraction like the constants above.
constexpr float kTextSize = 14;
} // namespace

void StandInScene::show(const engine::SceneEvent& ev) {
    // Everything is built in the `will` phase alone; building in another phase as well would add a
    // second set of elements to the view.
    if (ev.phase != engine::ScenePhase::will) return;
    engine::logLine(id() + kLogLine);
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    engine::addRect(&view(), W / 2, H / 2, W, H)->setFill(kBackground);
    if (auto label = addCaption(e, view(), kLabel + id(), {font::bold, kTextSize, {1, 1, 1, 1}, W * kLabelWrap}, W / 2,
                                H * kLabelY))
        label->setName("placeholder_label");
    // Without an exit the screen ends up with just its background and label.
    if (!exit_) return;
    engine::ButtonOptions b;
    b.id = "placeholder_exit";
    b.width = W * kExitW;
    // The height is a fraction of the width too, so the button keeps its shape on any screen: 192
    // by 40 at a content width of 320.
    b.height = W * kExitH;
    b.label = exit_->label;
    b.font = font::bold;
    // exit_ is read at the release, and leaveScene takes the options by value, so the stored ones
    // stay intact.
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        leaveScene(*this, exit_->scene, exit_->options);
    };
    engine::addButton(e, &view(), b, W / 2, H * kExitY);
}

} // namespace plinkora
