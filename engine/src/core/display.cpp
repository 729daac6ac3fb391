// The display tree: transforms, bounds, hit geometry, groups, shapes and touch listeners.
#include "engine/display_object.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"
#include "engine/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Keeps a tree in which groups own their children by shared pointer and children point back to
// their parent with a plain one. Positions, bounds and hit tests multiply local transforms up that
// chain; to test a content point, the inverse brings it into the object's own space. Leaving a
// parent goes through Group::detach, which clears the back pointer and the list entry together,
// while a removed flag tells later code that the object or an ancestor was taken out. Touch
// listeners belong to an object but end with the Scope they were added under.
constexpr float kPi = 3.14159265358979323846f;

// Gives the upright box around the four moved corners, so a turned rectangle's box grows: 10 by 10
// at 45 degrees becomes about 14.1 by 14.1.
Rect transformRect(const Affine& m, const Rect& r) {
    float xs[4], ys[4];
    m.apply(r.x, r.y, xs[0], ys[0]);
    m.apply(r.right(), r.y, xs[1], ys[1]);
    m.apply(r.right(), r.bottom(), xs[2], ys[2]);
    m.apply(r.x, r.bottom(), xs[3], ys[3]);
    float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect unite(const Rect& a, const Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return Rect{x0, y0, x1 - x0, y1 - y0};
}
} // namespace

// ---- Affine ----

Affine Affine::operator*(const Affine& o) const {
    // The product applies o first and this second, so a parent's transform stands on the left of
    // its child's.
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    // A transform with zero scale has no inverse; a default Affine comes back rather than
    // infinities.
    if (std::fabs(det) < 1e-12f) return Affine{};
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Uses the inverted a to d, so these must be set first.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine Affine::place(float x, float y, float rotationDeg, float sx, float sy) {
    Affine m;
    // Scale applies first, then rotation, then the move: with 90 degrees and sx 2, the point (1,
    // 0) lands at (x, y + 2). Without rotation the scales are stored exactly, with no rounding
    // from sine and cosine.
    if (rotationDeg == 0) {
        m.a = sx;
        m.d = sy;
    } else {
        float rad = rotationDeg * kPi / 180.0f;
        float cs = std::cos(rad), sn = std::sin(rad);
        m.a = cs * sx;
        m.b = sn * sx;
        m.c = -sn * sy;
        m.d = cs * sy;
    }
    m.tx = x;
    m.ty = y;
    return m;
}

const char* kindName(Kind k) {
    switch (k) {
    case Kind::group: return "group";
    case Kind::container: return "container";
    case Kind::rect: return "rect";
    case Kind::roundedRect: return "roundedRect";
    case Kind::circle: return "circle";
    case Kind::line: return "line";
    case Kind::text: return "text";
    case Kind::image: return "image";
    case Kind::sprite: return "sprite";
    }
    return "object";
}

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::ended: return "ended";
    case TouchPhase::cancelled: return "cancelled";
    }
    return "";
}

// ---- DisplayObject ----

const std::string& DisplayObject::text() const {
    static const std::string empty;
    return empty;
}

void DisplayObject::removeSelf() {
    auto self = weak_from_this().lock(); // keeps us alive until we return
    removed_ = true;
    if (parent_) parent_->detach(this);
}

// Goes by the removed flags, not by whether the chain reaches the stage. Removing a group
// therefore counts for everything below it, until insert clears that group's flag.
bool DisplayObject::detachedFromStage() const {
    for (const DisplayObject* o = this; o; o = o->parent_) {
        if (o->removed_) return true;
    }
    return false;
}

ListenerId DisplayObject::addTouchListener(TouchListener fn, Scope& owner) {
    const ListenerId id{nextListenerId_++};
    touchListeners_.push_back({id.value, std::move(fn)});
    // The weak pointer lets the scope outlive the object. It is empty unless a shared_ptr already
    // owns the object, in which case the scope's end would remove nothing.
    owner.onEnd([w = weak_from_this(), id] {
        if (auto o = w.lock()) o->removeTouchListener(id);
    });
    return id;
}

void DisplayObject::removeTouchListener(ListenerId id) {
    std::erase_if(touchListeners_, [id](const ListenerEntry& e) { return e.id == id.value; });
}

bool DisplayObject::dispatchTouch(TouchEvent event) {
    // Keeps the object alive should a listener drop the last other reference to it.
    auto self = weak_from_this().lock();
    auto listeners = touchListeners_; // a listener may add or remove listeners
    event.target = this;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        // The copy is checked against the live list: a listener removed earlier in this dispatch
        // is skipped, and one added now waits for the next touch. Newest listeners go first, and
        // the first to return true ends the dispatch.
        bool still = std::any_of(touchListeners_.begin(), touchListeners_.end(),
                                 [&](const ListenerEntry& e) { return e.id == it->id; });
        if (!still || !it->fn) continue;
        if (it->fn(event)) return true;
    }
    return false;
}

Affine DisplayObject::contentTransform() const {
    Affine m = localTransform();
    for (const Group* p = parent_; p; p = p->parent_)
        m = p->localTransform() * m;
    return m;
}

void DisplayObject::localToContent(float lx, float ly, float& cx, float& cy) const {
    contentTransform().apply(lx, ly, cx, cy);
}

void DisplayObject::contentToLocal(float cx, float cy, float& lx, float& ly) const {
    contentTransform().inverse().apply(cx, cy, lx, ly);
}

Rect DisplayObject::localBounds() const {
    float w = width(), h = height();
    // The local origin is the anchor point: with anchor 0.5 and width 100, x runs from -50 to 50.
    return Rect{-anchorX_ * w, -anchorY_ * h, w, h};
}

Rect DisplayObject::contentBounds() const { return transformRect(contentTransform(), localBounds()); }

bool DisplayObject::containsContentPoint(float cx, float cy) const {
    float lx, ly;
    contentToLocal(cx, cy, lx, ly);
    return localBounds().contains(lx, ly);
}

// ---- Group ----

void Group::insert(const DisplayPtr& child) { insert(children_.size(), child); }

void Group::insert(std::size_t index, const DisplayPtr& child) {
    // Null, the group itself and its ancestors are ignored without notice, and the tree stays as
    // it was.
    if (!child || child.get() == this) return;
    for (const Group* p = parent_; p; p = p->parent_) {
        if (p == child.get()) return; // would make a cycle
    }
    // child may refer to the old parent's own list entry, which detach erases; the copy keeps both
    // pointer and object.
    DisplayPtr keep = child;
    if (child->parent_) child->parent_->detach(child.get());
    child->removed_ = false;
    child->parent_ = this;
    // Clamped after the detach, as a move within one group shortens the list: with three children,
    // index 3 becomes 2.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(keep));
}

void Group::remove(const DisplayPtr& child) {
    if (child && child->parent_ == this) child->removeSelf();
}

void Group::remove(std::size_t index) {
    if (index < children_.size()) children_[index]->removeSelf();
}

void Group::detach(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const DisplayPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    DisplayPtr keep = *it; // destroyed after the vector is consistent again
    child->parent_ = nullptr;
    children_.erase(it);
}

// Changes the drawing order without going through detach, so the parent stays set and the child
// does not count as removed.
void Group::raise(const DisplayPtr& child) {
    int i = indexOf(child.get());
    if (i < 0) return;
    DisplayPtr keep = child;
    children_.erase(children_.begin() + i);
    children_.push_back(std::move(keep));
}

void Group::lower(const DisplayPtr& child) {
    int i = indexOf(child.get());
    if (i < 0) return;
    DisplayPtr keep = child;
    children_.erase(children_.begin() + i);
    children_.insert(children_.begin(), std::move(keep));
}

int Group::indexOf(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

void Group::setClip(std::optional<Rect> local) {
    if (local) {
        local->w = std::max(0.0f, local->w);
        local->h = std::max(0.0f, local->h);
    }
    clip_ = local;
}

Rect Group::localBounds() const {
    // Starts empty rather than as a zero Rect, which would stretch the union to the local origin.
    std::optional<Rect> acc;
    for (const auto& c : children_) {
        Rect r = transformRect(c->localTransform(), c->localBounds());
        acc = acc ? unite(*acc, r) : r;
    }
    Rect r = acc.value_or(Rect{});
    if (clip_) {
        float x0 = std::max(r.x, clip_->x), y0 = std::max(r.y, clip_->y);
        float x1 = std::min(r.right(), clip_->right()), y1 = std::min(r.bottom(), clip_->bottom());
        // A clip that misses the children gives size 0, not a negative one: children at 20 to 30
        // and a clip of 0 to 10 give x0 20, x1 10 and width 0.
        r = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    return r;
}

// An empty group still has a place: a zero-sized Rect at its origin, whatever its clip.
Rect Group::contentBounds() const {
    if (children_.empty()) {
        float cx, cy;
        localToContent(0, 0, cx, cy);
        return Rect{cx, cy, 0, 0};
    }
    return transformRect(contentTransform(), localBounds());
}

bool Group::containsContentPoint(float cx, float cy) const {
    if (clip_) {
        float lx, ly;
        contentToLocal(cx, cy, lx, ly);
        if (!clip_->contains(lx, ly)) return false;
    }
    // A group is hit where one of its children is, so the gaps inside its bounds do not count.
    return std::any_of(children_.begin(), children_.end(),
                       [&](const DisplayPtr& c) { return c->containsContentPoint(cx, cy); });
}

GroupPtr addGroup(Group* parent) {
    auto g = std::make_shared<Group>();
    if (parent) parent->insert(g);
    return g;
}

GroupPtr addContainer(Group* parent, float w, float h) {
    auto g = std::make_shared<Group>(Kind::container);
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    // The clip is centred on the origin: 100 by 50 covers -50 to 50 and -25 to 25.
    g->setClip(Rect{-w / 2, -h / 2, w, h});
    if (parent) parent->insert(g);
    return g;
}

// ---- Shapes ----

RectShape::RectShape(float w, float h) : Shape(Kind::rect) { setSize(w, h); }

RoundedRect::RoundedRect(float w, float h, float radius) : Shape(Kind::roundedRect), radius_(std::max(0.0f, radius)) {
    setSize(w, h);
}

Circle::Circle(float radius) : Shape(Kind::circle) { setRadius(std::max(0.0f, radius)); }

bool Circle::containsContentPoint(float cx, float cy) const {
    float lx, ly;
    contentToLocal(cx, cy, lx, ly);
    Rect b = localBounds();
    float rx = b.w / 2, ry = b.h / 2;
    if (rx <= 0 || ry <= 0) return false;
    // Scales the offset from the centre by each half-size, so the test is against a unit circle
    // and also holds for an ellipse. Zero sizes have returned above, before the division.
    float dx = (lx - (b.x + rx)) / rx, dy = (ly - (b.y + ry)) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

Line::Line(float dx, float dy) : Shape(Kind::line), dx_(dx), dy_(dy) { strokeWidth_ = 1; }

// Covers the bare segment from the origin, without its stroke width.
Rect Line::localBounds() const {
    float x0 = std::min(0.0f, dx_), y0 = std::min(0.0f, dy_);
    return Rect{x0, y0, std::fabs(dx_), std::fabs(dy_)};
}

bool Line::containsContentPoint(float cx, float cy) const {
    float lx, ly;
    contentToLocal(cx, cy, lx, ly);
    float len2 = dx_ * dx_ + dy_ * dy_;
    // t is the nearest place on the segment, 0 at its start and 1 at its end. For a line of dx 10,
    // dy 0 and the point (12, 0), 1.2 is clamped to 1, leaving a distance of 2, a hit once the
    // stroke is at least 4 wide. A line of no length is tested as a point.
    float t = len2 > 0 ? std::clamp((lx * dx_ + ly * dy_) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = lx - t * dx_, ey = ly - t * dy_;
    // At least half a unit, so that a hairline can still be hit.
    float half = std::max(strokeWidth_ / 2, 0.5f);
    return ex * ex + ey * ey <= half * half;
}

std::shared_ptr<RectShape> addRect(Group* parent, float x, float y, float w, float h) {
    auto o = std::make_shared<RectShape>(w, h);
    o->setPosition(x, y);
    if (parent) parent->insert(o);
    return o;
}

std::shared_ptr<RoundedRect> addRoundedRect(Group* parent, float x, float y, float w, float h, float radius) {
    auto o = std::make_shared<RoundedRect>(w, h, radius);
    o->setPosition(x, y);
    if (parent) parent->insert(o);
    return o;
}

std::shared_ptr<Circle> addCircle(Group* parent, float x, float y, float radius) {
    auto o = std::make_shared<Circle>(radius);
    o->setPosition(x, y);
    if (parent) parent->insert(o);
    return o;
}

std::shared_ptr<Line> addLine(Group* parent, float x1, float y1, float x2, float y2) {
    // The shape stores the offset to its end and is placed at its start: (10, 10) to (30, 15)
    // becomes position (10, 10) with offset (20, 5).
    auto o = std::make_shared<Line>(x2 - x1, y2 - y1);
    o->setPosition(x1, y1);
    if (parent) parent->insert(o);
    return o;
}

} // namespace engine
