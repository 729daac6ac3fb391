// A scrolling list of rows: rows of given heights are built only when they come into
// view (the app draws each row's content) and their groups are reused once they leave it.
#pragma once

#include "engine/widgets/scroll_view.hpp"

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class TableView;

struct TableRowOptions {
    float height = 40;
    Color rowColor{1, 1, 1, 1};              // background, alpha 0 = the list shows through
    Color lineColor{0.86f, 0.86f, 0.86f, 1}; // separator under the row, alpha 0 = none
    std::any params;                         // app data handed to the row's rendering
};

// A row being built: draw its content into `view`, whose origin is the row's top-left
// corner (width x height). The view is emptied and reused when the row leaves the screen.
struct TableRowRender {
    int index = 0; // from 1
    float width = 0, height = 0;
    Group* view = nullptr;
    const std::any* params = nullptr;
};

// A touch on a row: began (press), ended (release on the row), or cancelled (the touch
// moved past the hand-off distance and scrolls the list instead).
struct TableRowTouch {
    TouchPhase phase = TouchPhase::began;
    int index = 0; // from 1
    Group* view = nullptr;
    TouchEvent touch;
};

struct TableViewOptions {
    std::string id;
    float left = 0, top = 0, width = 320, height = 480;
    std::optional<Color> background;
    bool bounce = true;
    std::function<void(const TableRowRender&)> onRowRender;
    std::function<void(const TableRowTouch&)> onRowTouch;
    // Touch phases on the list and end-reached events (no phase), as for a scrolling area.
    std::function<void(const ScrollEvent&)> listener;
};

class TableView : public Scroller {
  public:
    TableView(Engine& engine, TableViewOptions opts);

    void insertRow(TableRowOptions row = {});
    // Removes every row (the content goes back to the top).
    void deleteAllRows();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Top of row `index` (from 1) in content units, or 0.
    float rowTop(int index) const;
    // The row under a content-space point (from 1), or 0.
    int rowAt(float contentX, float contentY) const;
    // Rows built right now (those in view), and rows built since creation.
    int builtRowCount() const;
    long renderCount() const { return renders_; }
    // The built view of row `index`, or null when it is not in view.
    Group* rowView(int index) const;

  protected:
    void scrolled() override;
    void touchBegan(const TouchEvent& ev) override;
    void touchMoved(const TouchEvent& ev) override;
    void touchEnded(const TouchEvent& ev, bool cancelled) override;

  private:
    struct Row {
        TableRowOptions opts;
        float top = 0;
    };
    struct Slot {
        GroupPtr view;   // in content()
        GroupPtr custom; // the app's content
        std::shared_ptr<RectShape> bg;
        std::shared_ptr<RectShape> line;
        int row = 0; // 0 = free
    };
    void layoutRows();
    void build(int index);
    void rowTouch(TouchPhase phase, const TouchEvent& ev);
    TableViewOptions opts_;
    std::vector<Row> rows_;
    std::vector<Slot> slots_;
    float total_ = 0;
    long renders_ = 0;
    int pressed_ = 0; // row held by the current touch
};

using TableViewPtr = std::shared_ptr<TableView>;

// Creates a list, inserted into `parent` when given; named by opts.id, else "tableView".
TableViewPtr addTableView(Engine& engine, Group* parent, TableViewOptions opts);

} // namespace engine
