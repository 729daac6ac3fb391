// The list of rows: lazy building, reuse of row groups and row touches.
#include "engine/widgets/table_view.hpp"

#include "engine/widgets/widget_names.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Shows a long list by building only the rows that overlap the view. Rows are numbered from 1 and
// kept with their top offsets in rows_; a slot holds the display objects of one visible row, and
// row 0 marks it free. Inserting, deleting and scrolling all end in layoutRows(), which frees the
// slots that left the view and then calls build() for rows that entered it. A touch is matched to
// a row when it begins, and pressed_ keeps that row until the touch ends, turns into a scroll or
// loses its row.
ScrollerConfig scrollerOf(const TableViewOptions& o) {
    ScrollerConfig c;
    c.id = o.id;
    c.left = o.left;
    c.top = o.top;
    c.width = o.width;
    c.height = o.height;
    c.vertical = true;
    c.horizontal = false;
    c.bounce = o.bounce;
    c.background = o.background;
    c.listener = o.listener;
    return c;
}
} // namespace

TableView::TableView(Engine& engine, TableViewOptions opts)
    : Scroller(engine, scrollerOf(opts)), opts_(std::move(opts)) {}

void TableView::insertRow(TableRowOptions row) {
    Row r;
    r.opts = std::move(row);
    // Tops must never decrease, or the binary search in rowAt() breaks, so a negative height
    // counts as 0.
    r.opts.height = std::max(0.0f, r.opts.height);
    r.top = total_;
    total_ += r.opts.height;
    rows_.push_back(std::move(r));
    setScrollSize(0, total_);
    layoutRows();
}

void TableView::deleteAllRows() {
    for (Slot& s : slots_)
        s.view->removeSelf();
    slots_.clear();
    rows_.clear();
    total_ = 0;
    pressed_ = 0;
    setScrollSize(0, 0);
    scrollToTop();
    layoutRows();
}

float TableView::rowTop(int index) const {
    return index >= 1 && index <= rowCount() ? rows_[static_cast<std::size_t>(index - 1)].top : 0;
}

int TableView::rowAt(float, float y) const {
    if (y < 0 || y >= total_) return 0;
    // Finds the first row that starts below y; its zero-based position equals the number of the
    // row before it. With tops 0, 40 and 100, y = 40 gives row 2. A row of no height is never hit.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), y, [](float v, const Row& r) { return v < r.top; });
    return static_cast<int>(it - rows_.begin());
}

int TableView::builtRowCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.row != 0; }));
}

Group* TableView::rowView(int index) const {
    for (const Slot& s : slots_) {
        if (s.row == index && index != 0) return s.custom.get();
    }
    return nullptr;
}

void TableView::scrolled() { layoutRows(); }

void TableView::layoutRows() {
    // The rows overlapping the visible band of the content.
    const float top = -contentY(), bottom = top + viewHeight();
    int first = 0, last = -1;
    if (!rows_.empty() && bottom > 0 && top < total_) {
        first = std::max(1, rowAt(0, std::max(0.0f, top)));
        // The small step back leaves out a row that only starts at the bottom edge: with rows of
        // 50 and a band from 120 to 200, rows 3 and 4 are built.
        last = rowAt(0, std::min(total_, bottom) - 0.001f);
        // At a total such as 40000 the step is lost to float rounding, and rowAt() gives 0 for the
        // end of the list.
        if (last == 0) last = rowCount();
    }
    // Freed first, so build() below can take these slots at once. With no row in view, last is -1
    // and every used slot is freed.
    for (Slot& s : slots_) {
        if (s.row != 0 && (s.row < first || s.row > last)) {
            // Leaves the view: emptied for reuse.
            while (s.custom->numChildren() > 0)
                s.custom->remove(s.custom->numChildren() - 1);
            s.view->setVisible(false);
            if (pressed_ == s.row) pressed_ = 0;
            s.row = 0;
        }
    }
    for (int i = first; i >= 1 && i <= last; ++i) {
        if (std::none_of(slots_.begin(), slots_.end(), [i](const Slot& s) { return s.row == i; })) build(i);
    }
}

void TableView::build(int index) {
    const Row& r = rows_[static_cast<std::size_t>(index - 1)];
    Slot* slot = nullptr;
    for (Slot& s : slots_) {
        if (s.row == 0) {
            slot = &s;
            break;
        }
    }
    if (!slot) {
        Slot s;
        s.view = addGroup(&content());
        s.bg = addRect(s.view.get(), 0, 0, 1, 1);
        s.bg->setAnchor(0, 0);
        s.line = addRect(s.view.get(), 0, 0, 1, 1);
        s.line->setAnchor(0, 1);
        s.custom = addGroup(s.view.get());
        slots_.push_back(std::move(s));
        slot = &slots_.back();
    }
    // Set before the listener runs, so a nested layoutRows() doesn't build the row twice.
    slot->row = index;
    slot->view->setVisible(true);
    slot->view->setPosition(0, r.top);
    slot->bg->setSize(viewWidth(), r.opts.height);
    slot->bg->setFill(r.opts.rowColor);
    slot->line->setPosition(0, r.opts.height);
    slot->line->setSize(viewWidth(), 1);
    slot->line->setFill(r.opts.lineColor);
    slot->line->setVisible(r.opts.lineColor.a > 0);
    ++renders_;
    if (opts_.onRowRender) {
        TableRowRender ev{index, viewWidth(), r.opts.height, slot->custom.get(), &r.opts.params};
        auto fn = opts_.onRowRender;
        fn(ev);
    }
}

void TableView::rowTouch(TouchPhase phase, const TouchEvent& ev) {
    if (!opts_.onRowTouch || pressed_ == 0) return;
    TableRowTouch t{phase, pressed_, rowView(pressed_), ev};
    auto fn = opts_.onRowTouch;
    fn(t);
}

void TableView::touchBegan(const TouchEvent& ev) {
    float lx = 0, ly = 0;
    content().contentToLocal(ev.x, ev.y, lx, ly);
    pressed_ = rowAt(lx, ly);
    rowTouch(TouchPhase::began, ev);
}

void TableView::touchMoved(const TouchEvent& ev) {
    if (pressed_ != 0 && std::fabs(ev.y - ev.yStart) > kHandOffDistance) {
        // Sent while pressed_ still names the row; once it is 0, touchEnded() reports nothing
        // more.
        rowTouch(TouchPhase::cancelled, ev);
        pressed_ = 0;
    }
}

void TableView::touchEnded(const TouchEvent& ev, bool cancelled) {
    rowTouch(cancelled ? TouchPhase::cancelled : TouchPhase::ended, ev);
    pressed_ = 0;
}

TableViewPtr addTableView(Engine& engine, Group* parent, TableViewOptions opts) {
    const std::string id = opts.id;
    auto t = std::make_shared<TableView>(engine, std::move(opts));
    t->setName(widgetName(parent, id, "", "tableView"));
    if (parent) parent->insert(t);
    return t;
}

} // namespace engine
