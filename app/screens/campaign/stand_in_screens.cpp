// Stand-ins of the screens and overlays still to come.
#include "app/screens/campaign/stand_in_screens.hpp"

#include "app/core/app.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/home_host.hpp"

#include "engine/log.hpp"
#include "engine/widgets/button.hpp"

namespace plinkora {
namespace {

void placeholderText(App& app, engine::Group& view, const std::string& id, float y) {
    CaptionStyle style{font::bold, 14};
    style.wrapWidth = app.engine().viewWidth() * 0.85f;
    if (auto t = addCaption(app.engine(), view, "Placeholder: " + id, style, app.engine().viewWidth() / 2, y))
        t->setName("placeholder_label");
    engine::logLine(id + " is a placeholder: this screen is not built yet");
}

} // namespace

void BarStandInScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    const float W = app_.engine().viewWidth(), H = app_.engine().viewHeight();
    auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
    bg->setFill(0.06f, 0.13f, 0.25f);
    placeholderText(app_, view(), id(), H * 0.45f);
    if (bar_ == Bar::final)
        createFinalMenu(app_, *this, true);
    else
        createMenu(app_, *this, true);
}

void BarStandInScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

void StandInOverlay::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto veil = engine::addRect(&view(), W / 2, H / 2, W, H);
    veil->setFill(0, 0, 0, 0.7f);
    auto card = engine::addRoundedRect(&view(), W / 2, H / 2, W * 0.85f, H * 0.4f, 20);
    card->setFill(0.06f, 0.13f, 0.25f);
    card->setStrokeColor(1, 1, 1);
    card->setStrokeWidth(3);
    placeholderText(app_, view(), id(), H * 0.45f);
    engine::ButtonOptions b;
    b.id = "placeholder_exit";
    b.width = W * 0.5f;
    b.height = 40;
    b.label = "Volver";
    b.font = font::bold;
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) {
        if (manager().overlay() == this) manager().closeOverlay("fade", 200);
    };
    engine::addButton(e, &view(), std::move(b), W / 2, H * 0.58f);
}

void StandInOverlay::hide(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::did) return;
    if (auto* home = hostAs<HomeHost>()) home->update(nlohmann::json());
}

} // namespace plinkora
