// Scrolling: drag, momentum after a flick, give at the ends and the spring back.
#include "engine/widgets/scroll_view.hpp"

#include "engine/widgets/widget_names.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Moves a content group inside a clipped area by dragging, momentum or a timed tween, and tells a
// listener about it. The offsets cx_ and cy_ run from 0 at the top left down to negative minimums,
// and they change through moveContent alone. beginDrag, dragTo and endDrag handle a touch; on
// release the scroller springs back, coasts or stays idle, and tick advances whichever mode was
// chosen. Other widgets can pass it a touch in progress through enclosing and handOff.
constexpr float kRubber = 0.5f;       // share of the finger's travel past an end
constexpr float kDecayPerMs = 0.997f; // momentum kept per ms
constexpr float kMinSpeed = 0.02f;    // units per ms below which momentum stops
// Shared by dragTo, which drops older samples, and endDrag, which measures the release speed over
// this span.
constexpr std::int64_t kVelocityWindowMs = 100;
constexpr std::int64_t kBounceMs = 300;

// Eases out: halfway through the time, 75% of the distance is covered.
float outQuad(float t) { return 1 - (1 - t) * (1 - t); }
} // namespace

Scroller::Scroller(Engine& engine, ScrollerConfig cfg) : engine_(engine), cfg_(std::move(cfg)) {
    cfg_.width = std::max(0.0f, cfg_.width);
    cfg_.height = std::max(0.0f, cfg_.height);
    setPosition(cfg_.left, cfg_.top);
    setClip(Rect{0, 0, cfg_.width, cfg_.height});
    // The background belongs to the scroller and not to content_, so it stays in place while the
    // content moves.
    auto bg = addRect(this, cfg_.width / 2, cfg_.height / 2, cfg_.width, cfg_.height);
    if (cfg_.background) {
        bg->setFill(*cfg_.background);
    } else {
        bg->setFill(Color{0, 0, 0, 0});
        bg->setHitTestable(true); // transparent, yet a touch on empty space still scrolls
    }
    content_ = addGroup(this);
    // Must follow the creation of content_, which moveContent positions, and sets the sizes that
    // minX and minY depend on.
    setScrollSize(cfg_.scrollWidth, cfg_.scrollHeight);
    addTouchListener([this](const TouchEvent& ev) { return onTouch(ev); }, scope_);
    lastTick_ = engine_.clock().now();
    engine_.addFrameListener([this] { tick(); }, scope_);
}

// Ends the listeners, which hold a bare this, while the members they use still exist.
Scroller::~Scroller() { scope_.end(); }

// A size of zero or less means the size of the view, which leaves nothing to scroll on that axis.
// The offset is pulled into the new range only at rest, so a drag, tween or coast is not
// disturbed.
void Scroller::setScrollSize(float w, float h) {
    scrollW_ = w > 0 ? w : cfg_.width;
    scrollH_ = h > 0 ? h : cfg_.height;
    if (!dragging_ && mode_ == Mode::idle) moveContent(std::clamp(cx_, minX(), 0.0f), std::clamp(cy_, minY(), 0.0f));
}

// The lowest offset: a view 320 wide with 1000 of content gives -680. Content smaller than the
// view gives 0, as does a disabled axis.
float Scroller::minX() const { return cfg_.horizontal ? std::min(0.0f, cfg_.width - scrollW_) : 0.0f; }
float Scroller::minY() const { return cfg_.vertical ? std::min(0.0f, cfg_.height - scrollH_) : 0.0f; }

bool Scroller::outOfRange() const { return cx_ > 0 || cx_ < minX() || cy_ > 0 || cy_ < minY(); }

// Forces a disabled axis to 0 and calls scrolled() only when the offset really changes.
void Scroller::moveContent(float x, float y) {
    if (!cfg_.horizontal) x = 0;
    if (!cfg_.vertical) y = 0;
    if (x == cx_ && y == cy_) return;
    cx_ = x;
    cy_ = y;
    content_->setPosition(cx_, cy_);
    scrolled();
}

// The targets are content offsets, so they are zero or negative; a missing one keeps that axis
// where it is. Both are clamped, so a request cannot leave the content past an end.
void Scroller::scrollToPosition(std::optional<float> x, std::optional<float> y, std::int64_t timeMs) {
    const float tx = std::clamp(x.value_or(cx_), minX(), 0.0f);
    const float ty = std::clamp(y.value_or(cy_), minY(), 0.0f);
    if (timeMs <= 0) {
        mode_ = Mode::idle;
        moveContent(tx, ty);
        return;
    }
    startTween(tx, ty, timeMs);
}

void Scroller::startTween(float x, float y, std::int64_t ms) {
    mode_ = Mode::tween;
    fromX_ = cx_;
    fromY_ = cy_;
    toX_ = x;
    toY_ = y;
    tweenStart_ = engine_.clock().now();
    // At least 1, because tick divides by it.
    tweenMs_ = std::max<std::int64_t>(1, ms);
}

Scroller* Scroller::enclosing(const DisplayObject& o) {
    // Starts at the parent, so a scroller passed in finds the one around it and not itself.
    for (Group* p = o.parent(); p; p = p->parent()) {
        if (auto* s = dynamic_cast<Scroller*>(p)) return s;
    }
    return nullptr;
}

// Takes over a touch that another widget is holding, once it has travelled far enough along an
// axis this scroller can move. A true result means the focus has changed hands, and the caller
// must give up its press.
bool Scroller::handOff(const TouchEvent& ev) {
    const bool far = (cfg_.vertical && std::fabs(ev.y - ev.yStart) > kHandOffDistance) ||
                     (cfg_.horizontal && std::fabs(ev.x - ev.xStart) > kHandOffDistance);
    if (!far) return false;
    engine_.setFocus(shared_from_this(), ev.id);
    // The touch began on the other widget, so its beginning is replayed here first. The copy keeps
    // the original start point, so the move that follows applies the whole travel: from y 100 to
    // 140, the content moves by 40.
    TouchEvent began = ev;
    began.phase = TouchPhase::began;
    began.target = this;
    beginDrag(began);
    TouchEvent moved = ev;
    moved.target = this;
    dragTo(moved);
    return true;
}

bool Scroller::onTouch(const TouchEvent& ev) {
    switch (ev.phase) {
    case TouchPhase::began:
        engine_.setFocus(shared_from_this(), ev.id);
        beginDrag(ev);
        break;
    case TouchPhase::moved:
        if (!dragging_) { // a touch that began elsewhere: start from here
            TouchEvent b = ev;
            // Moving the start point to the present one keeps the content from jumping by travel
            // made before this drag.
            b.xStart = ev.x;
            b.yStart = ev.y;
            beginDrag(b);
        }
        dragTo(ev);
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        engine_.setFocus(nullptr, ev.id);
        if (dragging_) endDrag(ev, ev.phase == TouchPhase::cancelled);
        break;
    }
    return true;
}

void Scroller::beginDrag(const TouchEvent& ev) {
    // A touch catches content that is still coasting or springing back.
    mode_ = Mode::idle;
    vx_ = vy_ = 0;
    dragging_ = true;
    endReported_ = false;
    pulledPast_.reset();
    // Measured from inside the range even if the content is caught past an end, so the give at the
    // ends is not applied on top of an earlier overshoot.
    dragStartX_ = std::clamp(cx_, minX(), 0.0f);
    dragStartY_ = std::clamp(cy_, minY(), 0.0f);
    touchStartX_ = ev.xStart;
    touchStartY_ = ev.yStart;
    samples_.clear();
    // A starting sample lets even a drag with a single move have the two points a speed needs.
    samples_.push_back({engine_.clock().now(), cx_, cy_});
    touchBegan(ev);
    ScrollEvent se;
    se.phase = TouchPhase::began;
    se.touch = ev;
    emit(se);
}

namespace {
// Past an end the content moves by a share of the finger's travel (or not at all).
float giveAtEnds(float v, float lo, float hi, bool bounce) {
    // With lo at -680, a pull to -700 gives -690; with hi at 0, a pull to 30 gives 15.
    if (v > hi) return bounce ? hi + (v - hi) * kRubber : hi;
    if (v < lo) return bounce ? lo + (v - lo) * kRubber : lo;
    return v;
}
} // namespace

void Scroller::dragTo(const TouchEvent& ev) {
    // Worked out from the start of the drag and not step by step, so a finger returning from past
    // an end finds the content where it was.
    const float rx = dragStartX_ + (ev.x - touchStartX_), ry = dragStartY_ + (ev.y - touchStartY_);
    // Where the finger pulled past an end (also when the ends do not give way).
    if (cfg_.vertical && ry > 0)
        pulledPast_ = ScrollEnd::top;
    else if (cfg_.vertical && ry < minY())
        pulledPast_ = ScrollEnd::bottom;
    else if (cfg_.horizontal && rx > 0)
        pulledPast_ = ScrollEnd::left;
    else if (cfg_.horizontal && rx < minX())
        pulledPast_ = ScrollEnd::right;
    else
        pulledPast_.reset();
    const float nx = giveAtEnds(rx, minX(), 0, cfg_.bounce);
    const float ny = giveAtEnds(ry, minY(), 0, cfg_.bounce);
    moveContent(nx, ny);
    const std::int64_t now = engine_.clock().now();
    samples_.push_back({now, cx_, cy_});
    // Old samples would not count in endDrag anyway; dropping them keeps the list short during a
    // long drag.
    std::erase_if(samples_, [&](const Sample& s) { return now - s.t > kVelocityWindowMs && &s != &samples_.back(); });
    touchMoved(ev);
    ScrollEvent se;
    se.phase = TouchPhase::moved;
    se.touch = ev;
    emit(se);
}

void Scroller::endDrag(const TouchEvent& ev, bool cancelled) {
    dragging_ = false;
    const std::int64_t now = engine_.clock().now();
    vx_ = vy_ = 0;
    // The speed over the last moments of the drag; a finger that rested has none.
    std::vector<Sample> recent;
    for (const Sample& s : samples_) {
        // Filtered again by the time of release, as a finger that stopped moving adds no samples:
        // after a rest of more than 100 ms none qualify and the speed stays 0.
        if (now - s.t <= kVelocityWindowMs) recent.push_back(s);
    }
    // Two samples at different times are needed, or the division would be by zero. 30 units in 60
    // ms give 0.5 units per ms.
    if (recent.size() >= 2 && recent.back().t > recent.front().t) {
        const float dt = static_cast<float>(recent.back().t - recent.front().t);
        vx_ = (recent.back().x - recent.front().x) / dt;
        vy_ = (recent.back().y - recent.front().y) / dt;
    }
    touchEnded(ev, cancelled);
    ScrollEvent se;
    se.phase = cancelled ? TouchPhase::cancelled : TouchPhase::ended;
    se.touch = ev;
    emit(se);
    // A pull past an end is reported on release and not during the drag.
    if (pulledPast_) reportEnd(*pulledPast_);
    // Springing back comes before momentum, so a flick made past an end does not carry the content
    // further out.
    if (outOfRange()) {
        startTween(std::clamp(cx_, minX(), 0.0f), std::clamp(cy_, minY(), 0.0f), kBounceMs);
    } else if (std::fabs(vx_) > kMinSpeed || std::fabs(vy_) > kMinSpeed) {
        mode_ = Mode::momentum;
        // The first step of the coast is measured from the release.
        lastTick_ = now;
    }
}

void Scroller::reportEnd(ScrollEnd end) {
    // Only beginDrag clears this flag, so a drag and the coast that follows it report one end
    // between them.
    if (endReported_) return;
    endReported_ = true;
    ScrollEvent se;
    se.limitReached = true;
    se.end = end;
    // The way the content was moving when it met that end.
    se.direction = end == ScrollEnd::top      ? "down"
                   : end == ScrollEnd::bottom ? "up"
                   : end == ScrollEnd::left   ? "right"
                                              : "left";
    emit(se);
}

// Expects a point outside the range: whatever passes the first three tests is taken to be past the
// right end. The vertical axis wins when both are past.
ScrollEnd Scroller::endAt(float x, float y) const {
    if (y > 0) return ScrollEnd::top;
    if (y < minY()) return ScrollEnd::bottom;
    if (x > 0) return ScrollEnd::left;
    return ScrollEnd::right;
}

void Scroller::tick() {
    auto keep = weak_from_this().lock(); // a listener called from here may drop the last handle
    const std::int64_t now = engine_.clock().now();
    const float dt = static_cast<float>(std::max<std::int64_t>(0, now - lastTick_));
    lastTick_ = now;
    if (mode_ == Mode::tween) {
        const float t = std::min(1.0f, static_cast<float>(now - tweenStart_) / static_cast<float>(tweenMs_));
        const float k = outQuad(t);
        moveContent(fromX_ + (toX_ - fromX_) * k, fromY_ + (toY_ - fromY_) * k);
        // At t = 1 the easing has reached the target, so the mode can be dropped in the same
        // frame.
        if (t >= 1) mode_ = Mode::idle;
        return;
    }
    if (mode_ != Mode::momentum || dt <= 0) return;
    // After 100 ms about 74% of the speed is left, however many frames that took.
    const float decay = std::pow(kDecayPerMs, dt);
    vx_ *= decay;
    vy_ *= decay;
    float nx = cx_ + vx_ * dt, ny = cy_ + vy_ * dt;
    const bool beyond = nx > 0 || nx < minX() || ny > 0 || ny < minY();
    if (beyond && !cfg_.bounce) {
        // Must be read from the offsets before they are clamped, as clamped ones no longer show
        // which end was passed.
        const ScrollEnd end = endAt(nx, ny);
        moveContent(std::clamp(nx, minX(), 0.0f), std::clamp(ny, minY(), 0.0f));
        // Set before the report, so a scroll that the listener starts in answer to it is not
        // overwritten.
        mode_ = Mode::idle; // stopped against the end
        reportEnd(end);
        return;
    }
    moveContent(nx, ny);
    if (beyond) {
        reportEnd(endAt(cx_, cy_));
        // Carried past an end: brake hard, then spring back.
        const float brake = std::pow(0.2f, dt / 33.0f);
        // The brake leaves a fifth of the speed per 33 ms, on top of the normal decay.
        vx_ *= brake;
        vy_ *= brake;
        // The larger overshoot of the two axes. The spring starts once both speeds are low or this
        // exceeds 15% of the longer side, which is 72 units for a 320 by 480 view.
        const float over = std::max({cx_ - 0, minX() - cx_, cy_ - 0, minY() - cy_});
        if ((std::fabs(vx_) < kMinSpeed && std::fabs(vy_) < kMinSpeed) ||
            over > 0.15f * std::max(cfg_.width, cfg_.height))
            startTween(std::clamp(cx_, minX(), 0.0f), std::clamp(cy_, minY(), 0.0f), kBounceMs);
        return;
    }
    if (std::fabs(vx_) < kMinSpeed && std::fabs(vy_) < kMinSpeed) mode_ = Mode::idle;
}

void Scroller::emit(ScrollEvent ev) {
    // Filled in here so that events of all kinds carry the offset at the time of sending.
    ev.contentX = cx_;
    ev.contentY = cy_;
    if (cfg_.listener) {
        auto fn = cfg_.listener; // the listener may remove this scroller
        fn(ev);
    }
}

ScrollView::ScrollView(Engine& engine, ScrollerConfig cfg) : Scroller(engine, std::move(cfg)) {}

ScrollViewPtr addScrollView(Engine& engine, Group* parent, ScrollerConfig cfg) {
    // Copied out first, because cfg is moved into the view before the name is made.
    const std::string id = cfg.id;
    auto s = std::make_shared<ScrollView>(engine, std::move(cfg));
    s->setName(widgetName(parent, id, "", "scrollView"));
    if (parent) parent->insert(s);
    return s;
}

} // namespace engine
