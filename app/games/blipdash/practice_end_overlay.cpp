// The practice end overlay.
#include "app/games/blipdash/practice_end_overlay.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora::blipdash {

namespace {
constexpr engine::Color kVeil{0.15686275f, 0.1254902f, 0.21568627f, 1};
constexpr float kVeilAlpha = 0.75f;
constexpr int kVeilRiseMs = 300;
constexpr float kTitleY = 0.27f, kTitleSize = 18;
constexpr float kButtonY = 0.64f, kButtonW = 230, kButtonH = 50, kLabelSize = 17;
constexpr const char* kButtonNormal = "images/munchora/overlay/5_game_over_final/outline_button_normal@2x.png";
constexpr const char* kButtonPressed = "images/munchora/overlay/5_game_over_final/outline_button_pressed@2x.png";
constexpr int kLoaderFadeMs = 500;
} // namespace

// Builds the whole overlay in the will phase and ignores the others, so one showing does not build
// it twice.
void PracticeEndOverlay::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    // A release sets this flag and only this line clears it; without the reset the button would do
    // nothing at a second showing of the same object.
    left_ = false;
    // Takes the first child until none is left, so a repeated showing does not stack a second veil
    // and button on the old ones.
    while (view().numChildren() > 0)
        view().remove(std::size_t{0});

    auto veil = engine::addRect(&view(), W / 2, H / 2, W, H);
    veil->setFill(kVeil);
    // Starts clear and rises to 0.75 over 300 ms. kVeil itself is opaque, so what shows through
    // depends on this alpha alone.
    veil->setAlpha(0);
    veil->setName("practice_end_veil");
    engine::TransitionParams rise;
    rise.time = kVeilRiseMs;
    rise.alpha = kVeilAlpha;
    e.transitions().to(veil, rise, scope());

    const CaptionStyle white{font::bold, kTitleSize, {1, 1, 1, 1}};
    addCaption(e, view(), kPracticeEndTitle, white, W / 2, kTitleY * H);
    // The label lies beneath the button's picture, an outline that the pressed look fills.
    addCaption(e, view(), kPracticeEndButton, CaptionStyle{font::bold, kLabelSize, {1, 1, 1, 1}}, W / 2, kButtonY * H);
    engine::ButtonOptions b;
    b.id = kPracticeEndButtonId;
    b.defaultFile = kButtonNormal;
    b.overFile = kButtonPressed;
    b.width = kButtonW;
    b.height = kButtonH;
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) { leave(); };
    // Uses the same centre as the label above, which keeps the text in the middle of the outline:
    // on a 568-unit height both sit at about 363.5.
    engine::addButton(e, &view(), b, W / 2, kButtonY * H);
}

// Only the first release of a showing gets through; another one during the 500 ms fade would
// unload the round and request the scene change again.
void PracticeEndOverlay::leave() {
    if (left_) return;
    left_ = true;
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = kLoaderFadeMs;
    // The practice round goes first (its destroy runs), then the startup loader comes; the
    // overlay goes with the scene change.
    manager().unloadScene(scene_id::practiceRound);
    manager().changeScene(scene_id::loading, std::move(o));
}

} // namespace plinkora::blipdash
