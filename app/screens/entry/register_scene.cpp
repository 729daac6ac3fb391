// E-mail registration.
#include "app/screens/entry/register_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/profile_documents.hpp"
#include "app/ui/connectivity_probe.hpp"

#include "engine/crypto.hpp"

namespace plinkora {

void RegisterScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    buildFrame(Background::blueGradient, true, true);
    addField({"nombre", 0.27f}, &v_.firstName, FocusField::firstName);
    addField({"apellido", 0.35f}, &v_.lastName, FocusField::lastName);
    addField({"correo", 0.43f, false, true}, &v_.email, FocusField::email);
    addField({"confirma tu correo", 0.51f, false, true}, &v_.emailConfirm);
    addField({"contraseña", 0.59f, true}, &v_.password, FocusField::password);
    addField({"confirma tu contraseña", 0.67f, true}, &v_.passwordConfirm);
    addSubmit(0.80f, [this] { onSubmit(); });
}

void RegisterScene::onSubmit() {
    if (auto f = checkRegistration(v_)) {
        failAlert(*f);
        return;
    }
    alert("Aviso", "La informacion debe ser valida etc.. bla bla bla", {"OK", "Regresar"}, [this](int button) {
        if (button == 1)
            startRegistration();
        else
            focus(FocusField::email);
    });
}

void RegisterScene::startRegistration() {
    setBusy(true);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { afterFirstProbe(online); });
}

void RegisterScene::afterFirstProbe(bool online) {
    if (!online) {
        connectionAlert();
        setBusy(false);
        return;
    }
    FileStore& files = app_.files();
    files.saveData(emailAccountProfile(v_.firstName, v_.lastName, v_.email).dump(), doc::userdata);
    files.saveData(engine::crypto::md5Hex(v_.password), doc::sessionToken);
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
    api.isRegister.reset();
    api.isRegisterFailed = false;
    waiter_.wait([&api] { return api.isRegister.has_value() || api.isRegisterFailed; },
                 [this] { onRegisterOutcome(); });
    api.requestPOST(api::REGISTER);
}

void RegisterScene::onRegisterOutcome() {
    ApiClient& api = app_.api();
    const std::optional<bool> outcome = api.isRegister;
    api.isRegister.reset();
    api.isRegisterFailed = false;
    if (!outcome) {
        // Ended without a decision: the toast has said why; the player may send again.
        setBusy(false);
        return;
    }
    if (*outcome) {
        alert("Registro Exitoso", "Se le enviara un correo para confirmar", {"OK"});
        setIndicator(false); // the submit button stays disabled: the way on is the back dialog
        return;
    }
    alert("Error", "El email ya existe trata con otro , o en iniciar sesion", {"OK"});
    setBusy(false);
}

} // namespace plinkora
