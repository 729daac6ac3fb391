// Picker wheels: start rows, read-back, dragging and flicking onto a row, several at once.
#include "engine/widgets/picker_wheel.hpp"
#include "widget_fixture.hpp"

#include <SDL.h>
#include <SDL_image.h>

using namespace engine;
using widget_test::WidgetTest;

namespace {

// Both bounds are included. When `from` is 1, a row's value equals its one-based index, which
// several tests below rely on.
std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i)
        v.push_back(std::to_string(i));
    return v;
}

struct PickerTest : WidgetTest {
    PickerWheelPtr make(std::vector<PickerColumn> cols, float top = 300) {
        PickerWheelOptions o;
        o.top = top;
        o.columns = std::move(cols);
        return addPickerWheel(*e, &e->stage(), o);
    }
    // Three seconds of engine time, enough for the drags and flicks used here to come to rest on a
    // row.
    void settle() { e->advance(3000); }
};

TEST_F(PickerTest, StartRowsCountFromOneAndClampToTheList) {
    struct Case {
        int start;
        int row;
    };
    // Start 9 is beyond the five rows and falls back to the last one; 0 lies before the first and
    // becomes row 1.
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{5, 5}, Case{9, 5}, Case{0, 1}}) {
        SCOPED_TRACE(c.start);
        auto p = make({{{"a", "b", "c", "d", "e"}, c.start}});
        ASSERT_EQ(p->values().size(), 1u);
        EXPECT_EQ(p->values()[0].index, c.row);
        // Row 1 is "a", so the letter is offset by the row less one: row 5 gives "e".
        EXPECT_EQ(p->values()[0].value, std::string(1, static_cast<char>('a' + c.row - 1)));
        // Wheels from earlier cases would otherwise pile up at the same place on the stage.
        p->removeSelf();
    }
}

TEST_F(PickerTest, ThreeColumnsReadBackPerColumn) {
    const std::vector<std::string> months = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio",
                                             "Julio", "Agosto",  "Sep",   "Oct",   "Nov",  "Dec"};
    // Counting from one, row 21 of a list that starts at 1970 is 1970 + 20 = 1990.
    auto p = make({{months, 4}, {numbers(1, 31), 30}, {numbers(1970, 2017), 21}});
    auto v = p->values();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].value, "Abril");
    EXPECT_EQ(v[1].value, "30");
    EXPECT_EQ(v[2].value, "1990");
    EXPECT_EQ(v[2].index, 21);
    // Columns count from one here, while values() is indexed from zero. A label that is missing,
    // or a column that does not exist, returns false and leaves the selection alone, so the first
    // column still stands at row 12 afterwards.
    EXPECT_TRUE(p->selectLabel(1, "Dec"));
    EXPECT_FALSE(p->selectLabel(1, "Diciembre"));
    EXPECT_FALSE(p->selectLabel(4, "Dec"));
    EXPECT_EQ(p->values()[0].index, 12);
}

TEST_F(PickerTest, ASlowDragSnapsToTheNearestRow) {
    // Row height 40: dragging up 1.4 rows and resting there settles one row further.
    auto p = make({{numbers(1, 50), 10}});
    // The vertical centre of the wheel, whose top make() puts at 300 by default.
    const float x = 160, y = 300 + PickerWheel::kHeight / 2;
    dragTo(x, y, x, y - 56, 8);
    e->advance(300); // the finger rests: no flick
    touch(TouchPhase::ended, x, y - 56);
    settle();
    EXPECT_FALSE(p->moving());
    // 56 units over 40 a row is 1.4 rows, so the wheel is let go at 11.4 and the nearest row is
    // 11.
    EXPECT_EQ(p->values()[0].value, "11");
}

TEST_F(PickerTest, AFlickCoastsPastTheDragAndLandsOnARow) {
    auto flicked = make({{numbers(1, 200), 100}}, 0);
    auto other = make({{numbers(1, 200), 100}}, 300); // a second wheel on screen stays put
    const float x = 160, y = PickerWheel::kHeight / 2;
    dragTo(x, y + 60, x, y - 60, 3); // 3 rows in 100 ms
    touch(TouchPhase::ended, x, y - 60);
    // Momentum is looked at one frame after the release, before the wheel has had time to stop.
    e->frame();
    EXPECT_TRUE(flicked->moving());
    settle();
    EXPECT_FALSE(flicked->moving());
    // The drag alone covers 120 units, three rows, from 100 to 103. Anything beyond that was added
    // by coasting.
    EXPECT_GT(flicked->values()[0].index, 103);
    EXPECT_EQ(other->values()[0].index, 100);
}

TEST_F(PickerTest, PullingPastTheEndSettlesOnTheLastRow) {
    auto p = make({{numbers(1, 5), 4}});
    const float x = 160, y = 300 + PickerWheel::kHeight / 2;
    // 200 units are five rows, which would lead from row 4 to row 9 of a list that has five. The
    // wheel has to come back to the last real row.
    dragTo(x, y, x, y - 200, 5);
    e->advance(300);
    touch(TouchPhase::ended, x, y - 200);
    settle();
    EXPECT_EQ(p->values()[0].index, 5);
}

} // namespace

namespace {

TEST_F(PickerTest, DrawnWithTheSkinPictureWhenPresent) {
    // Made before the picture is written, so this wheel must report that it has no skin. The one
    // made after the file is saved picks it up.
    auto p = make({{{"a", "b"}, 1}});
    EXPECT_FALSE(p->usesSkin());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 648, 888, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, 0xffeeeeeeu);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "res/widget-pickerwheel-standard.png").c_str()), 0);
    SDL_FreeSurface(s);
    auto skinned = make({{{"a", "b"}, 1}, {{"c"}, 1}}, 0);
    EXPECT_TRUE(skinned->usesSkin());
    // Background and overlay cover the wheel; one separator between the two columns.
    int sprites = 0;
    for (const auto& c : skinned->children()) {
        // Children of other kinds are skipped, so the count covers pictures only.
        if (c->kind() != Kind::sprite) continue;
        ++sprites;
        EXPECT_EQ(c->height(), PickerWheel::kHeight);
    }
    EXPECT_EQ(sprites, 3);
    EXPECT_EQ(skinned->contentBounds().w, 320);
}

} // namespace
