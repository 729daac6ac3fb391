// Base of every display object: placement, visibility, naming, touch listeners and
// content-space bounds. Physics, widgets, scenes and the automation dump build on it.
#pragma once

#include "engine/listener_id.hpp"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Group;
class Scope;
namespace detail {
struct DrawContext;
}

// RGB(A) on 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// A solid colour, or a vertical two-stop gradient from `top` to `bottom`.
struct Paint {
    Color top;
    Color bottom;
    bool gradient = false;
    static Paint solid(Color c) { return Paint{c, c, false}; }
    static Paint vertical(Color top, Color bottom) { return Paint{top, bottom, true}; }
    bool operator==(const Paint&) const = default;
};

// Axis-aligned rectangle: x, y is the top-left corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    bool operator==(const Rect&) const = default;
};

// 2D affine map: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void apply(float x, float y, float& ox, float& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
    Affine operator*(const Affine& o) const; // this after o
    Affine inverse() const;                  // identity when singular
    static Affine place(float x, float y, float rotationDeg, float sx, float sy);
};

enum class Kind { group, container, rect, roundedRect, circle, line, text, image, sprite };
const char* kindName(Kind k); // "group", "container", "rect", ... for dumps

enum class TouchPhase { began, moved, ended, cancelled };
const char* touchPhaseName(TouchPhase p); // "began", "moved", "ended", "cancelled"

class DisplayObject;

struct TouchEvent {
    TouchPhase phase = TouchPhase::began;
    float x = 0, y = 0;              // content coordinates
    float xStart = 0, yStart = 0;    // where the touch began
    int id = 0;                      // touch id (the mouse is touch 0)
    DisplayObject* target = nullptr; // the object whose listener is being called
};

// Returns true when it took the touch (stops bubbling).
using TouchListener = std::function<bool(const TouchEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    explicit DisplayObject(Kind kind) : kind_(kind) {}
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }

    float x() const { return x_; }
    float y() const { return y_; }
    void setX(float v) { x_ = v; }
    void setY(float v) { y_ = v; }
    void setPosition(float x, float y) {
        x_ = x;
        y_ = y;
    }
    float rotation() const { return rotation_; } // degrees, clockwise
    void setRotation(float deg) { rotation_ = deg; }
    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    void setScale(float sx, float sy) {
        xScale_ = sx;
        yScale_ = sy;
    }
    void setXScale(float s) { xScale_ = s; }
    void setYScale(float s) { yScale_ = s; }
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    // Anchor on 0..1 of the object's own size (0.5, 0.5 = centred on x, y). Groups ignore it.
    float anchorX() const { return anchorX_; }
    float anchorY() const { return anchorY_; }
    void setAnchor(float ax, float ay) {
        anchorX_ = ax;
        anchorY_ = ay;
    }

    // Size in content units before scaling; negative values clamp to zero. Groups report
    // their children's extent and ignore setters; texts report their measured size.
    virtual float width() const { return width_; }
    virtual float height() const { return height_; }
    virtual void setWidth(float w) { width_ = w < 0 ? 0 : w; }
    virtual void setHeight(float h) { height_ = h < 0 ? 0 : h; }
    void setSize(float w, float h) {
        setWidth(w);
        setHeight(h);
    }

    // Shown text of a text object (empty for other kinds); the automation mode reads it.
    virtual const std::string& text() const;

    // Receives touches while invisible (visible false or alpha 0).
    bool hitTestable() const { return hitTestable_; }
    void setHitTestable(bool v) { hitTestable_ = v; }

    // Unique-per-screen name used by the automation mode.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Detaches from the parent; safe twice and from inside the object's own callbacks.
    // Transitions and sprite playback targeting a removed object stop.
    void removeSelf();
    bool removed() const { return removed_; }
    Group* parent() const { return parent_; }
    // True when this object or an ancestor has been removed.
    bool detachedFromStage() const;

    // App data for listeners.
    std::any userData;

    // Touch listeners, called latest-added first. The id removes it; removal is safe
    // inside a call and after the object is gone. The owner's end removes it too.
    ListenerId addTouchListener(TouchListener fn, Scope& owner);
    void removeTouchListener(ListenerId id);
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    // Calls the listeners with `event` (target set to this); true when one took it.
    bool dispatchTouch(TouchEvent event);

    // Placement of this object in its parent's space (position, rotation, scale).
    Affine localTransform() const { return Affine::place(x_, y_, rotation_, xScale_, yScale_); }
    // Local space -> content space, through every ancestor.
    Affine contentTransform() const;
    void localToContent(float lx, float ly, float& cx, float& cy) const;
    void contentToLocal(float cx, float cy, float& lx, float& ly) const;
    // The object's own rectangle in local space (anchor applied), before its transform.
    virtual Rect localBounds() const;
    // Axis-aligned bounds in content coordinates (groups: union of their children).
    virtual Rect contentBounds() const;
    // True when the content point falls on the object's own shape (ignores visibility).
    virtual bool containsContentPoint(float cx, float cy) const;

    // Draws the object with `world` = content transform; alpha already includes parents'.
    virtual void draw(detail::DrawContext& ctx, const Affine& world, float alpha) = 0;

  protected:
    Kind kind_;
    float x_ = 0, y_ = 0, rotation_ = 0, xScale_ = 1, yScale_ = 1, alpha_ = 1;
    float anchorX_ = 0.5f, anchorY_ = 0.5f;
    float width_ = 0, height_ = 0;
    bool visible_ = true;
    bool hitTestable_ = false;
    bool removed_ = false;
    std::string name_;
    Group* parent_ = nullptr;
    struct ListenerEntry {
        std::uint64_t id;
        TouchListener fn;
    };
    std::vector<ListenerEntry> touchListeners_;
    std::uint64_t nextListenerId_ = 1;
    friend class Group;
};

} // namespace engine
