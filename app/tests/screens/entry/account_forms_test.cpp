// The e-mail registration and sign-in screens as the player uses them: what is written and
// sent at each stage, each outcome's alert and button state, and the back dialog.
#include "app/tests/support/screens_fixture.hpp"

#include "app/screens/entry/form_scene.hpp"

#include "engine/crypto.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// Drives the forms through the UI the player sees: fields are found by placeholder, buttons by
// name, and replies are scripted before the submit that needs them. Network steps move on during
// run(), so what is checked before it is the immediate reaction to a press.
class FormsTest : public ScreensFixture {
  protected:
    // Call it while the screen with this id is loaded and is a FormScene; it hands back a
    // reference to the live scene, which must not be kept past a scene change.
    FormScene& form(const std::string& id) {
        auto* f = dynamic_cast<FormScene*>(app_->scenes().loadedScene(id));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    std::optional<engine::AlertInfo> alertUp() const { return ui_->alerts().current(); }
    // A missing alert ends this helper through ASSERT_TRUE but not the calling test, which goes on
    // with its next line.
    void expectAlert(const std::string& title, const std::string& text) {
        const auto a = alertUp();
        ASSERT_TRUE(a.has_value()) << "no alert, wanted " << title;
        EXPECT_EQ(a->title, title);
        EXPECT_EQ(a->text, text);
    }
    // Both password fields get the same text, so a short password breaks the length rule alone and
    // not the one about matching fields.
    void fillRegistration(const std::string& password = "secreto123") {
        ASSERT_TRUE(typeInto(*ui_, "nombre", "Ana"));
        ASSERT_TRUE(typeInto(*ui_, "apellido", "Peña"));
        ASSERT_TRUE(typeInto(*ui_, "correo", "ana.pena@example.com"));
        ASSERT_TRUE(typeInto(*ui_, "confirma tu correo", "ana.pena@example.com"));
        ASSERT_TRUE(typeInto(*ui_, "contraseña", password));
        // Still being edited when the button is pressed: its current text counts.
        ASSERT_TRUE(typeInto(*ui_, "confirma tu contraseña", password));
    }
};

TEST_F(FormsTest, RegistrationWritesTheAccountThenSendsRegisterAndStaysAfterSuccess) {
    App& app = makeApp();
    answerProbe();
    // The body 100 is the server's code for success here; the next test uses 200 for an e-mail
    // that is already taken.
    answer("/user/register", ScriptedReply::ok("100"));
    start("script/scene/register");
    run(100);
    EXPECT_EQ(app.state().actualScene, "script/scene/register");
    fillRegistration();
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    expectAlert("Aviso", "La informacion debe ser valida etc.. bla bla bla");
    EXPECT_EQ(alertUp()->buttons, (std::vector<std::string>{"OK", "Regresar"}));
    // The first press merely asks for confirmation. Until OK is pressed no account is on disk, so
    // backing out leaves nothing behind.
    EXPECT_FALSE(docExists("userdata"));
    ASSERT_TRUE(ui_->alerts().press("OK"));
    // Checked without a run() in between: the indicator and the disabled button must come with the
    // press itself, which closes the gap for a second submit.
    EXPECT_TRUE(ui_->activityIndicatorShown());
    EXPECT_FALSE(form("script/scene/register").submitButton()->isEnabled());
    run(300);
    // The id is the local "1", not a value taken from the reply, and the password is not part of
    // this document.
    EXPECT_EQ(
        docJson("userdata"),
        (nlohmann::json{{"first_name", "Ana"}, {"last_name", "Peña"}, {"email", "ana.pena@example.com"}, {"id", "1"}}));
    // The typed password is kept as its MD5 hex, under a separate name from the account document.
    EXPECT_EQ(app.files().openData2("sessionToken"), engine::crypto::md5Hex("secreto123"));
    EXPECT_EQ(app.state().userData.name, "Ana");
    EXPECT_EQ(app.state().userData.id, "1");
    EXPECT_EQ(requestCount("/user/register"), 1u);
    expectAlert("Registro Exitoso", "Se le enviara un correo para confirmar");
    EXPECT_FALSE(ui_->activityIndicatorShown());
    // Success is the outcome that keeps the button disabled; the failures in the next test all
    // give it back.
    EXPECT_FALSE(form("script/scene/register").submitButton()->isEnabled());
    // With the indicator gone, the disabled button must not look pressable.
    EXPECT_LT(form("script/scene/register").submitButton()->alpha(), 0.6f);
    // The result slot must be empty again once its outcome has been shown, so that it is not
    // handled twice.
    EXPECT_FALSE(app.api().isRegister.has_value());
}

// The cases pin down the order of a submit: first probe, write the account, second probe, send the
// request. A failed first probe therefore leaves nothing written, while a failed second one leaves
// the account on disk with nothing sent.
TEST_F(FormsTest, RegistrationOutcomesAndProbeFailures) {
    struct Case {
        const char* what;
        bool firstProbe, secondProbe;
        ScriptedReply reply;
        // Null means that no alert may be up at the end.
        const char* alertTitle;
        const char* alertText;
        bool written;
        std::size_t sent;
    } cases[] = {
        {"user exists", true, true, ScriptedReply::ok("\"200\""), "Error",
         "El email ya existe trata con otro , o en iniciar sesion", true, 1},
        {"first probe fails", false, true, ScriptedReply::ok("100"), "Error de Conexión", ".", false, 0},
        {"second probe fails", true, false, ScriptedReply::ok("100"), "Error de Conexión", ".", true, 0},
        {"transport failure", true, true, ScriptedReply::failure(), nullptr, nullptr, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before makeApp, so each case starts without an account; otherwise the document
        // from the case before would satisfy or spoil the check on written.
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        App& app = makeApp();
        // Takes the first probe alone and must be added ahead of answerProbe, which answers the
        // later ones. The && keeps other requests from being counted, and the shared pointer keeps
        // one count across copies of the lambda. For "second probe fails", probe one makes the
        // count 1 and gets ok; probe two makes it 2, falls through and fails.
        transport_->addRule(
            [n = std::make_shared<int>(0)](const engine::RecordedRequest& r) {
                return r.url.find("/probe") != std::string::npos && ++*n == 1;
            },
            c.firstProbe ? ScriptedReply::ok("ok") : ScriptedReply::failure());
        answerProbe(c.secondProbe);
        answer("/user/register", c.reply);
        start("script/scene/register");
        run(100);
        fillRegistration();
        ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
        ASSERT_TRUE(ui_->alerts().press("OK"));
        run(400);
        if (c.alertTitle) {
            expectAlert(c.alertTitle, c.alertText);
        } else {
            EXPECT_FALSE(alertUp().has_value()); // the toast has spoken; no new alert
        }
        EXPECT_EQ(docExists("userdata"), c.written);
        EXPECT_EQ(requestCount("/user/register"), c.sent);
        EXPECT_TRUE(form("script/scene/register").submitButton()->isEnabled());
        EXPECT_FLOAT_EQ(form("script/scene/register").submitButton()->alpha(), 1);
        EXPECT_FALSE(ui_->activityIndicatorShown());
    }
}

TEST_F(FormsTest, AFailedCheckSendsNothingAndFocusesItsField) {
    App& app = makeApp();
    answerProbe();
    start("script/scene/register");
    run(100);
    // Seven characters, one short of the minimum of eight.
    fillRegistration("corta12");
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    expectAlert("Error", "La constraseña no puede ser tan corta, minimo debe ser de 8 caracteres");
    ASSERT_TRUE(ui_->alerts().press("OK"));
    ASSERT_NE(ui_->keyboardFocus(), nullptr);
    EXPECT_EQ(ui_->keyboardFocus()->placeholder(), "contraseña");
    // Gives a request sent by mistake time to appear before the counts are read.
    run(300);
    EXPECT_EQ(requestCount("/probe"), 0u);
    EXPECT_FALSE(docExists("userdata"));
}

TEST_F(FormsTest, SignInOutcomes) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        const char* alertTitle;
        // A refusal lets the player try again, while an unverified e-mail leaves the button
        // disabled.
        bool enabledAfter;
        const char* sceneAfter;
    } cases[] = {
        {"refused", ScriptedReply::ok("null"), "Error", true, "script/scene/sign_up"},
        {"e-mail not verified", ScriptedReply::ok(R"({"id":7,"token":"t","lives":2,"is_verify_email":false})"),
         "¡Verifica tu mail!", false, "script/scene/sign_up"},
        {"signed in",
         ScriptedReply::ok(R"({"id":7,"token":"t","lives":2,"name":"Ana","email":"ana.pena@example.com"})"), nullptr,
         false, "script/scene/login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        App& app = makeApp();
        answerProbe();
        answer("/user/sign", c.reply);
        start("script/scene/sign_up");
        run(100);
        // The e-mail field has the keyboard as soon as the form is built.
        ASSERT_NE(ui_->keyboardFocus(), nullptr);
        EXPECT_EQ(ui_->keyboardFocus()->placeholder(), "correo");
        ui_->keyboardFocus()->insertText("ana.pena@example.com");
        ASSERT_TRUE(typeInto(*ui_, "contraseña", "secreto123"));
        ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
        // Set by the tap itself, before any reply; unlike registration, signing in asks for no
        // confirmation first.
        EXPECT_EQ(app.state().userData.password, engine::crypto::md5Hex("secreto123"));
        run(400);
        EXPECT_EQ(requestCount("/user/sign"), 1u);
        if (std::string(c.sceneAfter) == "script/scene/sign_up") {
            EXPECT_EQ(scene(), "script/scene/sign_up");
            ASSERT_TRUE(alertUp().has_value());
            EXPECT_EQ(alertUp()->title, c.alertTitle);
            auto* f = dynamic_cast<FormScene*>(app.scenes().loadedScene("script/scene/sign_up"));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->submitButton()->isEnabled(), c.enabledAfter);
            // Expected in both cases that stay here, so the tint does not tell whether the button
            // is enabled.
            EXPECT_EQ(f->submitButton()->fillTint(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
            EXPECT_FALSE(ui_->activityIndicatorShown());
            // Holds for the unverified e-mail too, although that reply carries an id and a token.
            EXPECT_FALSE(docExists("userdata"));
        } else {
            // Through the startup loader, which finds the account and asks for the profile.
            EXPECT_TRUE(runUntilScene("script/scene/data_login"));
            // The reply's id 7 does not reach the document, which has "1" as after a registration.
            // The reply has a name but no last name, so that field is written empty.
            EXPECT_EQ(docJson("userdata"),
                      (nlohmann::json{
                          {"first_name", "Ana"}, {"last_name", ""}, {"email", "ana.pena@example.com"}, {"id", "1"}}));
        }
    }
}

TEST_F(FormsTest, ForgottenPasswordMailOpensWhenTheTouchEnds) {
    App& app = makeApp();
    start("script/scene/sign_up");
    run(100);
    engine::DisplayObject* link = nullptr;
    // Finds the link's object rather than tapping it by name, because the two halves of the touch
    // are sent separately with a check between them.
    app.engine().visit([&](engine::DisplayObject& o, int) {
        if (o.name() == "password_help_link") link = &o;
    });
    ASSERT_NE(link, nullptr);
    const engine::Rect r = link->contentBounds();
    app.engine().injectTouch(engine::TouchPhase::began, r.x + r.w / 2, r.y + r.h / 2);
    EXPECT_TRUE(ui_->openedUrls().empty());
    app.engine().injectTouch(engine::TouchPhase::ended, r.x + r.w / 2, r.y + r.h / 2);
    ASSERT_EQ(ui_->openedUrls().size(), 1u);
    // Spaces are expected percent-encoded and the ñ as it is. The last two literals join into
    // "mi%20contraseña".
    EXPECT_EQ(ui_->openedUrls()[0],
              "mailto:" + app.settings().passwordHelpEmail +
                  "?subject=Petición%20cambio%20de%20contraseña&body=Me%20gustaria%20resetear%20mi%"
                  "20contraseña");
}

TEST_F(FormsTest, BackKeyOnAndroidOpensTheBackDialogAlsoWhileWaiting) {
    App& app = makeApp("Android");
    answerProbe();
    start("script/scene/sign_up");
    run(100);
    ui_->keyboardFocus()->insertText("ana.pena@example.com");
    ASSERT_TRUE(typeInto(*ui_, "contraseña", "secreto123"));
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    run(300); // SIGN is held: the screen waits behind the indicator
    ASSERT_TRUE(ui_->activityIndicatorShown());
    // The dialog is tied to the release of the key, and the true result below shows that the app
    // took the event.
    const engine::PlatformEvent up{engine::PlatformEvent::Type::key, "back", "up", ""};
    EXPECT_TRUE(app.engine().injectPlatformEvent(up));
    expectAlert("¿Regresar?", "Si regresas todos los cambios se borraran");
    ASSERT_TRUE(ui_->alerts().press("No"));
    run(100);
    EXPECT_EQ(scene(), "script/scene/sign_up");
    // Answering No must leave the back key working, so the same event opens the dialog again.
    EXPECT_TRUE(app.engine().injectPlatformEvent(up));
    ASSERT_TRUE(ui_->alerts().press("Si"));
    // The loader finds no account: the chooser, and the abandoned wait moves nothing.
    ASSERT_TRUE(runUntilScene("script/scene/login"));
    EXPECT_FALSE(ui_->activityIndicatorShown());
    // Plays a sign-in result that arrives after the player has left; the abandoned form must not
    // act on it and change the scene.
    app.api().isSign = true;
    run(500);
    EXPECT_EQ(scene(), "script/scene/login");
}

} // namespace
} // namespace plinkora::testing
