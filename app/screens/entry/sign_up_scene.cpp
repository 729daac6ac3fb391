// E-mail sign-in.
#include "app/screens/entry/sign_up_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

#include "engine/crypto.hpp"
#include "engine/widgets/system_ui.hpp"

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kEmailHint = "correo";
constexpr const char* kPasswordHint = "contraseña";
constexpr const char* kPasswordHelp = "Olvide mi contraseña";
constexpr const char* kPasswordHelpMail =
    "?subject=Petición%20cambio%20de%20contraseña&body=Me%20gustaria%20resetear%20mi%20contraseña";
constexpr const char* kWrongTitle = "Error";
constexpr const char* kWrongText = "Correo ó contraseña equivocado...";
constexpr const char* kConnectionTitle = "Error de Conexión";
constexpr const char* kConnectionText = ".";
constexpr const char* kOk = "OK";
// Layout, as fractions of the content height.
constexpr float kEmailY = 0.34f, kPasswordY = 0.43f, kPasswordHelpY = 0.51f, kSubmitY = 0.64f;
constexpr float kPasswordHelpSize = 13;
} // namespace

// The address goes in unchanged in front of the fixed subject and body, where the spaces are
// already written as %20.
std::string passwordHelpMailLink(const std::string& address) { return "mailto:" + address + kPasswordHelpMail; }

// Builds the form in the will phase. The two fields are tied to email_ and password_, which
// onSubmit reads directly.
void SignUpScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    buildFrame(Background::blueGradient, true, true);
    auto emailField = addField({kEmailHint, kEmailY, false, true}, &email_, FocusField::email);
    addField({kPasswordHint, kPasswordY, true}, &password_);

    if (auto link = addCaption(e, view(), kPasswordHelp, {font::regular, kPasswordHelpSize}, e.viewWidth() / 2,
                               e.viewHeight() * kPasswordHelpY)) {
        link->setName("password_help_link");
        link->addTouchListener(
            [this](const engine::TouchEvent& te) {
                // Acts on the ended phase only, so one tap opens the mail once. The listener still
                // returns true for every phase, which marks the whole touch as handled.
                if (te.phase == engine::TouchPhase::ended) openPasswordHelp();
                return true;
            },
            scope());
    }
    addSubmit(kSubmitY, [this] { onSubmit(); });
    // The field may be null, hence the test. The focus is set last, when the whole form stands.
    if (emailField) nativeUi().setKeyboardFocus(emailField);
}

void SignUpScene::openPasswordHelp() {
    const std::string url = passwordHelpMailLink(app_.settings().passwordHelpEmail);
    nativeUi().openUrl(url);
}

// Checks the input first, so a rejected form changes neither the shared state nor the button. The
// hashed password goes into the shared record now, the e-mail only after the probe has succeeded.
void SignUpScene::onSubmit() {
    if (auto f = checkSignIn(email_, password_)) {
        failAlert(*f);
        return;
    }
    app_.state().userData.password = engine::crypto::md5Hex(password_);
    setBusy(true);
    // The grey stays for the rest of the visit, also once the button works again.
    if (submit_) submit_->setFillTint(ui_color::halfGrey);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { afterFirstProbe(online); });
}

void SignUpScene::afterFirstProbe(bool online) {
    if (!online) {
        connectionAlert();
        setBusy(false);
        return;
    }
    app_.state().userData.email = email_;
    ApiClient& api = app_.api();
    // Both fields are emptied before the wait starts and SIGN is sent; a leftover answer from the
    // previous try would otherwise be taken for this one.
    api.isSign.reset();
    api.isSignFailed = false;
    waiter_.wait([&api] { return api.isSign.has_value() || api.isSignFailed; }, [this] { onSignOutcome(); });
    api.requestPOST(api::SIGN);
}

void SignUpScene::onSignOutcome() {
    ApiClient& api = app_.api();
    // Copied before the reset. Empty means no decision was reached, false a wrong e-mail or
    // password, true a successful sign-in.
    const std::optional<bool> outcome = api.isSign;
    api.isSign.reset();
    api.isSignFailed = false;
    if (!outcome) {
        // "¡Verifica tu mail!" took the indicator down and keeps the button disabled: the way
        // on is the back dialog. Any other ending lets the player send again.
        if (!indicatorTakenDown()) setBusy(false);
        return;
    }
    if (!*outcome) {
        alert(kWrongTitle, kWrongText, {kOk});
        // Only the button and indicator are released; the typed values stay in email_ and
        // password_ for another try.
        setBusy(false);
        return;
    }
    // Takes down the indicator without calling setBusy(false), so the submit button stays disabled
    // during the last probe and after it, whatever the result.
    setIndicator(false);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
        if (!online) {
            // The account's files are written: the back dialog leads on as signed in.
            alert(kConnectionTitle, kConnectionText, {kOk});
            return;
        }
        // The loader runs its whole sequence again, and its account check now looks for the stored
        // userdata document.
        leaveScene(*this, scene_id::loading);
    });
}

} // namespace plinkora
