// Native UI: alert order and completions, the back key, scene-owned alerts, alerts above
// the activity indicator, the indicator swallowing touches, addresses and leaving the app.
#include "engine/scope.hpp"
#include "engine/widgets/spinner.hpp"
#include "engine/widgets/switch.hpp"
#include "engine/widgets/system_ui.hpp"
#include "widget_fixture.hpp"

using namespace engine;
using widget_test::WidgetTest;

namespace {

// Each test gets its own SystemUi on top of the fixture's engine, and `answers` collects the
// completions in the order they ran.
struct SystemUiTest : WidgetTest {
    std::unique_ptr<SystemUi> ui;
    std::vector<std::string> answers;
    // The engine comes from the base SetUp, so that has to run first; SystemUi is built from a
    // reference to it.
    void SetUp() override {
        WidgetTest::SetUp();
        ui = std::make_unique<SystemUi>(*e);
    }
    void TearDown() override {
        // SystemUi goes before the base fixture takes the engine down, the reverse of SetUp, so it
        // never outlives the engine it refers to.
        ui.reset();
        WidgetTest::TearDown();
    }
    // Builds a completion that logs one line per answer, such as "B:2 Si" for the second button of
    // alert B, or "x:cancelled". `who` is copied into the callback, which may run long after this
    // call returns.
    std::function<void(const AlertEvent&)> record(const std::string& who) {
        return [this, who](const AlertEvent& ev) {
            answers.push_back(who + ":" + (ev.cancelled ? "cancelled" : std::to_string(ev.index) + " " + ev.button));
        };
    }
    // Centre of the alert button labelled `label`, in content units.
    std::optional<std::pair<float, float>> buttonAt(const std::string& label) {
        std::optional<std::pair<float, float>> at;
        e->visit([&](DisplayObject& o, int) {
            // Matching the text alone could hit a title or message with the same wording, so the
            // parent's name must also start with the button prefix. If several match, the last one
            // visited wins; with no match the result is empty.
            if (o.text() == label && o.parent() && o.parent()->name().rfind("alert_button_", 0) == 0) {
                const Rect b = o.contentBounds();
                at = {b.x + b.w / 2, b.y + b.h / 2};
            }
        });
        return at;
    }
};

TEST_F(SystemUiTest, AlertsShowOneAfterAnotherAndReportTheButton) {
    engine::Scope owner;
    ui->showAlert("Uno", "primero", {"OK"}, record("A"), owner);
    ui->showAlert("Dos", "segundo", {"No", "Si"}, record("B"), owner);
    ui->showAlert("Tres", "", {"Uno", "Dos", "Tres"}, record("C"), owner);
    ASSERT_TRUE(ui->alerts().current());
    EXPECT_EQ(ui->alerts().current()->title, "Uno");
    // The first alert is shown at once and is not counted as waiting; the other two queue behind
    // it.
    EXPECT_EQ(ui->alerts().waiting(), 2u);
    EXPECT_TRUE(answers.empty()); // nothing blocks and nothing answers by itself
    e->advance(2000);
    EXPECT_EQ(ui->alerts().current()->title, "Uno");

    // Looked up afresh for each alert, since the buttons belong to the alert on show. These two go
    // through real taps, while the third uses press(), and both routes must end in the same kind
    // of answer.
    auto ok = buttonAt("OK");
    ASSERT_TRUE(ok);
    tap(ok->first, ok->second);
    EXPECT_EQ(ui->alerts().current()->title, "Dos");
    auto si = buttonAt("Si");
    ASSERT_TRUE(si);
    tap(si->first, si->second);
    EXPECT_TRUE(ui->alerts().press("Tres"));
    EXPECT_FALSE(ui->alerts().current());
    EXPECT_EQ(answers, (std::vector<std::string>{"A:1 OK", "B:2 Si", "C:3 Tres"}));
}

TEST_F(SystemUiTest, ACompletionMayRaiseTheNextAlert) {
    engine::Scope owner;
    ui->showAlert(
        "Primero", "", {"OK"},
        [this, &owner](const AlertEvent&) { ui->showAlert("Encadenado", "", {"OK"}, record("chained"), owner); },
        owner);
    // Queued before the first alert is answered, so the one raised from the completion has to line
    // up behind it instead of jumping ahead.
    ui->showAlert("Segundo", "", {"OK"}, record("second"), owner);
    ui->alerts().press("OK");
    EXPECT_EQ(ui->alerts().current()->title, "Segundo");
    ui->alerts().press("OK");
    EXPECT_EQ(ui->alerts().current()->title, "Encadenado");
}

TEST_F(SystemUiTest, TheBackKeyNeitherDismissesNorReachesBeneath) {
    engine::Scope owner;
    int backs = 0;
    // Counts back events and claims them by returning true. The comparison is always true once the
    // counter has gone up, so the result depends only on the key's name.
    e->addPlatformListener([&](const PlatformEvent& ev) { return ev.name == "back" && ++backs > 0; }, owner);
    ui->showAlert("Aviso", "", {"OK"}, record("A"), owner);
    // Both halves of the key press must be reported as handled. An "up" that slipped through would
    // reach the screen beneath as a back press.
    for (const char* phase : {"down", "up"})
        EXPECT_TRUE(e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", phase, ""}));
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(ui->alerts().current());
    EXPECT_TRUE(answers.empty());
    ui->alerts().press("OK");
    // With the alert answered the key is free again, and this single "up" is the one the listener
    // counts.
    e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", "up", ""});
    EXPECT_EQ(backs, 1);
}

// A scene entered beneath an alert adds its key listener after the alert was raised.
TEST_F(SystemUiTest, TheBackKeyStaysWithTheAlertOverListenersAddedLater) {
    engine::Scope owner;
    int backs = 0;
    ui->showAlert("Aviso", "", {"OK"}, record("A"), owner);
    e->frame();
    e->addPlatformListener([&](const PlatformEvent& ev) { return ev.name == "back" && ++backs > 0; }, owner);
    // Frames run on both sides of the registration, so the alert has to keep its hold on the key
    // against a newer listener and not just in the frame it was raised.
    e->frame();
    EXPECT_TRUE(e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", "up", ""}));
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(ui->alerts().current());
    ui->alerts().press("OK");
    e->frame();
    e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", "up", ""});
    EXPECT_EQ(backs, 1);
}

TEST_F(SystemUiTest, AScenesAlertGoesWithItsScopeAndAnAppWideOneStays) {
    engine::Scope owner;
    auto scene = std::make_unique<Scope>();
    // Two alerts belong to the scene's scope, one on show and one waiting, with an app-wide alert
    // between them. Ending the scope has to remove both and bring the middle one forward.
    ui->showAlert("De la escena", "", {"OK"}, record("scene"), *scene);
    ui->showAlert("Global", "", {"OK"}, record("app"), owner);
    ui->showAlert("Tambien de la escena", "", {"OK"}, record("scene2"), *scene);
    scene->end();
    ASSERT_TRUE(ui->alerts().current());
    EXPECT_EQ(ui->alerts().current()->title, "Global");
    EXPECT_EQ(ui->alerts().waiting(), 0u);
    ui->alerts().press("OK");
    // Alerts that go with their scope are dropped without running their completions, which may
    // refer to things the scene owned. Neither "scene" nor "scene2" shows up here.
    EXPECT_EQ(answers, (std::vector<std::string>{"app:1 OK"}));
    AlertId id = ui->showAlert("Cancelada", "", {"OK"}, record("x"), owner);
    // Unlike the end of a scope, cancel does run the completion, marked as cancelled. The second
    // call with the same id finds nothing to do, so the answers stay at two.
    ui->alerts().cancel(id);
    ui->alerts().cancel(id);
    EXPECT_EQ(answers.back(), "x:cancelled");
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(SystemUiTest, TheIndicatorSwallowsTouchesButNotKeysAndAlertsSitAboveIt) {
    engine::Scope owner;
    int floorTouches = 0, keys = 0;
    // Covers the whole 320 by 568 content area, so any tap the indicator lets through would be
    // counted.
    auto floor = addRect(&e->stage(), 160, 284, 320, 568);
    floor->addTouchListener([&](const TouchEvent& ev) { return ev.phase == TouchPhase::began && ++floorTouches; },
                            owner);
    e->addPlatformListener([&](const PlatformEvent& ev) { return ev.name == "back" && ++keys; }, owner);
    ui->setActivityIndicator(true);
    EXPECT_TRUE(ui->activityIndicatorShown());
    tap(20, 20);
    tap(160, 284);
    EXPECT_EQ(floorTouches, 0);
    // The indicator blocks touches only. An alert would have held this key back.
    e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", "up", ""});
    EXPECT_EQ(keys, 1);

    ui->showAlert("Error", "sobre el indicador", {"OK"}, record("A"), owner);
    // A toast added to the stage layer later stays beneath the native layer.
    addRect(&e->topLayer(), 160, 284, 100, 30);
    // The position of the native layer is checked after a frame, as a later insert into the top
    // layer may sit above it until then.
    e->frame();
    EXPECT_EQ(e->topLayer().children().back().get(), &ui->layer());
    auto ok = buttonAt("OK");
    ASSERT_TRUE(ok);
    tap(ok->first, ok->second);
    EXPECT_EQ(answers, (std::vector<std::string>{"A:1 OK"}));
    // Answering the alert must not take the indicator down with it; the two are shown and hidden
    // separately.
    EXPECT_TRUE(ui->activityIndicatorShown());
    ui->setActivityIndicator(false);
    tap(20, 20);
    EXPECT_EQ(floorTouches, 1);
}

TEST_F(SystemUiTest, SystemSheetsStayAboveTheIndicatorAndAlerts) {
    engine::Scope owner;
    auto sheet = std::make_shared<SystemSheet>();
    // One sheet goes in before the indicator and the alert, the other after them, so the result
    // cannot hang on insertion order alone.
    e->topLayer().insert(sheet);
    int sheetTouches = 0;
    auto face = addRect(sheet.get(), 160, 284, 320, 568);
    face->addTouchListener([&](const TouchEvent& ev) { return ev.phase == TouchPhase::began && ++sheetTouches; },
                           owner);
    ui->setActivityIndicator(true);
    ui->showAlert("Error", "", {"OK"}, {}, owner);
    auto later = std::make_shared<SystemSheet>();
    e->topLayer().insert(later);
    addRect(&e->topLayer(), 10, 10, 5, 5); // a toast, beneath the native layer
    e->frame();
    const auto& top = e->topLayer().children();
    // The subtractions below are unsigned, so a shorter list would wrap round to a huge index.
    ASSERT_GE(top.size(), 3u);
    // Later children lie on top. From below, the order is the native layer, then the sheets in the
    // order they were added.
    EXPECT_EQ(top[top.size() - 3].get(), &ui->layer());
    EXPECT_EQ(top[top.size() - 2], sheet);
    EXPECT_EQ(top[top.size() - 1], later);
    // `later` is topmost but empty, so the tap falls through it to the face of the first sheet,
    // and neither the alert nor the indicator takes it.
    tap(160, 284);
    EXPECT_EQ(sheetTouches, 1);
    EXPECT_TRUE(answers.empty());
    sheet->removeSelf();
    later->removeSelf();
    e->frame();
    EXPECT_EQ(e->topLayer().children().back().get(), &ui->layer());
}

TEST_F(SystemUiTest, TimersRunUnderAnAlert) {
    engine::Scope owner;
    int fired = 0;
    e->timers().schedule(
        100, [&] { ++fired; }, owner, 0);
    ui->showAlert("Aviso", "", {"OK"}, {}, owner);
    // A period of 100 ms fits ten times into this second. Asking for nine leaves room for one that
    // falls past the last frame.
    e->advance(1000);
    EXPECT_GE(fired, 9);
}

TEST_F(SystemUiTest, OpensOnlyWebAndMailAddresses) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case, and spaces or accented letters in the mail
    // address are no reason to refuse it.
    const Case cases[] = {{"https://example.com/likepage/?cid=3&uid=7&num=2", true},
                          {"HTTP://example.com", true},
                          {"mailto:soporte@example.com?subject=Ayuda Plinkora&body=Hola, ¿qué tal?", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"ftp://example.com", false},
                          {"", false}};
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(ui->openUrl(c.url), c.opened) << c.url;
        if (c.opened) expected.push_back(c.url);
    }
    // Accepted addresses are logged unchanged and in call order, and refused ones leave no trace.
    EXPECT_EQ(ui->openedUrls(), expected);
    EXPECT_EQ(ui->describe()["openedUrls"].size(), expected.size());
    ui->exitApp();
    EXPECT_TRUE(e->quitRequested());
}

struct SmallWidgetTest : WidgetTest {};

TEST_F(SmallWidgetTest, SpinnerStepsEveryFiftyMsWhileStarted) {
    auto s = addSpinner(*e, &e->stage(), {}, 160, 284);
    e->advance(200);
    EXPECT_EQ(s->face().rotation(), 0);
    s->start();
    e->advance(500);
    // 500 ms at one step per 50 ms is ten steps, and 300 degrees over ten steps is 30 each. The
    // 200 ms before start() add nothing.
    EXPECT_FLOAT_EQ(s->face().rotation(), 300);
    s->stop();
    e->advance(500);
    EXPECT_FLOAT_EQ(s->face().rotation(), 300);
}

TEST_F(SmallWidgetTest, CheckboxTogglesAndRadioGroupsKeepOneOn) {
    auto form = addGroup(&e->stage());
    std::vector<std::string> presses;
    auto opts = [&](const char* id, SwitchStyle style, bool on) {
        SwitchOptions o;
        o.id = id;
        o.style = style;
        o.initialSwitchState = on;
        // The press callback runs after the state has changed, so it logs the new state.
        o.onPress = [&presses](Switch& s) { presses.push_back(s.id() + (s.isOn() ? "=on" : "=off")); };
        return o;
    };
    auto check = addSwitch(*e, form.get(), opts("Checkbox", SwitchStyle::checkbox, false), 40, 40);
    auto male = addSwitch(*e, form.get(), opts("Male", SwitchStyle::radio, true), 40, 100);
    auto female = addSwitch(*e, form.get(), opts("Female", SwitchStyle::radio, false), 100, 100);
    tap(40, 40);
    tap(40, 40);
    tap(100, 100);
    tap(100, 100);
    // A second tap turns the checkbox off again, but a radio button that is already on stays on
    // and still fires its callback, hence "Female=on" twice.
    EXPECT_EQ(presses, (std::vector<std::string>{"Checkbox=on", "Checkbox=off", "Female=on", "Female=on"}));
    EXPECT_FALSE(male->isOn());
    EXPECT_TRUE(female->isOn());
    // Switching one on from code also has to turn its neighbour off, just as a tap does.
    male->setState(true);
    EXPECT_FALSE(female->isOn());
    EXPECT_EQ(presses.size(), 4u); // setting the state fires nothing
    EXPECT_EQ(check->name(), "Checkbox");
}

} // namespace
