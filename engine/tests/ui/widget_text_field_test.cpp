// Text fields: events in order with byte lengths, masking in the render, the IME's
// composition kept out of the text until committed, editing keys, drag selection,
// focus and removal.
#include "engine/widgets/system_ui.hpp"
#include "widget_fixture.hpp"

#include <SDL.h>

#include <cstdlib>

using namespace engine;
using widget_test::WidgetTest;

namespace {

// The fields in a test share one event log, which does not say which field an entry came from.
struct TextFieldTest : WidgetTest {
    std::unique_ptr<SystemUi> ui;
    std::vector<std::string> events; // "phase:text:bytes"
    void SetUp() override {
        WidgetTest::SetUp();
        ui = std::make_unique<SystemUi>(*e);
    }
    void TearDown() override {
        // SystemUi holds a reference to the engine, so it is dropped before the base fixture ends.
        ui.reset();
        WidgetTest::TearDown();
    }
    // The field is centred on x = 160 and 200 wide, so it spans 60 to 260. Size and listener are
    // set here and override whatever the caller put in the options.
    TextFieldPtr make(TextFieldOptions o = {}, float y = 200) {
        o.width = 200;
        o.height = 30;
        o.listener = [this](const TextFieldEvent& ev) {
            events.push_back(ev.phase + ":" + ev.text + ":" + std::to_string(ev.text.size()));
        };
        return addTextField(*ui, &e->stage(), o, 160, y);
    }
    // Sends the text as one input event however long it is, so a whole word gives one insertion.
    void type(const std::string& text) {
        e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::textInput, "", "", text});
    }
    // Sends the release as well as the press, as a real key would; the field must act once per
    // pair.
    void key(const std::string& name) {
        for (const char* phase : {"down", "up"})
            e->injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, name, phase, ""});
    }
};

TEST_F(TextFieldTest, EventsInOrderWithByteLengths) {
    TextFieldOptions o;
    o.placeholder = "  Apellido";
    auto f = make(o);
    tap(160, 200);
    EXPECT_EQ(ui->keyboardFocus(), f.get());
    // One event per character, and the sizes count bytes: "ñ" takes two in UTF-8, so the length
    // goes from 2 to 4.
    for (const char* c : {"P", "e", "ñ", "a"})
        type(c);
    key("enter");
    ui->setKeyboardFocus(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"began::0", "editing:P:1", "editing:Pe:2", "editing:Peñ:4",
                                                "editing:Peña:5", "submitted:Peña:5", "ended:Peña:5"}));
    EXPECT_EQ(f->getText().size(), 5u);
    // Input with no focused field is dropped, not kept for the next one or given to the last.
    type("x"); // no field has the keyboard
    EXPECT_EQ(f->getText(), "Peña");
}

TEST_F(TextFieldTest, EditingKeysWorkOnWholeCharacters) {
    auto f = make();
    ui->setKeyboardFocus(f);
    type("añob");
    // The caret moves from the end to just before "b", so the first backspace takes the "o" and
    // the next one the "ñ".
    key("left");
    key("backspace"); // removes the "o"
    EXPECT_EQ(f->getText(), "añb");
    key("backspace"); // the two bytes of "ñ" go together
    EXPECT_EQ(f->getText(), "ab");
    key("home");
    // Delete works forwards: from the start of "ab" it takes the "a" and leaves "b".
    key("delete");
    EXPECT_EQ(f->getText(), "b");
    key("end");
    type("c");
    EXPECT_EQ(f->getText(), "bc");
}

TEST_F(TextFieldTest, MaskedFieldsDrawBulletsOnly) {
    TextFieldOptions o;
    o.isSecure = true;
    auto f = make(o);
    ui->setKeyboardFocus(f);
    type("clave1");
    EXPECT_EQ(f->getText(), "clave1");
    std::string bullets;
    for (int i = 0; i < 6; ++i)
        bullets += "\xE2\x80\xA2";
    EXPECT_EQ(f->shownText(), bullets);
    f->setComposition("xy"); // not yet committed, and masked as well
    EXPECT_EQ(f->shownText(), bullets + "\xE2\x80\xA2\xE2\x80\xA2");
    bool leaked = false; // nothing in the tree (what a dump shows) holds the secret
    // Walks every object and checks both the committed text and the composition, since either
    // could end up in a label or a dump.
    e->visit([&](DisplayObject& d, int) {
        leaked = leaked || d.text().find("clave") != std::string::npos || d.text().find("xy") != std::string::npos;
    });
    EXPECT_FALSE(leaked);
}

TEST_F(TextFieldTest, CompositionIsShownInPlaceAndCommittedOnlyByTheIme) {
    auto f = make();
    ui->setKeyboardFocus(f);
    type("ab");
    key("left");
    // Drops the events from focusing and typing, so that the checks below see just what the
    // composition causes.
    events.clear();
    f->setComposition("ni", -1);
    EXPECT_EQ(f->getText(), "ab");
    // The composition is drawn at the caret, between "a" and "b", while the text itself stays
    // "ab".
    EXPECT_EQ(f->shownText(), "anib");
    key("backspace"); // belongs to the IME while it composes
    // A new composition replaces the one before it: "nih" gives "anihb", not "aninihb". The
    // backspace above must have changed neither the text nor the event log.
    f->setComposition("nih", 1);
    EXPECT_EQ(f->getText(), "ab");
    EXPECT_EQ(f->shownText(), "anihb");
    EXPECT_TRUE(events.empty());
    // The commit takes the place of the composition and clears it. It gives one event with 1 + 3 +
    // 1 = 5 bytes.
    f->insertText("日");
    EXPECT_EQ(f->getText(), "a日b");
    EXPECT_EQ(f->composition(), "");
    EXPECT_EQ(f->shownText(), "a日b");
    EXPECT_EQ(events, (std::vector<std::string>{"editing:a日b:5"}));
}

TEST_F(TextFieldTest, DragSelectsAndTypingReplacesTheSelection) {
    auto f = make();
    f->setText("hola mundo");
    // The drag also gives the field the keyboard; without that the typed "x" would go nowhere.
    dragTo(62, 200, 258, 200, 4); // from the left edge to past the end
    touch(TouchPhase::ended, 258, 200);
    EXPECT_EQ(f->selectionStart(), 0u);
    EXPECT_EQ(f->selectionEnd(), f->getText().size());
    type("x");
    EXPECT_EQ(f->getText(), "x");
}

TEST_F(TextFieldTest, FocusMovesBetweenFieldsAndARemovedFieldLosesIt) {
    auto a = make({}, 100);
    auto b = make({}, 200);
    ui->setKeyboardFocus(a);
    // Moving the focus ends the old field before the new one begins, so at no point do two fields
    // hold the keyboard.
    tap(160, 200);
    EXPECT_EQ(ui->keyboardFocus(), b.get());
    EXPECT_EQ(events, (std::vector<std::string>{"began::0", "ended::0", "began::0"}));
    b->removeSelf();
    e->frame();
    EXPECT_EQ(ui->keyboardFocus(), nullptr);
    // A removed field loses the focus without an "ended" event, so the count stays at three.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(TextFieldTest, PlaceholderStaysFindableWhileTheFieldHoldsText) {
    TextFieldOptions o;
    o.placeholder = "AGREGA UN CÓDIGO";
    auto f = make(o);
    // Borrowed from the tree; it is valid only as long as the field keeps its placeholder object.
    DisplayObject* placeholder = nullptr;
    e->visit([&](DisplayObject& d, int) {
        if (d.text() == o.placeholder) placeholder = &d;
    });
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->visible());
    f->setText("ABC123");
    EXPECT_FALSE(placeholder->visible());
    // Hidden but still open to hit tests, so a script that finds the field by its placeholder can
    // tap there whether or not it holds text.
    EXPECT_TRUE(placeholder->hitTestable());
    const Rect r = placeholder->contentBounds();
    // The hit resolves to the field, not to the label inside it.
    EXPECT_EQ(e->hitTest(r.x + r.w / 2, r.y + r.h / 2), f.get());
}

} // namespace

namespace {

// SDL copies the event into its queue, so the address of a local parameter is enough.
void push(SDL_Event ev) { SDL_PushEvent(&ev); }
// Zero-initialised so that unused members hold no garbage. The copy is cut to fit SDL's fixed
// buffer and always terminated.
SDL_Event editing(const char* text, int start) {
    SDL_Event ev{};
    ev.type = SDL_TEXTEDITING;
    SDL_strlcpy(ev.edit.text, text, sizeof ev.edit.text);
    ev.edit.start = start;
    return ev;
}
SDL_Event committed(const char* text) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    SDL_strlcpy(ev.text.text, text, sizeof ev.text.text);
    return ev;
}

// In a window, SDL's composition, commits and editing keys reach the field in SDL's order.
TEST(TextFieldWindow, ImeEventsArriveInOrderAndTextInputFollowsTheFocus) {
    widget_test::QuietLog quiet;
    // Has to be set before the engine starts SDL's video. The final 0 keeps a driver that is
    // already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EngineConfig cfg;
    cfg.headless = false;
    cfg.screenW = 320;
    cfg.screenH = 480;
    Engine e(cfg);
    ASSERT_TRUE(e.ok());
    SystemUi ui(e);
    EXPECT_FALSE(SDL_IsTextInputActive());
    std::vector<std::string> edits;
    TextFieldOptions o;
    o.listener = [&](const TextFieldEvent& ev) {
        if (ev.phase == "editing") edits.push_back(ev.text);
    };
    auto f = addTextField(ui, &e.stage(), o, 160, 100);
    ui.setKeyboardFocus(f);
    EXPECT_TRUE(SDL_IsTextInputActive());

    // Queued events reach the field when the next frame runs, so nothing is checked before that.
    push(editing("ñi", 1));
    e.frame();
    EXPECT_EQ(f->composition(), "ñi");
    EXPECT_EQ(f->getText(), "");
    EXPECT_TRUE(edits.empty());

    // All five events are handled in one frame, starting with the "ñi" composition still open. The
    // commit and the empty edit close it, so the later backspace belongs to the field and removes
    // "本". Handled ahead of the text events, that backspace would go to the IME and the result
    // would be "日本!".
    push(committed("日"));
    push(editing("", 0));
    SDL_Event bs{};
    bs.type = SDL_KEYDOWN;
    bs.key.keysym.sym = SDLK_BACKSPACE;
    push(committed("本"));
    push(bs);
    push(committed("!"));
    e.frame();
    EXPECT_EQ(f->composition(), "");
    EXPECT_EQ(f->getText(), "日!");
    EXPECT_EQ(edits, (std::vector<std::string>{"日", "日本", "日", "日!"}));

    ui.setKeyboardFocus(nullptr);
    // SDL's text input is on only while a field has the focus, so giving it up must switch it off
    // again.
    EXPECT_FALSE(SDL_IsTextInputActive());
}

} // namespace
