// The stand-in screen.
#include "app/ui/stand_in_scene.hpp"

#include "app/core/app.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/log.hpp"
#include "engine/widgets/button.hpp"

namespace plinkora {

void StandInScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::logLine(id() + " is a placeholder: this screen is not built yet");
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
    bg->setFill(0.06f, 0.13f, 0.25f);
    engine::TextOptions t;
    t.text = "Placeholder: " + id();
    t.font = "ProximaNova-Bold";
    t.size = 14;
    t.wrapWidth = W * 0.85f;
    t.align = engine::TextAlign::center;
    if (auto label = e.addText(&view(), t, W / 2, H * 0.4f)) label->setName("placeholder_label");
    if (!exit_) return;
    engine::ButtonOptions b;
    b.id = "placeholder_exit";
    b.width = W * 0.6f;
    b.height = 40;
    b.label = exit_->label;
    b.font = "ProximaNova-Bold";
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        leaveScene(*this, exit_->scene, exit_->options);
    };
    engine::addButton(e, &view(), b, W / 2, H * 0.6f);
}

} // namespace plinkora
