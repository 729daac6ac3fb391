// Picker wheels: columns that follow the finger, coast and snap to the band.
#include "engine/widgets/picker_wheel.hpp"

#include "engine/widgets/widget_names.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Draws a wheel of up to three columns of labels and lets each be dragged, flicked or set by code.
// A column's pos is a fractional row index counted from 0, and layout turns it into label
// positions around the band. onTouch changes pos directly and leaves a speed behind; tick then
// lets the column coast and settles it on a whole row. Rows and columns count from 1 in the calls
// that take or report them, so these convert at the edge.
constexpr float kBandCentre = PickerWheel::kHeight / 2;
// Share of the speed kept per ms: after 100 ms about 67% is left.
constexpr float kDecayPerMs = 0.996f;
constexpr float kMinSpeed = 0.002f; // rows per ms below which a column settles
constexpr std::int64_t kSettleMs = 180;
// Turns skin pixels into units: the 8 pixel separator becomes 4 units wide.
constexpr float kSkinUnitsPerPixel = 0.5f; // the skin is drawn at two pixels a unit

// Starts fast and slows towards the end: at half the time, 0.5, three quarters of the way is done.
float outQuad(float t) { return 1 - (1 - t) * (1 - t); }
} // namespace

// The order of the steps sets the stacking: background first, then the labels, then separators and
// band over them.
PickerWheel::PickerWheel(Engine& engine, PickerWheelOptions opts) : engine_(engine), opts_(std::move(opts)) {
    setPosition(opts_.left, opts_.top);
    // Surplus columns are dropped before the widths are shared, so they take no space.
    if (opts_.columns.size() > 3) opts_.columns.resize(3);
    buildSkin();
    // Column widths: given ones, the rest shared out.
    float fixed = 0;
    int flexible = 0;
    for (const auto& c : opts_.columns) {
        if (c.width > 0)
            fixed += c.width;
        else
            ++flexible;
    }
    // With a width of 300 and columns of 100, 0 and 0, each flexible column gets (300 - 100) / 2 =
    // 100. If the fixed widths use up everything, the share is 0 rather than negative.
    const float share = flexible > 0 ? std::max(0.0f, opts_.width - fixed) / static_cast<float>(flexible) : 0;
    float x = 0;
    for (const auto& def : opts_.columns) {
        Column c;
        c.def = def;
        c.x = x;
        c.w = def.width > 0 ? def.width : share;
        x += c.w;
        c.clip = addGroup(this);
        // The group itself stays at the origin and only its clip is offset, which is why layout
        // adds c.x to the label positions.
        c.clip->setClip(Rect{c.x, 0, c.w, kHeight});
        for (const auto& label : def.labels) {
            TextOptions t;
            t.text = label;
            t.font = opts_.font;
            t.size = opts_.fontSize;
            auto text = engine_.addText(c.clip.get(), t);
            // The anchor matches the alignment, so layout can place a label by its left edge,
            // right edge or middle without knowing its width.
            text->setAnchor(def.align == TextAlign::left ? 0.0f : def.align == TextAlign::right ? 1.0f : 0.5f, 0.5f);
            c.texts.push_back(text);
        }
        // Rows count from 1; a start past the end opens on the last row.
        c.pos = static_cast<float>(std::clamp(def.startIndex - 1, 0, last(c)));
        columns_.push_back(std::move(c));
    }
    // Separators between columns, and the overlay with the band, above the labels.
    if (skinned_) {
        auto sheet = engine_.loadImageSheet(
            opts_.skin,
            SheetLayout{0, 0, 0, {Rect{0, 0, 640, 444}, Rect{0, 444, 640, 444}, Rect{640, 0, 8, 444}}, 648, 888});
        // Starts at 1 because a separator stands on the left edge of its column and the first
        // column needs none.
        for (std::size_t i = 1; i < columns_.size(); ++i) {
            // Frames are numbered from 1 here, so 3 means the narrow third rectangle of the
            // layout.
            auto sep = engine_.addSprite(this, sheet, {SpriteSequence{"separator", {3}, 1, 1, 1000, 1}});
            if (!sep) continue;
            sep->setSize(8 * kSkinUnitsPerPixel, kHeight);
            sep->setPosition(columns_[i].x, kHeight / 2);
        }
        if (auto overlay = engine_.addSprite(this, sheet, {SpriteSequence{"overlay", {2}, 1, 1, 1000, 1}})) {
            overlay->setSize(opts_.width, kHeight);
            overlay->setPosition(opts_.width / 2, kHeight / 2);
        }
    } else {
        for (std::size_t i = 1; i < columns_.size(); ++i) {
            auto sep = addRect(this, columns_[i].x, kHeight / 2, 1, kHeight);
            sep->setFill(0.75f, 0.78f, 0.85f);
        }
        auto band = addRoundedRect(this, opts_.width / 2, kBandCentre, opts_.width - 8, kRowHeight, 8);
        band->setFill(0.3f, 0.55f, 0.95f, 0.12f);
        band->setStrokeColor(0.2f, 0.4f, 0.8f, 0.7f);
        band->setStrokeWidth(2);
    }
    // Places the labels once now, since tick lays out only columns that are settling or coasting.
    for (auto& c : columns_)
        layout(c);
    addTouchListener([this](const TouchEvent& ev) { return onTouch(ev); }, scope_);
    // Without this the first tick would measure its time step from an unrelated moment.
    lastTick_ = engine_.clock().now();
    engine_.addFrameListener([this] { tick(); }, scope_);
}

// The touch and frame listeners hold a bare this, so they are ended before the members they use
// are destroyed.
PickerWheel::~PickerWheel() { scope_.end(); }

void PickerWheel::buildSkin() {
    SheetLayout frames;
    frames.frames = {Rect{0, 0, 640, 444}, Rect{0, 444, 640, 444}, Rect{640, 0, 8, 444}};
    frames.sheetW = 648;
    frames.sheetH = 888;
    // The picture the wheel is drawn with; drawn shapes take its place when it is missing.
    if (auto sheet = engine_.loadImageSheet(opts_.skin, frames)) {
        if (auto bg = engine_.addSprite(this, sheet, {SpriteSequence{"background", {1}, 1, 1, 1000, 1}})) {
            bg->setSize(opts_.width, kHeight);
            bg->setPosition(opts_.width / 2, kHeight / 2);
            // Set only once the background sprite exists; the constructor then takes the
            // separators and the overlay from the skin too, instead of drawing them.
            skinned_ = true;
            return;
        }
    }
    auto bg = addRect(this, opts_.width / 2, kHeight / 2, opts_.width, kHeight);
    bg->setFillGradient(Color{0.95f, 0.97f, 0.99f, 1}, Color{1, 1, 1, 1});
    bg->setHitTestable(true);
}

void PickerWheel::layout(Column& c) {
    // The row nearest the band gets the selected colour: at 2.4 that is index 2. Pulled half a row
    // or more past an end, no row matches.
    const float selected = std::round(c.pos);
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        // Signed distance from the band in rows, so with pos at 2 the label at index 3 lies one
        // row height below the centre.
        const float d = static_cast<float>(i) - c.pos;
        auto& t = c.texts[i];
        const bool near = std::fabs(d) < 3.5f;
        t->setVisible(near); // far rows are neither drawn nor rasterised
        if (!near) continue;
        const float tx = c.def.align == TextAlign::left    ? c.x + 12
                         : c.def.align == TextAlign::right ? c.x + c.w - 12
                                                           : c.x + c.w / 2;
        t->setPosition(tx, kBandCentre + d * kRowHeight);
        t->setFill(static_cast<float>(i) == selected ? opts_.fontColorSelected : opts_.fontColor);
    }
}

std::vector<PickerWheel::Value> PickerWheel::values() const {
    std::vector<Value> out;
    for (const auto& c : columns_) {
        if (c.def.labels.empty()) {
            // An empty column still adds an entry, which keeps the results in step with the column
            // numbers.
            out.push_back({});
            continue;
        }
        // A settling column already reports the row it is heading for, so an animated selection
        // can be read back at once. A dragged or coasting one reports the nearest row.
        const float target = c.settling ? c.settleTo : c.pos;
        const int row = std::clamp(static_cast<int>(std::lround(target)), 0, last(c));
        out.push_back({row + 1, c.def.labels[static_cast<std::size_t>(row)]});
    }
    return out;
}

// A column out of range is refused, but a row out of range is clamped: row 99 of a column with 5
// rows selects row 5. The animated case only fills in the settling fields, and tick carries out
// the movement.
bool PickerWheel::selectRow(int column, int row, bool animate) {
    if (column < 1 || column > columnCount()) return false;
    Column& c = columns_[static_cast<std::size_t>(column - 1)];
    if (c.def.labels.empty()) return false;
    const float to = static_cast<float>(std::clamp(row - 1, 0, last(c)));
    c.v = 0;
    c.dragging = false;
    if (animate) {
        c.settling = true;
        c.settleFrom = c.pos;
        c.settleTo = to;
        c.settleStart = engine_.clock().now();
    } else {
        c.settling = false;
        c.pos = to;
        layout(c);
    }
    return true;
}

// Takes the first exact match if a label occurs more than once.
bool PickerWheel::selectLabel(int column, const std::string& label) {
    if (column < 1 || column > columnCount()) return false;
    const auto& labels = columns_[static_cast<std::size_t>(column - 1)].def.labels;
    auto it = std::find(labels.begin(), labels.end(), label);
    if (it == labels.end()) return false;
    return selectRow(column, static_cast<int>(it - labels.begin()) + 1);
}

bool PickerWheel::moving() const {
    // A column held still by the finger does not count as moving.
    return std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.settling || c.v != 0; });
}

bool PickerWheel::onTouch(const TouchEvent& ev) {
    float lx = 0, ly = 0;
    // Column edges are stored in the wheel's own coordinates, so the touch is converted before the
    // comparison.
    contentToLocal(ev.x, ev.y, lx, ly);
    const std::int64_t now = engine_.clock().now();
    if (ev.phase == TouchPhase::began) {
        active_ = -1;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            // The right edge is excluded, so a touch on a shared border belongs to one column
            // only.
            if (lx >= columns_[i].x && lx < columns_[i].x + columns_[i].w) active_ = static_cast<int>(i);
        }
        // With active_ left at -1, the later phases of this touch are ignored as well.
        if (active_ < 0) return true;
        engine_.setFocus(shared_from_this(), ev.id);
        Column& c = columns_[static_cast<std::size_t>(active_)];
        c.dragging = true;
        // Touching a column that coasts or settles stops it where it is, and the drag starts from
        // there.
        c.settling = false;
        c.v = 0;
        c.dragStartPos = c.pos;
        c.touchStartY = ly;
        c.lastMoveT = now;
        c.lastMoveY = ly;
        return true;
    }
    if (active_ < 0) return true;
    Column& c = columns_[static_cast<std::size_t>(active_)];
    if (ev.phase == TouchPhase::moved) {
        // Content follows the finger; past either end it gives way by half.
        float p = c.dragStartPos - (ly - c.touchStartY) / kRowHeight;
        const float hi = static_cast<float>(last(c));
        // With a last index of 4, a pull to -1 gives -0.5 and a pull to 6 gives 5.
        if (p < 0) p *= 0.5f;
        if (p > hi) p = hi + (p - hi) * 0.5f;
        const std::int64_t dt = now - c.lastMoveT;
        // Works out to (p - pos) / dt in rows per ms, positive towards later rows: from 1 to 1.5
        // in 50 ms is 0.01. It must run before pos is overwritten. Two moves at the same time keep
        // the old speed, which avoids dividing by zero.
        if (dt > 0) c.v = (c.pos - p) / static_cast<float>(dt) * -1.0f;
        c.lastMoveT = now;
        c.lastMoveY = ly;
        c.pos = p;
        layout(c);
        return true;
    }
    // Reached for ended and cancelled alike, so a cancelled drag also comes to rest on a row.
    engine_.setFocus(nullptr, ev.id);
    c.dragging = false;
    if (now - c.lastMoveT > 100) c.v = 0; // the finger rested before letting go
    active_ = -1;
    // A slow column settles right away; a faster one keeps its speed, and tick takes over from
    // here.
    if (std::fabs(c.v) < kMinSpeed) {
        c.v = 0;
        settle(c);
    }
    return true;
}

void PickerWheel::settle(Column& c) {
    c.v = 0;
    c.settling = true;
    c.settleFrom = c.pos;
    // The clamp also brings back a column pulled past an end: 4.7 with a last index of 4 rounds to
    // 5 and settles on 4.
    c.settleTo = static_cast<float>(std::clamp(static_cast<int>(std::lround(c.pos)), 0, last(c)));
    c.settleStart = engine_.clock().now();
}

void PickerWheel::tick() {
    const std::int64_t now = engine_.clock().now();
    const float dt = static_cast<float>(std::max<std::int64_t>(0, now - lastTick_));
    lastTick_ = now;
    for (auto& c : columns_) {
        // While the finger holds a column, onTouch alone sets its position.
        if (c.dragging) continue;
        if (c.settling) {
            const float t = std::min(1.0f, static_cast<float>(now - c.settleStart) / static_cast<float>(kSettleMs));
            c.pos = c.settleFrom + (c.settleTo - c.settleFrom) * outQuad(t);
            if (t >= 1) {
                // Lands on the exact whole number, free of rounding left over from the
                // interpolation.
                c.pos = c.settleTo;
                c.settling = false;
            }
            layout(c);
        } else if (c.v != 0 && dt > 0) {
            // Raising the decay to the elapsed time makes the loss of speed independent of the
            // frame rate: two frames of 16 ms slow it as much as one of 32.
            c.v *= std::pow(kDecayPerMs, dt);
            c.pos += c.v * dt;
            const float hi = static_cast<float>(last(c));
            // Half a row past either end is as far as coasting may go before the column is sent
            // back; dropping below the minimum speed ends it too.
            if (c.pos < -0.5f || c.pos > hi + 0.5f || std::fabs(c.v) < kMinSpeed) settle(c);
            layout(c);
        }
    }
}

PickerWheelPtr addPickerWheel(Engine& engine, Group* parent, PickerWheelOptions opts) {
    // The name needs opts.id, so it is made before opts is moved.
    const std::string name = widgetName(parent, opts.id, "", "pickerWheel");
    auto p = std::make_shared<PickerWheel>(engine, std::move(opts));
    p->setName(name);
    if (parent) parent->insert(p);
    return p;
}

} // namespace engine
