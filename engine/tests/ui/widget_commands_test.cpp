// The native UI's automation commands, run through the command registry against a
// minimal automation host.
#include "engine/scenes.hpp"
#include "engine/widgets/picker_wheel.hpp"
#include "engine/widgets/system_ui.hpp"
#include "widget_fixture.hpp"

using namespace engine;
using widget_test::WidgetTest;

namespace {

// Runs automation commands as text lines and compares the returned message, and the effect on
// fields, alerts, the browser record and picker wheels. The host splits a line into words, looks
// the command up in its registry, lets the command check its arguments and then runs it; an empty
// string means success. The fixture builds the engine, scene manager, system UI and host in that
// order, then registers the widget commands, and tears them down in reverse because the host keeps
// plain references.
class Host final : public Automation {
  public:
    Host(Engine& e, SceneManager& s) : e_(e), s_(s) {}
    Engine& engine() override { return e_; }
    SceneManager& scenes() override { return s_; }
    CommandRegistry& commands() override { return reg_; }
    // The condition is tested before the deadline, so one that already holds passes even with a
    // timeout of 0. Running a frame is what moves the virtual clock on; without it the loop would
    // not end.
    bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs) override {
        const std::int64_t end = e_.clock().now() + timeoutMs;
        while (!done()) {
            if (e_.clock().now() >= end) return false;
            e_.frame();
        }
        return true;
    }
    std::filesystem::path resolvePath(const std::string& n) const override { return n; }
    // A second section under the same key replaces the first. Tests call the stored functions
    // straight from the map.
    void addDumpSection(std::string key, std::function<nlohmann::json()> fn) override { sections[key] = fn; }
    nlohmann::json dump() const override { return {}; }
    std::int64_t defaultTimeoutMs() const override { return 2000; }
    void report(const std::string&) override {}

    // Runs one line; "" when it passed, else why it failed (or could not be read).
    std::string run(const std::string& line) {
        std::vector<std::string> words;
        std::string err;
        if (!automation::splitWords(line, words, err)) return err;
        std::size_t n = 0;
        // On success n is the number of words the command's name took, and the rest become
        // arguments: "pick 1 Abril" gives n = 1 and the arguments "1" and "Abril".
        const CommandDef* def = reg_.find(words, n);
        if (!def) return "unknown command";
        CommandArgs args(words.begin() + static_cast<std::ptrdiff_t>(n), words.end());
        // The check is optional and returns a reason when it refuses. The command then does not
        // run, and the "cannot parse" prefix tells this apart from a failure while running.
        if (def->check) {
            if (auto why = def->check(args)) return "cannot parse: " + *why;
        }
        StepResult r = def->run(*this, args);
        return r.ok ? "" : r.message;
    }
    std::map<std::string, std::function<nlohmann::json()>> sections;

  private:
    Engine& e_;
    SceneManager& s_;
    CommandRegistry reg_;
};

struct CommandsTest : WidgetTest {
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<SystemUi> ui;
    std::unique_ptr<Host> host;
    void SetUp() override {
        // Must come first, as it creates the engine that the other objects are built on.
        WidgetTest::SetUp();
        scenes = std::make_unique<SceneManager>(*e);
        ui = std::make_unique<SystemUi>(*e);
        host = std::make_unique<Host>(*e, *scenes);
        registerWidgetCommands(*host, *ui);
    }
    void TearDown() override {
        // The host goes before the scene manager it refers to, and the base class drops the engine
        // last.
        host.reset();
        ui.reset();
        scenes.reset();
        WidgetTest::TearDown();
    }
};

TEST_F(CommandsTest, TypeAndSubmitGoToTheFocusedField) {
    EXPECT_EQ(host->run("type hola"), "no text field has the keyboard");
    std::vector<std::string> seen;
    TextFieldOptions o;
    o.listener = [&](const TextFieldEvent& ev) { seen.push_back(ev.phase + " " + ev.text); };
    auto f = addTextField(*ui, &e->stage(), o, 160, 100);
    ui->setKeyboardFocus(f);
    EXPECT_EQ(host->run("type \"Peña B\""), "");
    EXPECT_EQ(host->run("submit"), "");
    // Typing sends one event per character, not per byte: "ñ" takes two bytes in UTF-8 but adds a
    // single entry. "began " ends in a space because the field was still empty.
    EXPECT_EQ(seen, (std::vector<std::string>{"began ", "editing P", "editing Pe", "editing Peñ", "editing Peña",
                                              "editing Peña ", "editing Peña B", "submitted Peña B"}));
    EXPECT_EQ(host->run("submit now"), "cannot parse: too many arguments");
    // The field still has the keyboard after the submit.
    EXPECT_EQ(host->sections.at("systemUi")()["keyboardFocus"], f->name());
}

// A wrong code typed, emptied as select-all and delete would, and the right one typed.
TEST_F(CommandsTest, ClearEmptiesTheFocusedFieldWithOneEditingEvent) {
    EXPECT_EQ(host->run("clear"), "no text field has the keyboard");
    std::vector<std::string> seen;
    TextFieldOptions o;
    o.isSecure = true;
    o.listener = [&](const TextFieldEvent& ev) {
        seen.push_back(ev.phase + " " + ev.text + "|" + ev.oldText + "|" + ev.newCharacters);
    };
    auto f = addTextField(*ui, &e->stage(), o, 160, 100);
    ui->setKeyboardFocus(f);
    EXPECT_EQ(host->run("clear"), ""); // nothing to delete: no event
    EXPECT_EQ(host->run("type año1"), "");
    f->pressKey("left"); // the caret away from the end: select-all still takes everything
    seen.clear();
    EXPECT_EQ(host->run("clear"), "");
    EXPECT_EQ(f->getText(), "");
    // The new text and the inserted characters are both empty and the old text is whole, so the
    // deletion arrives as one change rather than four. The listener gets the plain text although
    // the field is secure.
    EXPECT_EQ(seen, (std::vector<std::string>{"editing |año1|"}));
    EXPECT_EQ(host->run("type ok"), "");
    EXPECT_EQ(f->getText(), "ok");
    // Two characters typed after the clear leave the caret at 2, so no offset from the old text
    // remains.
    EXPECT_EQ(f->caret(), 2u);
    EXPECT_EQ(host->run("clear all"), "cannot parse: too many arguments");
}

TEST_F(CommandsTest, AlertCommandsWaitPressAndCheck) {
    engine::Scope owner;
    std::string pressed;
    // The alert appears 500 ms into virtual time. No frame has run at the first check, so it fails
    // at once, while the wait of up to 1000 ms runs long enough to see it.
    e->timers().schedule(
        500,
        [&] {
            ui->showAlert(
                "¡Aviso Importante!", "¿Estás seguro?", {"Editar", "¡Jugar!"},
                [&](const AlertEvent& ev) { pressed = ev.button; }, owner);
        },
        owner);
    EXPECT_EQ(host->run("expect alert ¡Aviso Importante!"), "no alert is up");
    EXPECT_EQ(host->run("wait-for alert ¡Aviso Importante! 1000"), "");
    EXPECT_EQ(host->run("expect alert ¡Aviso Importante!"), "");
    // Naming a button the alert lacks fails without closing it, so the next press still finds it
    // up.
    EXPECT_EQ(host->run("alert OK"),
              "the alert up is \"¡Aviso Importante!\" with \"Editar\" \"¡Jugar!\", without \"OK\"");
    EXPECT_EQ(host->run("alert ¡Jugar!"), "");
    EXPECT_EQ(pressed, "¡Jugar!");
    EXPECT_EQ(host->run("wait-for alert Error 100"), "no alert is up");
    EXPECT_EQ(host->run("alert OK"), "no alert is up");
}

TEST_F(CommandsTest, ExpectBrowserFindsAPartOfAnAddressOpened) {
    EXPECT_EQ(host->run("expect browser /likepage/"), "the browser was not opened");
    ASSERT_TRUE(ui->openUrl("http://127.0.0.1:4567/likepage/?cid=102&uid=7&num=2"));
    ASSERT_TRUE(ui->openUrl("mailto:ayuda@example.com"));
    // The match is found although another address was opened later, so earlier ones count too. The
    // failure message below names just the latest.
    EXPECT_EQ(host->run("expect browser /likepage/?cid=102&uid=7&num=2"), "");
    EXPECT_EQ(host->run("expect browser &num=3"), "the browser last opened \"mailto:ayuda@example.com\"");
    EXPECT_EQ(host->run("expect browser"), "cannot parse: missing argument");
}

TEST_F(CommandsTest, PickTurnsAColumnOfTheOpenPicker) {
    EXPECT_EQ(host->run("pick 1 Abril"), "no picker wheel is shown");
    PickerWheelOptions o;
    o.columns = {{{"Enero", "Febrero", "Marzo", "Abril"}, 1}, {{"1", "2", "3"}, 1}};
    auto p = addPickerWheel(*e, &e->stage(), o);
    EXPECT_EQ(host->run("pick 1 Abril"), "");
    // Columns count from 1 in the command but from 0 in values(), and the row is chosen by its
    // text: this picks the row reading "3" in the second column.
    EXPECT_EQ(host->run("pick 2 3"), "");
    EXPECT_EQ(p->values()[0].value, "Abril");
    EXPECT_EQ(p->values()[1].value, "3");
    EXPECT_EQ(host->run("pick 1 Mayo"), "column 1 has no row \"Mayo\"");
    EXPECT_EQ(host->run("pick 3 1"), "the picker wheel has 2 columns");
    // A word that is not a number is refused by the argument check, whereas column 3 of 2 is found
    // out when the command runs.
    EXPECT_EQ(host->run("pick cero 1"), "cannot parse: not a column number: cero");
}

} // namespace
