// The no-connection screen.
#include "app/screens/entry/offline_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kLine1 = "PLINKORA REQUIERE CONEXIÓN A INTERNET";
constexpr const char* kLine2 = "PARA INICIAR";
constexpr const char* kRetry = "REINTENTAR CONEXIÓN";
constexpr const char* kFailedTitle = "Error de Conexión";
constexpr const char* kFailedText = "Verificar de nuevo";
constexpr const char* kOk = "OK";
// Pictures.
constexpr const char* kBackground = "images/plinkora/scene/2_home/base.png";
constexpr const char* kEmblem = "images/plinkora/scene/2_home/sin_conexion@2x.png";
constexpr const char* kButtonNormal = "images/plinkora/scene/2_home/white_button_normal@2x.png";
constexpr const char* kButtonPressed = "images/plinkora/scene/2_home/white_button_pressed@2x.png";
// Layout, as fractions of the content area: the emblem fills the upper part, the message
// sits on a dark panel so that it reads over the light rays, then the button.
constexpr float kEmblemY = 0.25f, kEmblemSize = 0.36f; // of the width
// The panel is centred on 0.455 and 0.115 high, so it covers 0.3975 to 0.5125 of the height. Both
// message lines, at 0.435 and 0.477, lie inside it; move them together with the panel.
constexpr float kPanelY = 0.455f, kPanelW = 0.9f, kPanelH = 0.115f, kPanelAlpha = 0.82f;
constexpr float kLine1Y = 0.435f, kLine2Y = 0.477f, kButtonY = 0.6f;
constexpr float kButtonW = 0.8125f; // 260 of 320
// Taken from the width: on a width of 320 the button is 260 by 52.
constexpr float kButtonAspect = 52.0f / 260.0f;
constexpr float kTextSize = 12.5f, kButtonTextSize = 15, kPanelRadius = 12;
constexpr float kVeilAlpha = 0.7f;
} // namespace

void OfflineScene::create(const engine::SceneEvent&) { app_.mixpanel().init(); }

void OfflineScene::show(const engine::SceneEvent& ev) {
    // The other phase must not build the view again, or a second button and veil would be laid
    // over the first.
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();

    if (auto bg = e.addImage(&view(), kBackground, W, H)) bg->setPosition(W / 2, H / 2);
    if (auto emblem = e.addImage(&view(), kEmblem, W * kEmblemSize, W * kEmblemSize))
        emblem->setPosition(W / 2, H * kEmblemY);
    // The parts are added from back to front: background, emblem, panel, then the text that has to
    // be readable on the panel.
    auto panel = engine::addRoundedRect(&view(), W / 2, H * kPanelY, W * kPanelW, H * kPanelH, kPanelRadius);
    panel->setFill(ui_color::veil);
    panel->setAlpha(kPanelAlpha);
    const CaptionStyle line{font::bold, kTextSize};
    addCaption(e, view(), kLine1, line, W / 2, H * kLine1Y);
    addCaption(e, view(), kLine2, line, W / 2, H * kLine2Y);

    engine::ButtonOptions b;
    b.defaultFile = kButtonNormal;
    b.overFile = kButtonPressed;
    b.width = W * kButtonW;
    b.height = W * kButtonW * kButtonAspect;
    b.label = kRetry;
    b.font = font::bold;
    b.fontSize = kButtonTextSize;
    // Both states use the same label colour, so a press shows only through the change of picture.
    b.labelColorDefault = ui_color::veil;
    b.labelColorOver = ui_color::veil;
    b.onRelease = [this](engine::Button&, const engine::TouchEvent&) { retry(); };
    button_ = engine::addButton(e, &view(), b, W / 2, H * kButtonY);

    // Added last so that it covers everything built above, the retry button included.
    veil_ = std::make_unique<BusyVeil>(e, view(), scope(), BusyVeil::Look{kVeilAlpha, true});
}

void OfflineScene::hide(const engine::SceneEvent& ev) {
    // Unloaded only after the scene has left the screen, so a later visit starts with a fresh view
    // and busy_ false.
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

// Allows one probe at a time. busy_ and the veil are set before the probe starts, because its
// answer goes to onProbe, which undoes both when the connection still fails.
void OfflineScene::retry() {
    if (busy_) return;
    busy_ = true;
    veil_->show();
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { onProbe(online); });
}

// A failed probe returns the screen to its idle state, so the player can try as often as needed. A
// successful one leaves busy_ set, and presses during the scene change do nothing.
void OfflineScene::onProbe(bool online) {
    if (!online) {
        // Released before the alert is raised, so the button works again as soon as the alert is
        // closed.
        busy_ = false;
        veil_->hide();
        app_.ui().alert(AlertSpec{kFailedTitle, kFailedText, {kOk}, {}});
        return;
    }
    // The login chooser sets this flag when a practice round begins. It is cleared before the
    // loader is entered, so the normal start does not run with it.
    app_.state().isDebug = false;
    leaveScene(*this, scene_id::loading);
}

} // namespace plinkora
