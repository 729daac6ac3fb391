// E-mail registration.
#include "app/screens/entry/register_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/profile_documents.hpp"
#include "app/ui/connectivity_probe.hpp"

#include "engine/crypto.hpp"

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kFirstNameHint = "nombre";
constexpr const char* kLastNameHint = "apellido";
constexpr const char* kEmailHint = "correo";
constexpr const char* kEmailConfirmHint = "confirma tu correo";
constexpr const char* kPasswordHint = "contraseña";
constexpr const char* kPasswordConfirmHint = "confirma tu contraseña";
constexpr const char* kNoticeTitle = "Aviso";
constexpr const char* kNoticeText = "La informacion debe ser valida etc.. bla bla bla";
constexpr const char* kOk = "OK";
constexpr const char* kNoticeBack = "Regresar";
constexpr const char* kCreatedTitle = "Registro Exitoso";
constexpr const char* kCreatedText = "Se le enviara un correo para confirmar";
constexpr const char* kExistsTitle = "Error";
constexpr const char* kExistsText = "El email ya existe trata con otro , o en iniciar sesion";
// Layout, as fractions of the content height.
constexpr float kFirstNameY = 0.27f, kLastNameY = 0.35f, kEmailY = 0.43f, kEmailConfirmY = 0.51f;
// The six fields stand 0.08 apart, from 0.27 down to 0.27 + 5 * 0.08 = 0.67, and the submit button
// follows 0.13 lower.
constexpr float kPasswordY = 0.59f, kPasswordConfirmY = 0.67f, kSubmitY = 0.80f;
} // namespace

void RegisterScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    buildFrame(Background::blueGradient, true, true);
    // Each field is tied to a member of v_, which is why onSubmit can check v_ without asking the
    // fields. The two confirmation fields carry no FocusField of their own.
    addField({kFirstNameHint, kFirstNameY}, &v_.firstName, FocusField::firstName);
    addField({kLastNameHint, kLastNameY}, &v_.lastName, FocusField::lastName);
    addField({kEmailHint, kEmailY, false, true}, &v_.email, FocusField::email);
    addField({kEmailConfirmHint, kEmailConfirmY, false, true}, &v_.emailConfirm);
    addField({kPasswordHint, kPasswordY, true}, &v_.password, FocusField::password);
    addField({kPasswordConfirmHint, kPasswordConfirmY, true}, &v_.passwordConfirm);
    addSubmit(kSubmitY, [this] { onSubmit(); });
}

// Nothing is written or sent from here: the values must pass the check and the player must then
// confirm the notice.
void RegisterScene::onSubmit() {
    if (auto f = checkRegistration(v_)) {
        failAlert(*f);
        return;
    }
    alert(kNoticeTitle, kNoticeText, {kOk, kNoticeBack}, [this](int button) {
        // Buttons count from 1, so 1 is kOk. Any other answer puts the focus back on the e-mail
        // field.
        if (button == 1)
            startRegistration();
        else
            focus(FocusField::email);
    });
}

void RegisterScene::startRegistration() {
    // Busy from here through both probes and the request. The endings that let the player try
    // again each call setBusy(false).
    setBusy(true);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { afterFirstProbe(online); });
}

// Stores the account's files once the first probe succeeds, then probes again before the request.
// If the second probe fails the files are already there, and the next submit writes them anew.
void RegisterScene::afterFirstProbe(bool online) {
    if (!online) {
        connectionAlert();
        setBusy(false);
        return;
    }
    FileStore& files = app_.files();
    files.saveData(emailAccountProfile(v_.firstName, v_.lastName, v_.email).dump(), doc::userdata);
    // What is stored is the 32-digit hexadecimal MD5 of the password, not the text typed.
    files.saveData(engine::crypto::md5Hex(v_.password), doc::sessionToken);
    // Reads back the document saved just above, so it has to follow that save for the shared
    // record to hold the new values.
    readUserRecord(app_.state().userData, files, doc::userdata);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { afterSecondProbe(online); });
}

void RegisterScene::afterSecondProbe(bool online) {
    if (!online) {
        connectionAlert();
        setBusy(false);
        return;
    }
    app_.state().userData.email = v_.email;
    ApiClient& api = app_.api();
    // Both outcome fields are emptied before the wait begins and the request is sent, so an answer
    // to an earlier attempt cannot end this wait.
    api.isRegister.reset();
    api.isRegisterFailed = false;
    waiter_.wait([&api] { return api.isRegister.has_value() || api.isRegisterFailed; },
                 [this] { onRegisterOutcome(); });
    api.requestPOST(api::REGISTER);
}

void RegisterScene::onRegisterOutcome() {
    ApiClient& api = app_.api();
    // Copied before the reset below, which would otherwise wipe the answer. Empty means the
    // request failed, true that the account was created, false that the e-mail is already taken.
    const std::optional<bool> outcome = api.isRegister;
    api.isRegister.reset();
    api.isRegisterFailed = false;
    if (!outcome) {
        // Ended without a decision: the toast has said why; the player may send again.
        setBusy(false);
        return;
    }
    if (*outcome) {
        alert(kCreatedTitle, kCreatedText, {kOk});
        setIndicator(false); // the submit button stays disabled: the way on is the back dialog
        return;
    }
    alert(kExistsTitle, kExistsText, {kOk});
    // The form is usable again, so the player can enter another e-mail and send once more.
    setBusy(false);
}

} // namespace plinkora
