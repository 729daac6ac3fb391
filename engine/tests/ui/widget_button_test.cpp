// Buttons: the press cycle with its looks, leaving the button, disabling, the hand-off to
// a scrolling area, and automation names.
#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "engine/widgets/widget_names.hpp"
#include "widget_fixture.hpp"

#include <SDL.h>
#include <SDL_image.h>

using namespace engine;
using widget_test::WidgetTest;

namespace {

// Drives buttons with synthetic touches on a headless engine and checks the callbacks, the visible
// look, the hand-over to a scroll view and the automation name. Most tests build options from a
// recorder, whose three callbacks append to one log, so the order between the general event and
// press or release can be compared as well as their presence. Those callbacks hold a pointer to
// the recorder, so it must stay in place for as long as touches can reach the button.
struct Recorder {
    std::vector<std::string> log;
    ButtonOptions options(float w = 100, float h = 40) {
        ButtonOptions o;
        o.width = w;
        o.height = h;
        o.label = "JUGAR";
        o.onPress = [this](Button&, const TouchEvent&) { log.push_back("press"); };
        o.onRelease = [this](Button&, const TouchEvent&) { log.push_back("release"); };
        o.onEvent = [this](Button&, const TouchEvent& ev) { log.push_back(touchPhaseName(ev.phase)); };
        return o;
    }
};

struct ButtonTest : WidgetTest {};

// The button spans x 110 to 210 and y 180 to 220. Ending at y 260, 40 below its edge, logs
// "cancelled" in place of "ended" and "release". A finger that returns to (170, 205) still
// releases, and one that began at (20, 20) logs nothing even after it slides onto the button.
TEST_F(ButtonTest, PressReleaseAndLeaving) {
    struct Step {
        TouchPhase phase;
        float x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // The button is 100 x 40 centred on (160, 200).
    const std::vector<Case> cases = {
        {"tap", {{TouchPhase::began, 160, 200}, {TouchPhase::ended, 160, 200}}, {"began", "press", "ended", "release"}},
        {"leaves and ends outside",
         {{TouchPhase::began, 160, 200}, {TouchPhase::moved, 160, 260}, {TouchPhase::ended, 160, 260}},
         {"began", "press", "moved", "cancelled"}},
        {"leaves and comes back",
         {{TouchPhase::began, 160, 200},
          {TouchPhase::moved, 300, 200},
          {TouchPhase::moved, 170, 205},
          {TouchPhase::ended, 170, 205}},
         {"began", "press", "moved", "moved", "ended", "release"}},
        {"cancelled",
         {{TouchPhase::began, 160, 200}, {TouchPhase::cancelled, 160, 200}},
         {"began", "press", "cancelled"}},
        {"begins elsewhere",
         {{TouchPhase::began, 20, 20}, {TouchPhase::moved, 160, 200}, {TouchPhase::ended, 160, 200}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        auto b = addButton(*e, &e->stage(), r.options(), 160, 200);
        for (const auto& s : c.steps)
            touch(s.phase, s.x, s.y);
        EXPECT_EQ(r.log, c.expected);
        EXPECT_FALSE(b->isPressed());
        // Takes the button off the stage before its recorder dies with this iteration; the next
        // case touches the same spot.
        b->removeSelf();
    }
}

TEST_F(ButtonTest, PressedLookFollowsTheFinger) {
    Recorder r;
    auto b = addButton(*e, &e->stage(), r.options(), 160, 200);
    auto normal = b->child(0), over = b->child(1);
    // Child 0 is the normal look and child 1 the pressed one; the test relies on that order.
    ASSERT_TRUE(normal && over);
    EXPECT_TRUE(normal->visible());
    EXPECT_FALSE(over->visible());
    touch(TouchPhase::began, 160, 200);
    EXPECT_TRUE(over->visible());
    EXPECT_FALSE(normal->visible());
    // y 300 is 80 below the bottom edge, so the pressed look goes while the finger is still down,
    // and returns once it is back inside.
    touch(TouchPhase::moved, 160, 300);
    EXPECT_FALSE(over->visible());
    touch(TouchPhase::moved, 160, 200);
    EXPECT_TRUE(over->visible());
    touch(TouchPhase::ended, 160, 200);
    EXPECT_TRUE(normal->visible());
    EXPECT_FALSE(over->visible());
}

TEST_F(ButtonTest, DisabledButtonTakesTouchesButDoesNothing) {
    engine::Scope owner;
    Recorder r;
    int beneath = 0;
    auto floor = addRect(&e->stage(), 160, 284, 320, 568);
    // The comma expression counts the touch and then returns true, so a touch that got through the
    // disabled button would show up in the count.
    floor->addTouchListener([&](const TouchEvent&) { return ++beneath, true; }, owner);
    auto b = addButton(*e, &e->stage(), r.options(), 160, 200);
    b->setEnabled(false);
    tap(160, 200);
    // An empty log means that even the general event callback stayed silent, not just press and
    // release.
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(beneath, 0);
    b->setEnabled(true);
    tap(160, 200);
    EXPECT_EQ(r.log.back(), "release");
}

TEST_F(ButtonTest, MovePastTenUnitsHandsTheTouchToTheScrollingArea) {
    // A tile in a vertical list: 10 units of drag still press it, 11 scroll instead.
    struct Case {
        float dy;
        bool released;
        float contentY;
    };
    // A drag of 30 down passes the limit, so the button is cancelled, yet the content stays at 0
    // because it is already at its top and bounce is off.
    for (const Case c : {Case{10, true, 0}, Case{-11, false, -11}, Case{30, false, 0}}) {
        SCOPED_TRACE(c.dy);
        ScrollerConfig cfg;
        cfg.left = 0;
        cfg.top = 100;
        cfg.width = 320;
        cfg.height = 300;
        cfg.scrollHeight = 1000;
        cfg.bounce = false;
        auto list = addScrollView(*e, &e->stage(), cfg);
        Recorder r;
        // In the list the tile's centre lands at y 100 + 150 = 250, where the touch begins. It
        // reaches 100 units either way, so no drag here leaves the tile and a cancel can come only
        // from the scroll view.
        addButton(*e, &list->content(), r.options(300, 200), 160, 150);
        touch(TouchPhase::began, 160, 250);
        touch(TouchPhase::moved, 160, 250 + c.dy);
        // The content moves by the full -11, not by the 1 unit past the limit.
        EXPECT_EQ(list->contentY(), c.contentY);
        touch(TouchPhase::ended, 160, 250 + c.dy);
        const bool released = !r.log.empty() && r.log.back() == "release";
        EXPECT_EQ(released, c.released);
        if (!c.released) {
            EXPECT_EQ(r.log.back(), "cancelled");
        }
        list->removeSelf();
    }
}

TEST_F(ButtonTest, NamesComeFromIdPictureOrKind) {
    EXPECT_EQ(pictureBaseName("images/register/btn_send_normal@2x.png"), "btn_send_normal");
    // The folder, the extension, "@2x" and the "-568h" before it are dropped, while "_normal" in
    // the line above stays.
    EXPECT_EQ(pictureBaseName("images/plinkora/scene/2_home/reloj-568h@2x.png"), "reloj");
    EXPECT_EQ(pictureBaseName("HomeButton_Active_12"), "HomeButton_Active_12");
    auto screen = addGroup(&e->stage());
    // Earlier buttons stay in the group after the call returns, so the order of the calls below
    // matters: a repeated name gets "_2". An id wins over the picture, and "button" is used when
    // both are empty.
    auto named = [&](std::string id, std::string file) {
        ButtonOptions o;
        o.id = std::move(id);
        o.defaultFile = std::move(file);
        o.width = o.height = 20;
        return addButton(*e, screen.get(), o)->name();
    };
    EXPECT_EQ(named("login", "images/login_button_normal@2x.png"), "login");
    EXPECT_EQ(named("", "images/login_button_normal@2x.png"), "login_button_normal");
    EXPECT_EQ(named("", "images/login_button_normal@2x.png"), "login_button_normal_2");
    EXPECT_EQ(named("", ""), "button");
    EXPECT_EQ(named("", ""), "button_2");
}

TEST_F(ButtonTest, PicturesFromTheDocumentsFolderWithTint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    // A null rectangle fills the whole surface, here with opaque white.
    SDL_FillRect(s, nullptr, 0xffffffffu);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "docs/UIButton_7").c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "docs/UIButtonPressed_7").c_str()), 0);
    SDL_FreeSurface(s);
    ButtonOptions o;
    o.defaultFile = "UIButton_7";
    o.overFile = "UIButtonPressed_7";
    o.base = ImageBase::documents;
    o.width = 80;
    o.height = 30;
    auto b = addButton(*e, &e->stage(), o, 100, 100);
    // True only if the files were found in the documents folder, since the resource folder is
    // empty.
    EXPECT_TRUE(b->usesPictures());
    EXPECT_EQ(b->name(), "UIButton_7");
    b->setFillTint(Color{0.5f, 0.5f, 0.5f, 1});
    auto* look = dynamic_cast<Paintable*>(b->child(0).get());
    ASSERT_TRUE(look);
    EXPECT_EQ(look->fill().top, (Color{0.5f, 0.5f, 0.5f, 1}));
}

} // namespace

namespace {

// `tap TEXT` taps the centre of the shown text: for a button label that reaches the button.
TEST_F(ButtonTest, TheLabelsCentreReachesTheButton) {
    Recorder r;
    auto b = addButton(*e, &e->stage(), r.options(), 160, 200);
    ASSERT_TRUE(b->labelText());
    const Rect l = b->labelText()->contentBounds();
    // The hit is the button itself, not the label drawn on it.
    EXPECT_EQ(e->hitTest(l.x + l.w / 2, l.y + l.h / 2), b.get());
}

} // namespace
