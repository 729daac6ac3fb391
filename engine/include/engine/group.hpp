// Groups own their children; insertion order is drawing order (last is on top).
// A group with a clip rectangle is a container: its children are cut to that rectangle.
#pragma once

#include "engine/display_object.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

using DisplayPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
  public:
    explicit Group(Kind kind = Kind::group) : DisplayObject(kind) {}

    // Adds on top (or at `index`, clamped). An object in another group moves here;
    // a removed object may be inserted again.
    void insert(const DisplayPtr& child);
    void insert(std::size_t index, const DisplayPtr& child);
    // Detaches `child` if it is ours (same as child->removeSelf()).
    void remove(const DisplayPtr& child);
    void remove(std::size_t index);
    // Moves a child to the top / bottom of the drawing order.
    void raise(const DisplayPtr& child);
    void lower(const DisplayPtr& child);

    std::size_t numChildren() const { return children_.size(); }
    DisplayPtr child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<DisplayPtr>& children() const { return children_; }
    // Position of `child` in the drawing order, or -1.
    int indexOf(const DisplayObject* child) const;

    // Clip rectangle in the group's local space (a container). Rotated groups clip to the
    // rectangle's axis-aligned content bounds.
    void setClip(std::optional<Rect> local);
    const std::optional<Rect>& clip() const { return clip_; }

    float width() const override { return contentBounds().w; }
    float height() const override { return contentBounds().h; }
    void setWidth(float) override {}
    void setHeight(float) override {}
    Rect localBounds() const override;
    Rect contentBounds() const override;
    bool containsContentPoint(float cx, float cy) const override;
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;

  private:
    void detach(DisplayObject* child);
    std::vector<DisplayPtr> children_;
    std::optional<Rect> clip_;
    friend class DisplayObject;
};

using GroupPtr = std::shared_ptr<Group>;

// Creates a group; inserted into `parent` when one is given.
GroupPtr addGroup(Group* parent = nullptr);
// A group clipping its children to w x h centred on its origin.
GroupPtr addContainer(Group* parent, float w, float h);

} // namespace engine
