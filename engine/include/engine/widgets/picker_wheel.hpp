// Picker wheels: one to three columns of labels turned by the finger, carried on by a
// flick and settling on a row; the selected row of each column is read back.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct PickerColumn {
    std::vector<std::string> labels;
    int startIndex = 1; // from 1; past the end opens on the last row
    float width = 0;    // 0: a share of the width the other columns leave
    TextAlign align = TextAlign::center;
};

struct PickerWheelOptions {
    std::string id;
    float left = 0, top = 0; // top-left corner in the parent's space
    float width = 320;
    std::vector<PickerColumn> columns;
    std::string font;
    float fontSize = 20;
    Color fontColor{0.55f, 0.55f, 0.6f, 1}, fontColorSelected{0.05f, 0.05f, 0.1f, 1};
    // Background, overlay and column separator frames; drawn when the picture is missing.
    std::string skin = "widget-pickerwheel-standard.png";
};

class PickerWheel : public Group {
  public:
    static constexpr float kHeight = 222;   // the wheel's height
    static constexpr float kRowHeight = 40; // the selection band's height

    PickerWheel(Engine& engine, PickerWheelOptions opts);
    ~PickerWheel() override;

    struct Value {
        int index = 0;     // from 1; 0 for a column without labels
        std::string value; // the row's label
    };
    // The row each column shows (or is settling on), column by column.
    std::vector<Value> values() const;
    int columnCount() const { return static_cast<int>(columns_.size()); }
    // Turns column `column` (from 1) to row `row` (from 1, clamped), at once or animated.
    bool selectRow(int column, int row, bool animate = false);
    // Turns a column to the first row labelled `label`; false when it has none.
    bool selectLabel(int column, const std::string& label);
    // True while a column moves on its own.
    bool moving() const;
    bool usesSkin() const { return skinned_; }

  private:
    struct Column {
        PickerColumn def;
        float x = 0, w = 0;
        GroupPtr clip;
        std::vector<TextPtr> texts;
        float pos = 0; // row under the band, 0-based, fractional while moving
        float v = 0;   // rows per ms
        bool dragging = false, settling = false;
        float dragStartPos = 0, touchStartY = 0;
        std::int64_t lastMoveT = 0;
        float lastMoveY = 0;
        float settleFrom = 0, settleTo = 0;
        std::int64_t settleStart = 0;
    };
    bool onTouch(const TouchEvent& ev);
    void layout(Column& c);
    void tick();
    void settle(Column& c);
    int last(const Column& c) const { return std::max(0, static_cast<int>(c.def.labels.size()) - 1); }
    void buildSkin();
    Engine& engine_;
    PickerWheelOptions opts_;
    std::vector<Column> columns_;
    int active_ = -1; // column held by the touch
    std::int64_t lastTick_ = 0;
    bool skinned_ = false;
    Scope scope_;
};

using PickerWheelPtr = std::shared_ptr<PickerWheel>;

// Creates a picker wheel, inserted into `parent` when given; named by opts.id, else "pickerWheel".
PickerWheelPtr addPickerWheel(Engine& engine, Group* parent, PickerWheelOptions opts);

} // namespace engine
