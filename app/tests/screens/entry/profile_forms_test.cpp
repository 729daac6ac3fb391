// Profile completion and the e-mail capture screen as the player uses them: prefill, the
// pickers, what is written before and after each probe, LOGIN, and the way out.
#include "app/tests/support/screens_fixture.hpp"

#include "app/screens/entry/data_login_scene.hpp"

#include "engine/crypto.hpp"
#include "engine/widgets/picker_wheel.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;
using Kind = DataLoginScene::PickerKind;

class ProfileTest : public ScreensFixture {
  protected:
    // Looks the scene up again on every call, so the app must have loaded it first. A reference
    // kept from an earlier call belongs to that app's scene; the tests that loop over cases fetch
    // a new one each time round.
    DataLoginScene& screen() {
        auto* s = dynamic_cast<DataLoginScene*>(app_->scenes().loadedScene("script/scene/data_login"));
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Walks the display tree by name and gives null when no wheel of that name is on the stage.
    // Detached objects are skipped, so a closed picker counts as gone even if something still
    // holds its wheel. The tests use that null to check that a picker has closed.
    engine::PickerWheel* wheel(const std::string& id) {
        engine::PickerWheel* w = nullptr;
        app_->engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == id && !o.detachedFromStage()) w = dynamic_cast<engine::PickerWheel*>(&o);
        });
        return w;
    }
    // Call after makeApp, with the account documents already written, so that the form finds them
    // when it fills its fields.
    void open() {
        start("script/scene/data_login");
        run(100);
    }
};

// An open picker has a bar of its own above the wheel, holding its accept button: the field
// it sets, and the caption above that field, stay in sight above the bar on a tall and on a
// short screen. One picker is open at a time.
TEST_F(ProfileTest, AnOpenPickerKeepsItsFieldInSightAboveItsBar) {
    struct Screen {
        int w, h;
    };
    for (const Screen sz : {Screen{640, 1136}, Screen{640, 960}}) {
        // The screen size and the account document are put in place before makeApp, so that the
        // app starts with them.
        screenW_ = sz.w;
        screenH_ = sz.h;
        storeEmailAccount(false);
        App& app = makeApp();
        open();
        // Gives an empty rectangle when nothing on the stage has the name, so a caller has to
        // check a size before it trusts a comparison of positions.
        auto bounds = [&](const std::string& name) {
            engine::Rect r{};
            app.engine().visit([&](engine::DisplayObject& o, int) {
                if (o.name() == name && !o.detachedFromStage()) r = o.contentBounds();
            });
            return r;
        };
        // The caption is found by its text instead of a name. Asking for the scene's own view as
        // parent keeps out the same words shown deeper in the tree.
        auto captionBounds = [&] {
            engine::Rect r{};
            app.engine().visit([&](engine::DisplayObject& o, int) {
                if (o.text() == "Fecha de nacimiento" && o.parent() == &screen().view()) r = o.contentBounds();
            });
            return r;
        };
        const float H = app.engine().viewHeight();
        // The order matters: birth is opened first and left open, then country is opened over it.
        // The checks after the loop rely on birth never having been accepted.
        for (const auto& [kind, name] :
             {std::pair{Kind::birth, std::string("birth")}, std::pair{Kind::country, std::string("country")}}) {
            SCOPED_TRACE(name + " at " + std::to_string(sz.w) + "x" + std::to_string(sz.h));
            screen().openPicker(kind);
            const engine::Rect bar = bounds(name + "_picker_bar");
            const engine::Rect accept = bounds(name + "_accept");
            const engine::Rect field = bounds(name + "_field");
            const engine::Rect picker = bounds(name + "_picker");
            // Stops here if the bar wasn't found: a zero rectangle would let some of the
            // comparisons below pass without proving anything.
            ASSERT_GT(bar.h, 0);
            EXPECT_GE(accept.y, bar.y);
            EXPECT_LE(accept.bottom(), bar.bottom());
            // y grows downwards, so a field whose bottom is at most the bar's top is wholly above
            // the bar, and a top of at least 0 means that it hasn't been pushed off the screen.
            EXPECT_LE(field.bottom(), bar.y);
            EXPECT_GE(field.y, 0);
            // The wheel fills the space from the bar's lower edge to the bottom of the view, with
            // one unit allowed for rounding.
            EXPECT_NEAR(picker.y, bar.bottom(), 1);
            EXPECT_NEAR(picker.bottom(), H, 1);
            if (kind == Kind::birth) {
                const engine::Rect caption = captionBounds();
                EXPECT_GE(caption.y, 0);
                EXPECT_LE(caption.bottom(), bar.y);
                EXPECT_LT(caption.bottom(), accept.y);
            }
        }
        // Opening the country picker closed the birth one without setting it.
        EXPECT_EQ(wheel("birth_picker"), nullptr);
        EXPECT_EQ(screen().birthText(), "1990-04-30");
        screen().acceptPicker(Kind::country);
        // Whatever shift the view made to keep the field in sight has to be undone once the picker
        // is accepted, or the form would stay displaced.
        EXPECT_FLOAT_EQ(screen().view().y(), 0);
    }
}

TEST_F(ProfileTest, PrefillsFromTheAccountAndStartsEveryPickerOnItsRows) {
    storeEmailAccount(false);
    App& app = makeApp();
    open();
    EXPECT_EQ(app.state().actualScene, "script/scene/data_login");
    EXPECT_EQ(fieldWith(app.engine(), "  Nombre")->getText(), "Ana");
    EXPECT_EQ(fieldWith(app.engine(), "  Apellido")->getText(), "López");
    EXPECT_EQ(fieldWith(app.engine(), "  Correo electronico")->getText(), "ana.lopez@example.com");
    EXPECT_EQ(screen().birthText(), "1990-04-30");

    // A state before any country opens nothing.
    screen().openPicker(Kind::state);
    EXPECT_EQ(wheel("state_picker"), nullptr);

    screen().openPicker(Kind::birth);
    ASSERT_NE(wheel("birth_picker"), nullptr);
    // The columns run month, day, year, while the field's text runs year, month, day: "1990-04-30"
    // stands on the wheel as Abril, 30, 1990.
    auto v = wheel("birth_picker")->values();
    EXPECT_EQ(v[0].value, "Abril");
    EXPECT_EQ(v[1].value, "30");
    EXPECT_EQ(v[2].value, "1990");
    // selectLabel counts columns from 1, while values() is indexed from 0, so column 1 here is
    // v[0] above.
    wheel("birth_picker")->selectLabel(1, "Dec");
    wheel("birth_picker")->selectLabel(2, "5");
    wheel("birth_picker")->selectLabel(3, "2001");
    ASSERT_TRUE(tapNamed(app.engine(), "birth_accept"));
    // The accepted text takes the month as a number and the day as its row shows it, without a
    // leading zero: Dec, 5, 2001 becomes "2001-12-5", not "2001-12-05".
    EXPECT_EQ(screen().birthText(), "2001-12-5");
    EXPECT_EQ(wheel("birth_picker"), nullptr);
    screen().openPicker(Kind::birth); // every opening starts again on its rows
    // The field now holds "2001-12-5", yet the reopened wheel stands on 30 April 1990: its
    // starting rows don't follow the value just accepted.
    v = wheel("birth_picker")->values();
    EXPECT_EQ(v[0].value + "/" + v[1].value + "/" + v[2].value, "Abril/30/1990");

    screen().openPicker(Kind::country);
    ASSERT_NE(wheel("country_picker"), nullptr);
    // With nothing chosen yet, the country wheel starts at row index 31 instead of the top of its
    // list.
    EXPECT_EQ(wheel("country_picker")->values()[0].index, 31);
    EXPECT_EQ(wheel("country_picker")->values()[0].value, "Bulgaria");
}

TEST_F(ProfileTest, AcceptingACountryResetsTheStateAndTheStateIsThenRequired) {
    storeEmailAccount(false);
    App& app = makeApp();
    open();
    DataLoginScene& s = screen();
    s.openPicker(Kind::country);
    // A country has to be accepted before the state picker will open, so this step can't be moved
    // below the next one.
    ASSERT_TRUE(wheel("country_picker")->selectLabel(1, "México"));
    s.acceptPicker(Kind::country);
    s.openPicker(Kind::state);
    ASSERT_NE(wheel("state_picker"), nullptr);
    EXPECT_EQ(wheel("state_picker")->values()[0].index, 9);
    ASSERT_TRUE(wheel("state_picker")->selectLabel(1, "Jalisco"));
    s.acceptPicker(Kind::state);
    EXPECT_EQ(s.stateText(), "Jalisco");
    // The country is accepted a second time without choosing a row here. The accept alone must put
    // the state back to its caption "Estado", so that a state of one country can't stay beside
    // another.
    s.openPicker(Kind::country);
    s.acceptPicker(Kind::country);
    EXPECT_EQ(s.stateText(), "Estado");
    // The caption "Estado" counts as no choice, so LOGIN answers with the alert instead of going
    // on to save.
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    ASSERT_TRUE(ui_->alerts().current().has_value());
    EXPECT_EQ(ui_->alerts().current()->text, "El Estado es obligatorio");
}

TEST_F(ProfileTest, SavingWritesBothDocumentsLogsInAndReturnsToTheLoader) {
    struct Case {
        const char* what;
        bool secondProbe;
        bool userdataHasEmail;
        const char* next;
        std::size_t logins; // the form's, then the loader's own on its new pass
    } cases[] = {
        {"confirmed", true, true, "script/scene/loading", 2},
        {"second probe fails", false, true, "script/scene/data_login", 0},
        // The loader first renews the Facebook log-in (no log-in date is stored here).
        {"Facebook profile without an e-mail", true, false, "script/scene/loading", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty document folder. A "userdata_2" left by the case before
        // would end the wait loop below at once and could be taken for this case's result.
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        if (c.userdataHasEmail)
            storeEmailAccount(false);
        else
            writeDoc("userdata", R"({"first_name":"Ana","last_name":"López","id":"10203040","name":"Ana López"})");
        App& app = makeApp();
        // Picks out the second probe alone. The counter moves on probe requests and no others,
        // because the URL is tested first: probe 1 makes it 1, probe 2 makes it 2 and matches,
        // probe 3 makes it 3 and goes to the general answer added next. The count sits behind a
        // shared pointer so that copies of the rule share it. This rule has to come before
        // answerProbe's to take the second probe from it.
        transport_->addRule(
            [n = std::make_shared<int>(0)](const engine::RecordedRequest& r) {
                return r.url.find("/probe") != std::string::npos && ++*n == 2;
            },
            c.secondProbe ? ScriptedReply::ok("ok") : ScriptedReply::failure());
        answerProbe();
        answer("/user/login", ScriptedReply::ok(loginReply()), true);
        open();
        // The Facebook document has no e-mail to prefill, so the player has to type one before
        // LOGIN can pass.
        if (!c.userdataHasEmail) {
            ASSERT_TRUE(typeInto(*ui_, "  Correo electronico", "ana.lopez@example.com"));
        }
        DataLoginScene& s = screen();
        ASSERT_TRUE(tapNamed(app.engine(), "Female"));
        s.openPicker(Kind::country);
        ASSERT_TRUE(wheel("country_picker")->selectLabel(1, "México"));
        s.acceptPicker(Kind::country);
        s.openPicker(Kind::state);
        ASSERT_TRUE(wheel("state_picker")->selectLabel(1, "Jalisco"));
        s.acceptPicker(Kind::state);
        ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
        ASSERT_TRUE(ui_->alerts().current().has_value());
        EXPECT_EQ(ui_->alerts().current()->title, "¡Aviso Importante!");
        ASSERT_TRUE(ui_->alerts().press("¡Jugar!"));
        // Steps one frame at a time and stops as soon as the profile is written, so the checks
        // below see the user record as the form left it, before the later run reaches the loader.
        // The limit of 30 frames makes a profile that is never written fail instead of hanging the
        // test.
        for (int f = 0; f < 30 && !docExists("userdata_2"); ++f)
            app.engine().frame();
        // The user record follows the documents just written.
        EXPECT_EQ(app.state().userData.state, "Jalisco");
        EXPECT_EQ(app.state().userData.birth, "1990-04-30");
        EXPECT_EQ(app.state().userData.sessionToken, engine::crypto::md5Hex(""));
        run(400);
        EXPECT_EQ(scene(), c.next);
        // The id is carried over from the account document: the Facebook case wrote "10203040"
        // above and must find it again here. The comparison covers the whole document, so a stray
        // key fails too.
        EXPECT_EQ(docJson("userdata_2"), (nlohmann::json{{"first_name", "Ana"},
                                                         {"last_name", "López"},
                                                         {"gender", "Female"},
                                                         {"email", "ana.lopez@example.com"},
                                                         {"birth", "1990-04-30"},
                                                         {"country", "México"},
                                                         {"stateText", "Jalisco"},
                                                         {"id", c.userdataHasEmail ? "1" : "10203040"}}));
        EXPECT_EQ(app.files().openData2("sessionToken"), engine::crypto::md5Hex(""));
        // The account document gains the address as well; in the Facebook case it had none before
        // the form was saved.
        EXPECT_EQ(docJson("userdata")->value("email", ""), "ana.lopez@example.com");
        EXPECT_EQ(requestCount("/user/login"), c.logins);
        // The documents are written before the second probe, so a failed one loses nothing the
        // player entered: the checks above hold in this case too. No log-in is sent, and the
        // button must be enabled again so that the player can retry.
        if (!c.secondProbe) {
            EXPECT_EQ(ui_->alerts().current()->title, "Error de Conexión");
            EXPECT_TRUE(screen().submitButton()->isEnabled());
        }
        EXPECT_FALSE(app.api().isLogin);
    }
}

TEST_F(ProfileTest, SavingWithoutAnAccountDocumentCreatesNone) {
    // A profile saved with no account document must not leave one behind: an account
    // without "id" would be taken for a Facebook account on the next start.
    App& app = makeApp();
    // No account document is stored before this, so every field starts without account data and
    // the test has to type the names and the address itself.
    answerProbe();
    answer("/user/login", ScriptedReply::ok(loginReply()), true);
    open();
    ASSERT_TRUE(typeInto(*ui_, "  Nombre", "Ana"));
    ASSERT_TRUE(typeInto(*ui_, "  Apellido", "López"));
    ASSERT_TRUE(typeInto(*ui_, "  Correo electronico", "ana.lopez@example.com"));
    DataLoginScene& s = screen();
    s.openPicker(Kind::country);
    ASSERT_TRUE(wheel("country_picker")->selectLabel(1, "México"));
    s.acceptPicker(Kind::country);
    s.openPicker(Kind::state);
    ASSERT_TRUE(wheel("state_picker")->selectLabel(1, "Jalisco"));
    s.acceptPicker(Kind::state);
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    ASSERT_TRUE(ui_->alerts().press("¡Jugar!"));
    for (int f = 0; f < 30 && !docExists("userdata_2"); ++f)
        app.engine().frame();
    // Both halves are needed: the first shows that the save really ran, without which the missing
    // account document would prove nothing.
    EXPECT_TRUE(docExists("userdata_2"));
    EXPECT_FALSE(docExists("userdata"));
}

TEST_F(ProfileTest, EmailCaptureRewritesTheProfileAndRestartsThroughTheTrampoline) {
    // This account has "name" and "middle_name" but no "first_name" or "last_name", which is what
    // the rewrite further down has to cope with.
    writeDoc("userdata", R"({"name":"Ana López","middle_name":"María","id":"10203040","locale":"es_MX"})");
    App& app = makeApp("Android");
    answerProbe();
    start("script/overlay/email");
    run(100);
    const engine::PlatformEvent up{engine::PlatformEvent::Type::key, "back", "up", ""};
    EXPECT_TRUE(app.engine().injectPlatformEvent(up)); // consumed, nothing happens
    EXPECT_FALSE(ui_->alerts().current().has_value());
    // The same twelve characters go into both fields, so the two entries agree and it is the
    // length that gets refused.
    ASSERT_TRUE(typeInto(*ui_, "correo", "ana@ejem.mx1"));
    ASSERT_TRUE(typeInto(*ui_, "confirma tu correo", "ana@ejem.mx1"));
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    EXPECT_EQ(ui_->alerts().current()->text, "El correo no puede ser tan corto");
    ASSERT_TRUE(ui_->alerts().press("OK"));
    // Closing the alert puts the keyboard back in the first address field, ready for a correction.
    EXPECT_EQ(ui_->keyboardFocus()->placeholder(), "correo");
    // The refused address is still in both fields; they are emptied so that nothing but the new
    // one is submitted.
    fieldWith(app.engine(), "correo")->setText("");
    fieldWith(app.engine(), "confirma tu correo")->setText("");
    ASSERT_TRUE(typeInto(*ui_, "correo", "ana.lopez@example.com"));
    ASSERT_TRUE(typeInto(*ui_, "confirma tu correo", "ana.lopez@example.com"));
    ASSERT_TRUE(tapNamed(app.engine(), "btn_send_normal"));
    EXPECT_EQ(ui_->alerts().current()->title, "¡Aviso importante!");
    ASSERT_TRUE(ui_->alerts().press("OK"));
    // "name" goes whole into "first_name" and "middle_name" into "last_name", a missing gender
    // becomes "-", and the id is kept. "locale" is dropped: the comparison is with the whole
    // document, so any leftover key would fail.
    EXPECT_EQ(docJson("userdata"), (nlohmann::json{{"first_name", "Ana López"},
                                                   {"last_name", "María"},
                                                   {"gender", "-"},
                                                   {"email", "ana.lopez@example.com"},
                                                   {"id", "10203040"}}));
    // The user record in memory must change together with the document, because the app goes on
    // running after this screen.
    EXPECT_EQ(app.state().userData.email, "ana.lopez@example.com");
    EXPECT_EQ(app.state().userData.lastName, "María");
    EXPECT_EQ(app.state().userData.gender, "-");
    EXPECT_TRUE(runUntilScene("script/scene/loading"));
    EXPECT_FALSE(app.scenes().isLoaded("script/overlay/email"));
}

} // namespace
} // namespace plinkora::testing
