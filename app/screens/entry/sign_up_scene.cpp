// E-mail sign-in.
#include "app/screens/entry/sign_up_scene.hpp"

#include "app/core/app.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

#include "engine/crypto.hpp"
#include "engine/widgets/system_ui.hpp"

namespace plinkora {

std::string passwordHelpMailLink(const std::string& address) {
    return "mailto:" + address +
           "?subject=Petición%20cambio%20de%20contraseña&body=Me%20gustaria%20resetear%20mi%20contraseña";
}

void SignUpScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    buildFrame(Background::blueGradient, true, true);
    auto emailField = addField({"correo", 0.34f, false, true}, &email_, FocusField::email);
    addField({"contraseña", 0.43f, true}, &password_);

    engine::TextOptions t;
    t.text = "Olvide mi contraseña";
    t.font = "ProximaNova-Regular";
    t.size = 13;
    t.align = engine::TextAlign::center;
    if (auto link = e.addText(&view(), t, e.viewWidth() / 2, e.viewHeight() * 0.51f)) {
        link->setFill(1, 1, 1);
        link->setName("password_help_link");
        link->addTouchListener(
            [this](const engine::TouchEvent& te) {
                if (te.phase == engine::TouchPhase::ended) openPasswordHelp();
                return true;
            },
            scope());
    }
    addSubmit(0.64f, [this] { onSubmit(); });
    if (emailField) nativeUi().setKeyboardFocus(emailField);
}

void SignUpScene::openPasswordHelp() {
    const std::string url = passwordHelpMailLink(app_.settings().passwordHelpEmail);
    nativeUi().openUrl(url);
}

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
    api.isSign.reset();
    api.isSignFailed = false;
    waiter_.wait([&api] { return api.isSign.has_value() || api.isSignFailed; }, [this] { onSignOutcome(); });
    api.requestPOST(api::SIGN);
}

void SignUpScene::onSignOutcome() {
    ApiClient& api = app_.api();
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
        alert("Error", "Correo ó contraseña equivocado...", {"OK"});
        setBusy(false);
        return;
    }
    setIndicator(false);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
        if (!online) {
            // The account's files are written: the back dialog leads on as signed in.
            alert("Error de Conexión", ".", {"OK"});
            return;
        }
        leaveScene(*this, scene_id::loading);
    });
}

} // namespace plinkora
