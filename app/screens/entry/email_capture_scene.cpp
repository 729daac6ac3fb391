// The Facebook e-mail capture screen.
#include "app/screens/entry/email_capture_scene.hpp"
#include "app/core/platform_names.hpp"

#include "app/core/app.hpp"
#include "app/core/profile_documents.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

namespace plinkora {

void EmailCaptureScene::create(const engine::SceneEvent&) {
    const bool android = isAndroid(app_.platformName());
    setKeyListener([android](const engine::PlatformEvent& ev) { return android && isBackRelease(ev); });
}

void EmailCaptureScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    buildFrame(Background::blueGradient, true, false);
    auto line = [&](const char* s, float y) {
        engine::TextOptions t;
        t.text = s;
        t.font = "ProximaNova-Bold";
        t.size = 15;
        t.align = engine::TextAlign::center;
        if (auto txt = e.addText(&view(), t, W / 2, H * y)) txt->setFill(1, 1, 1);
    };
    line("Ingresa el mismo correo que tienes ", 0.27f);
    line("registrado en Facebook", 0.31f);
    line("para poder jugar", 0.35f);
    addField({"correo", 0.45f, false, true}, &email_, FocusField::email);
    addField({"confirma tu correo", 0.53f, false, true}, &confirm_);
    addSubmit(0.66f, [this] { onSubmit(); });
}

void EmailCaptureScene::onSubmit() {
    if (auto f = checkEmailCapture(email_, confirm_)) {
        failAlert(*f);
        return;
    }
    alert("¡Aviso importante!",
          "Recuerda que tu correo debe ser válido, para poder validar tu score y poder concursar por todos los "
          "premios. ¡Gracias!",
          {"OK", "Regresar"}, [this](int button) {
              if (button != 1) {
                  focus(FocusField::email);
                  return;
              }
              rewriteProfile();
              setBusy(true);
              probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
                  if (!online) {
                      connectionAlert();
                      setBusy(false);
                      return;
                  }
                  setIndicator(false);
                  leaveScene(*this, scene_id::wildcard);
              });
          });
}

void EmailCaptureScene::rewriteProfile() {
    FileStore& files = app_.files();
    UserData& u = app_.state().userData;
    const auto stored = files.openDocumentJson(doc::userdata).value_or(nlohmann::json::object());
    files.saveData(capturedEmailProfile(stored, email_, u.name).dump(), doc::userdata);
    readUserRecord(u, files, doc::userdata);
}

} // namespace plinkora
