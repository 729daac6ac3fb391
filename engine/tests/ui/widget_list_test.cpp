// The list of rows and the scrolling area: lazy rows and their reuse, row touches, the
// end-reached events, rebuilding, momentum, bounce and the horizontal axis.
#include "engine/widgets/table_view.hpp"
#include "widget_fixture.hpp"

#include <set>

using namespace engine;
using widget_test::WidgetTest;

namespace {

// Collects what the list under test reports through its three callbacks: built rows, row touches
// and scroll events. The callbacks hold this fixture by pointer, so a list made here must not call
// back after the test object is gone.
struct ListTest : WidgetTest {
    std::vector<int> rendered;
    std::vector<std::pair<std::string, int>> rowTouches;
    std::vector<ScrollEvent> events;

    // 100 rows of 40 units in a list 200 high at y = 100.
    TableViewPtr make(int rows = 100) {
        TableViewOptions o;
        o.top = 100;
        o.width = 320;
        o.height = 200;
        // A row scrolled into view is rendered again even when its group is a reused one, so
        // `rendered` logs each build by its one-based index, not each new group. The label sits at
        // the centre of the row's own view.
        o.onRowRender = [this](const TableRowRender& r) {
            rendered.push_back(r.index);
            TextOptions t;
            t.text = "row " + std::to_string(r.index);
            e->addText(r.view, t, r.width / 2, r.height / 2);
        };
        o.onRowTouch = [this](const TableRowTouch& t) { rowTouches.emplace_back(touchPhaseName(t.phase), t.index); };
        o.listener = [this](const ScrollEvent& ev) { events.push_back(ev); };
        auto t = addTableView(*e, &e->stage(), o);
        for (int i = 0; i < rows; ++i) {
            TableRowOptions r;
            // Even and odd rows differ in alpha only, so half of the rows have a fully transparent
            // background.
            r.rowColor = Color{0.1f, 0.2f, 0.3f, i % 2 ? 0.7f : 0.0f};
            t->insertRow(r);
        }
        return t;
    }
    // The listener receives touch phases and end reports in one stream; this keeps just the
    // reports, in the order they came.
    std::vector<ScrollEvent> ends() const {
        std::vector<ScrollEvent> out;
        for (const auto& ev : events) {
            if (ev.limitReached) out.push_back(ev);
        }
        return out;
    }
};

TEST_F(ListTest, BuildsOnlyTheRowsInViewAndReusesTheirGroups) {
    auto t = make();
    // 200 units of view over 40 units a row gives exactly rows 1 to 5. The other 95 must not have
    // been rendered by the inserts.
    EXPECT_EQ(rendered, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(t->builtRowCount(), 5);
    EXPECT_EQ(t->clip(), (Rect{0, 0, 320, 200}));
    rendered.clear();
    // At offset -420 the view covers content from 420 to 620. Row 11 spans 400 to 440 and row 16
    // spans 600 to 640, so both are partly visible and six rows are needed instead of five.
    t->scrollToPosition(std::nullopt, -420.0f);
    EXPECT_EQ(rendered, (std::vector<int>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(t->builtRowCount(), 6);
    EXPECT_LE(t->content().numChildren(), 6u); // groups of rows that left are reused
    EXPECT_EQ(t->rowView(3), nullptr);
    // Asserted, not expected, because the next line dereferences the view. The text check then
    // proves that a reused group was refilled with the new row's content.
    ASSERT_NE(t->rowView(12), nullptr);
    EXPECT_EQ(t->rowView(12)->child(0)->text(), "row 12");
}

TEST_F(ListTest, RowTouchesReportIndexAndPhase) {
    auto t = make();
    // The list starts at y = 100, so this is 100 units into it, in the middle of row 3, which
    // spans 80 to 120.
    tap(160, 100 + 2 * 40 + 20); // row 3
    EXPECT_EQ(rowTouches, (std::vector<std::pair<std::string, int>>{{"began", 3}, {"ended", 3}}));
    rowTouches.clear();
    // The press lands 30 units into the list, on row 1. Once the drag takes over, the row gets
    // "cancelled" and the later release must not add an "ended".
    dragTo(160, 130, 160, 119, 1); // 11 units: scrolls, the row press is dropped
    touch(TouchPhase::ended, 160, 119);
    EXPECT_EQ(rowTouches, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"cancelled", 1}}));
}

TEST_F(ListTest, PullingPastEitherEndReportsIt) {
    auto t = make();
    // Pull down at the top.
    dragTo(160, 120, 160, 290, 5);
    touch(TouchPhase::ended, 160, 290);
    ASSERT_EQ(ends().size(), 1u);
    // An end report carries no touch phase, which tells it apart from the touch events that reach
    // the same listener.
    EXPECT_FALSE(ends()[0].phase.has_value());
    EXPECT_EQ(ends()[0].end, ScrollEnd::top);
    EXPECT_EQ(ends()[0].direction, "down");
    // The finger travelled 170 units and the content started at 0, so a positive position can come
    // only from giving way beyond the end.
    EXPECT_GT(ends()[0].contentY, 80); // the content gave way past the top
    e->advance(1000);
    EXPECT_EQ(t->contentY(), 0); // and sprang back
    // Pull up at the bottom.
    events.clear();
    // The lowest position is the view height less the content height: 200 - 100 * 40 = -3800.
    // Scrolling there first means the drag starts right at the bottom end.
    t->scrollToPosition(std::nullopt, -(4000.0f - 200.0f));
    dragTo(160, 280, 160, 110, 5);
    // The pause lets the drag's speed die away, so the single report below comes from the pull and
    // not from a flick.
    e->advance(300);
    touch(TouchPhase::ended, 160, 110);
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].end, ScrollEnd::bottom);
    EXPECT_EQ(ends()[0].direction, "up");
    e->advance(1000);
    EXPECT_EQ(t->contentY(), -3800);
    // The touch phases reach the listener with the content position.
    ASSERT_FALSE(events.empty());
    // The events were cleared before the jump to the bottom, so a "began" at the front also shows
    // that scrollToPosition sent nothing to the listener.
    EXPECT_EQ(events.front().phase, TouchPhase::began);
    EXPECT_EQ(events.front().contentY, -3800);
}

TEST_F(ListTest, AFlickThatHitsAnEndReportsIt) {
    auto t = make();
    t->scrollToPosition(std::nullopt, -200.0f);
    // The finger moves the content 160 units, from -200 to -40, so the top is still out of reach
    // at the release and momentum has to cover the rest.
    dragTo(160, 120, 160, 280, 3); // fast, downwards
    touch(TouchPhase::ended, 160, 280);
    e->advance(2000);
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].end, ScrollEnd::top);
    EXPECT_EQ(t->contentY(), 0);
}

TEST_F(ListTest, ClearedRebuiltAndBackToTheTop) {
    auto t = make();
    t->scrollToPosition(std::nullopt, -1000.0f);
    // Deleting the rows must also reset the position. Left at -1000, the view would lie far below
    // the three rows inserted next and none of them would be built.
    t->deleteAllRows();
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_EQ(t->builtRowCount(), 0);
    EXPECT_EQ(t->contentY(), 0);
    rendered.clear();
    for (int i = 0; i < 3; ++i)
        t->insertRow({});
    // Numbering starts again from 1 after the rows are deleted, and rows that fit are built as
    // they are inserted, with no scroll to trigger them.
    EXPECT_EQ(rendered, (std::vector<int>{1, 2, 3}));
    t->scrollToPosition(std::nullopt, -50.0f);
    EXPECT_EQ(t->contentY(), 0); // shorter than the view: nothing to scroll
}

struct ScrollTest : WidgetTest {};

TEST_F(ScrollTest, FlickCarriesOnThenStopsWithinTheEnds) {
    ScrollerConfig cfg;
    cfg.top = 50;
    cfg.height = 400;
    // Content of 3000 in a view of 400 leaves positions from 0 down to -2600, the bounds checked
    // below.
    cfg.scrollHeight = 3000;
    cfg.background = Color{0.2f, 0.2f, 0.2f, 1};
    auto s = addScrollView(*e, &e->stage(), cfg);
    dragTo(160, 400, 160, 250, 3);
    touch(TouchPhase::ended, 160, 250);
    const float atRelease = s->contentY();
    // The content follows the finger one to one between the ends: 400 to 250 is 150 units up.
    EXPECT_EQ(atRelease, -150);
    e->advance(100);
    EXPECT_LT(s->contentY(), atRelease); // momentum
    // Long enough for the momentum to run out, so the position read next is a resting one.
    e->advance(5000);
    EXPECT_FALSE(s->moving());
    EXPECT_GE(s->contentY(), -2600);
    EXPECT_LE(s->contentY(), 0);
    // A resting finger leaves no momentum.
    const float before = s->contentY();
    dragTo(160, 300, 160, 280, 2);
    e->advance(300);
    touch(TouchPhase::ended, 160, 280);
    e->advance(500);
    // An exact match needs the first flick to have stopped at least 20 units short of the bottom
    // end, and the release after the pause to add no motion.
    EXPECT_EQ(s->contentY(), before - 20);
}

TEST_F(ScrollTest, HorizontalOnlyWhereAsked) {
    ScrollerConfig cfg;
    cfg.height = 200;
    cfg.scrollWidth = 960;
    cfg.scrollHeight = 800;
    cfg.horizontal = true;
    cfg.vertical = false;
    auto s = addScrollView(*e, &e->stage(), cfg);
    // The finger moves 200 units left and 50 up. The vertical part must be dropped, not merely
    // kept small, hence the exact 0 below.
    dragTo(300, 100, 100, 50, 4);
    e->advance(300);
    touch(TouchPhase::ended, 100, 50);
    EXPECT_EQ(s->contentX(), -200);
    EXPECT_EQ(s->contentY(), 0);
}

} // namespace

namespace {

TEST_F(ScrollTest, EndsThatDoNotGiveWayStillReportAPull) {
    std::vector<ScrollEvent> ends;
    ScrollerConfig cfg;
    cfg.height = 300;
    cfg.scrollHeight = 900;
    cfg.bounce = false;
    cfg.listener = [&](const ScrollEvent& ev) {
        if (ev.limitReached) ends.push_back(ev);
    };
    auto s = addScrollView(*e, &e->stage(), cfg);
    // With bounce off the content stays at 0 under a 200 unit pull, so the report has to come from
    // the finger's motion and not from a change of position.
    dragTo(160, 50, 160, 250, 4);
    touch(TouchPhase::ended, 160, 250);
    EXPECT_EQ(s->contentY(), 0);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].end, ScrollEnd::top);
    // A flick towards the bottom stops against it and reports it once.
    ends.clear();
    // The lowest position is 300 - 900 = -600. The 150 unit drag from -500 would end at -650, so
    // the content is already stopped at the end before the release, and the flick must not report
    // it a second time.
    s->scrollToPosition(std::nullopt, -500.0f);
    dragTo(160, 250, 160, 100, 2);
    touch(TouchPhase::ended, 160, 100);
    e->advance(3000);
    EXPECT_EQ(s->contentY(), -600);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].direction, "up");
}

} // namespace

namespace {

TEST_F(ListTest, AListenerMayRemoveTheListWhenAnEndIsReached) {
    TableViewOptions o;
    o.height = 200;
    // Weak, so that the test can watch the list die. A strong reference here would keep it alive
    // past its removal and the last check could never pass.
    std::weak_ptr<TableView> seen;
    o.listener = [&](const ScrollEvent& ev) {
        // The lock keeps the list alive for the length of removeSelf. Until `seen` is set further
        // down, it yields null and the listener does nothing.
        if (auto t = seen.lock(); t && ev.limitReached) t->removeSelf();
    };
    auto t = addTableView(*e, &e->stage(), o);
    for (int i = 0; i < 20; ++i)
        t->insertRow({});
    seen = t;
    t->scrollToPosition(std::nullopt, -100.0f);
    // 90 units take the content from -100 to -10, so the top is reached later, inside advance. By
    // then the test has let go of its pointer, and the list loses its last owners while it is
    // still running its own motion.
    dragTo(160, 20, 160, 110, 3); // a flick that reaches the top on its own
    touch(TouchPhase::ended, 160, 110);
    t.reset(); // only the stage holds it
    e->advance(1000);
    EXPECT_TRUE(seen.expired());
}

} // namespace
