// Scrolling areas: a clipped view over a larger content group that follows the finger,
// keeps moving after a flick, bounces at its ends and reports when an end is reached.
// Scroller is shared by the scrolling area and the list of rows.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ScrollEnd { top, bottom, left, right };

struct ScrollEvent {
    // The touch phase, or none for an end-reached event.
    std::optional<TouchPhase> phase;
    bool limitReached = false;
    ScrollEnd end = ScrollEnd::top;
    // With limitReached: the way the content was moving: "down" (the top was reached),
    // "up" (the bottom), "right" (the left end), "left" (the right end).
    std::string direction;
    float contentX = 0, contentY = 0; // content position at the event
    TouchEvent touch;                 // with a phase: the touch
};

struct ScrollerConfig {
    std::string id;
    float left = 0, top = 0;                 // top-left corner in the parent's space
    float width = 320, height = 480;         // the visible area
    float scrollWidth = 0, scrollHeight = 0; // content size (0: the visible size)
    bool horizontal = false, vertical = true;
    bool bounce = true;              // ends give way and spring back
    std::optional<Color> background; // none: transparent (still takes touches)
    std::function<void(const ScrollEvent&)> listener;
};

class Scroller : public Group {
  public:
    // A move longer than this along a scrolling axis hands a child's touch to the scroller.
    static constexpr float kHandOffDistance = 10;

    ~Scroller() override;

    // Holds the scrolled objects; its origin is the content's top-left corner.
    Group& content() { return *content_; }
    const GroupPtr& contentPtr() const { return content_; }
    float viewWidth() const { return cfg_.width; }
    float viewHeight() const { return cfg_.height; }
    float scrollWidth() const { return scrollW_; }
    float scrollHeight() const { return scrollH_; }
    void setScrollSize(float w, float h);

    // Content position: (0, 0) at the start, negative once scrolled down or right.
    float contentX() const { return cx_; }
    float contentY() const { return cy_; }
    // Scrolls to a content position (clamped to the ends), at once or over `timeMs`.
    void scrollToPosition(std::optional<float> x, std::optional<float> y, std::int64_t timeMs = 0);
    void scrollToTop(std::int64_t timeMs = 0) { scrollToPosition(0.0f, 0.0f, timeMs); }
    // True while the content moves on its own (momentum, bounce, timed scroll).
    bool moving() const { return mode_ != Mode::idle; }
    bool dragging() const { return dragging_; }

    // For a child holding a touch: when the touch has moved past the hand-off distance from
    // where it began along an axis this scroller scrolls, the rest of the touch comes here
    // and true is returned (the child should then drop its press).
    bool handOff(const TouchEvent& ev);
    // The nearest scroller among the ancestors of `o`, or null.
    static Scroller* enclosing(const DisplayObject& o);

  protected:
    Scroller(Engine& engine, ScrollerConfig cfg);
    // Called after the content position changed.
    virtual void scrolled() {}
    // Touch hooks for subclasses (rows); called before the listener sees the event.
    virtual void touchBegan(const TouchEvent&) {}
    virtual void touchMoved(const TouchEvent&) {}
    virtual void touchEnded(const TouchEvent&, bool cancelled) { (void)cancelled; }
    void emit(ScrollEvent ev);
    Engine& engine_;
    ScrollerConfig cfg_;
    Scope scope_;

  private:
    enum class Mode { idle, momentum, tween };
    bool onTouch(const TouchEvent& ev);
    void beginDrag(const TouchEvent& ev);
    void dragTo(const TouchEvent& ev);
    void endDrag(const TouchEvent& ev, bool cancelled);
    void tick();
    void moveContent(float x, float y);
    float minX() const;
    float minY() const;
    bool outOfRange() const;
    void reportEnd(ScrollEnd end);
    ScrollEnd endAt(float x, float y) const;
    void startTween(float x, float y, std::int64_t ms);

    GroupPtr content_;
    float scrollW_ = 0, scrollH_ = 0;
    float cx_ = 0, cy_ = 0;
    bool dragging_ = false;
    bool endReported_ = false;
    std::optional<ScrollEnd> pulledPast_;
    float dragStartX_ = 0, dragStartY_ = 0; // content position when the drag began
    float touchStartX_ = 0, touchStartY_ = 0;
    struct Sample {
        std::int64_t t;
        float x, y;
    };
    std::vector<Sample> samples_;
    Mode mode_ = Mode::idle;
    float vx_ = 0, vy_ = 0; // units per ms
    std::int64_t lastTick_ = 0;
    float fromX_ = 0, fromY_ = 0, toX_ = 0, toY_ = 0;
    std::int64_t tweenStart_ = 0, tweenMs_ = 0;
};

// A scrolling area: put the scrolled objects into content().
class ScrollView : public Scroller {
  public:
    ScrollView(Engine& engine, ScrollerConfig cfg);
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

// Creates a scrolling area, inserted into `parent` when given. Vertical only unless
// cfg.horizontal; named by cfg.id, else "scrollView".
ScrollViewPtr addScrollView(Engine& engine, Group* parent, ScrollerConfig cfg);

} // namespace engine
