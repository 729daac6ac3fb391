// The no-connection screen.
#include "app/screens/entry/offline_scene.hpp"

#include "app/core/app.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

namespace plinkora {

namespace {
constexpr const char* kBackground = "images/plinkora/scene/2_home/base.png";
constexpr const char* kButtonNormal = "images/plinkora/scene/2_home/white_button_normal@2x.png";
constexpr const char* kButtonPressed = "images/plinkora/scene/2_home/white_button_pressed@2x.png";
constexpr const char* kLine1 = "PLINKORA REQUIERE CONEXIÓN A INTERNET";
constexpr const char* kLine2 = "PARA INICIAR";
constexpr const char* kRetry = "REINTENTAR CONEXIÓN";
constexpr float kVeilAlpha = 0.7f;
// Layout, as fractions of the content area.
constexpr float kLine1Y = 0.40f, kLine2Y = 0.45f, kButtonY = 0.58f;
constexpr float kButtonW = 0.8125f; // 260 of 320
constexpr float kButtonAspect = 52.0f / 260.0f;
} // namespace

void OfflineScene::create(const engine::SceneEvent&) { app_.mixpanel().init(); }

void OfflineScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();

    if (auto bg = e.addImage(&view(), kBackground, W, H)) bg->setPosition(W / 2, H / 2);
    auto line = [&](const char* text, float y) {
        engine::TextOptions t;
        t.text = text;
        t.font = "ProximaNova-Bold";
        t.size = 14;
        t.align = engine::TextAlign::center;
        if (auto txt = e.addText(&view(), t, W / 2, H * y)) txt->setFill(1, 1, 1);
    };
    line(kLine1, kLine1Y);
    line(kLine2, kLine2Y);

    engine::ButtonOptions b;
    b.defaultFile = kButtonNormal;
    b.overFile = kButtonPressed;
    b.width = W * kButtonW;
    b.height = W * kButtonW * kButtonAspect;
    b.label = kRetry;
    b.font = "ProximaNova-Bold";
    b.fontSize = 15;
    b.labelColorDefault = ui_color::veil;
    b.labelColorOver = ui_color::veil;
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) { retry(); };
    button_ = engine::addButton(e, &view(), b, W / 2, H * kButtonY);

    veil_ = std::make_unique<BusyVeil>(e, view(), scope(), BusyVeil::Look{kVeilAlpha, true});
}

void OfflineScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

void OfflineScene::retry() {
    if (busy_) return;
    busy_ = true;
    veil_->show();
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { onProbe(online); });
}

void OfflineScene::onProbe(bool online) {
    if (!online) {
        busy_ = false;
        veil_->hide();
        app_.ui().alert(AlertSpec{"Error de Conexión", "Verificar de nuevo", {"OK"}, {}});
        return;
    }
    app_.state().isDebug = false;
    leaveScene(*this, scene_id::loading);
}

} // namespace plinkora
