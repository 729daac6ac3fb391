// Stand-ins of the screens still to come.
#include "app/screens/campaign/stand_in_screens.hpp"

#include "app/core/app.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/caption.hpp"

#include "engine/log.hpp"
#include "engine/widgets/button.hpp"

namespace plinkora {
namespace {

// Builds a simple page for a screen id: a full background, a label with the id, a log line, then
// one of the two top bars. Everything is made in the will phase of show, and hide unloads the
// scene in its did phase, once it has left.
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
    // The bar is added last because the background covers the whole view and would otherwise lie
    // over it.
    if (bar_ == Bar::final)
        createFinalMenu(app_, *this, true);
    else
        createMenu(app_, *this, true);
}

void BarStandInScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

} // namespace plinkora
