// The Facebook e-mail capture screen.
#include "app/screens/entry/email_capture_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/profile_documents.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kLine1 = "Ingresa el mismo correo que tienes ";
constexpr const char* kLine2 = "registrado en Facebook";
constexpr const char* kLine3 = "para poder jugar";
constexpr const char* kEmailHint = "correo";
constexpr const char* kConfirmHint = "confirma tu correo";
constexpr const char* kNoticeTitle = "¡Aviso importante!";
constexpr const char* kNoticeText = "Recuerda que tu correo debe ser válido, para poder validar tu score y poder "
                                    "concursar por todos los premios. ¡Gracias!";
constexpr const char* kOk = "OK";
constexpr const char* kNoticeBack = "Regresar";
// Layout, as fractions of the content height.
constexpr float kLine1Y = 0.27f, kLine2Y = 0.31f, kLine3Y = 0.35f;
constexpr float kEmailY = 0.45f, kConfirmY = 0.53f, kSubmitY = 0.66f;
constexpr float kLineSize = 15;
} // namespace

// Does not call FormScene::create, so the back dialog is never wired to the key here. Going
// through setKeyListener still matters: the base class then removes this listener in hide and
// destroy. Returning false off Android, or for other keys, leaves the event unconsumed.
void EmailCaptureScene::create(const engine::SceneEvent&) {
    const bool android = isAndroid(app_.platformName());
    setKeyListener([android](const engine::PlatformEvent& ev) { return android && isBackRelease(ev); });
}

// Builds in phase "will" only; building in the later phase as well would put a second set of
// fields over the first.
void EmailCaptureScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    buildFrame(Background::blueGradient, true, false);
    const CaptionStyle line{font::bold, kLineSize};
    addCaption(e, view(), kLine1, line, W / 2, H * kLine1Y);
    addCaption(e, view(), kLine2, line, W / 2, H * kLine2Y);
    addCaption(e, view(), kLine3, line, W / 2, H * kLine3Y);
    // Only this field gets a role, so it is the one focus() can reach; the confirmation field has
    // none.
    addField({kEmailHint, kEmailY, false, true}, &email_, FocusField::email);
    addField({kConfirmHint, kConfirmY, false, true}, &confirm_);
    addSubmit(kSubmitY, [this] { onSubmit(); });
}

void EmailCaptureScene::onSubmit() {
    if (auto f = checkEmailCapture(email_, confirm_)) {
        failAlert(*f);
        return;
    }
    // Button numbers start at 1 in list order: 1 is "OK", 2 is "Regresar", which returns to the
    // e-mail field with the typed text kept.
    alert(kNoticeTitle, kNoticeText, {kOk, kNoticeBack}, [this](int button) {
        if (button != 1) {
            focus(FocusField::email);
            return;
        }
        // The profile is written before the probe, so an offline player keeps the e-mail on disk;
        // submitting again just writes it once more.
        rewriteProfile();
        setBusy(true);
        probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
            if (!online) {
                connectionAlert();
                setBusy(false);
                return;
            }
            // Only the indicator goes down. The submit button stays disabled, so no second
            // submission can start while the scene is being left.
            setIndicator(false);
            leaveScene(*this, scene_id::wildcard);
        });
    });
}

// Builds the new profile from the stored one, the typed e-mail and the name in memory. A document
// that cannot be read as JSON counts as an empty object. The record is read back after the save,
// so the order must stay: reading first would leave the old e-mail in memory.
void EmailCaptureScene::rewriteProfile() {
    FileStore& files = app_.files();
    UserData& u = app_.state().userData;
    const auto stored = files.openDocumentJson(doc::userdata).value_or(nlohmann::json::object());
    files.saveData(capturedEmailProfile(stored, email_, u.name).dump(), doc::userdata);
    readUserRecord(u, files, doc::userdata);
}

} // namespace plinkora
