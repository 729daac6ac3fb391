// Vector shapes (rectangle, rounded rectangle, circle, line) and the paint every
// drawn kind shares: a fill (solid or vertical gradient; a tint on pictures and texts)
// and, on shapes, a stroke.
#pragma once

#include "engine/display_object.hpp"

#include <memory>

namespace engine {

class Group;

// A drawn object with a fill. On shapes the fill is the colour; on pictures and texts
// it multiplies the picture's or glyphs' colours (white = unchanged).
class Paintable : public DisplayObject {
  public:
    using DisplayObject::DisplayObject;
    const Paint& fill() const { return fill_; }
    void setFill(Color c) { fill_ = Paint::solid(c); }
    void setFill(float r, float g, float b, float a = 1) { fill_ = Paint::solid(Color{r, g, b, a}); }
    void setFillGradient(Color top, Color bottom) { fill_ = Paint::vertical(top, bottom); }
    void setFill(const Paint& p) { fill_ = p; }

  protected:
    Paint fill_;
};

class Shape : public Paintable {
  public:
    using Paintable::Paintable;
    const Color& strokeColor() const { return stroke_; }
    float strokeWidth() const { return strokeWidth_; }
    void setStrokeColor(Color c) { stroke_ = c; }
    void setStrokeColor(float r, float g, float b, float a = 1) { stroke_ = Color{r, g, b, a}; }
    // Stroke centred on the outline; 0 = none. Negative clamps to zero.
    void setStrokeWidth(float w) { strokeWidth_ = w < 0 ? 0 : w; }

  protected:
    Color stroke_{1, 1, 1, 1};
    float strokeWidth_ = 0;
};

class RectShape : public Shape {
  public:
    RectShape(float w, float h);
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;
};

class RoundedRect : public Shape {
  public:
    RoundedRect(float w, float h, float radius);
    float cornerRadius() const { return radius_; }
    void setCornerRadius(float r) { radius_ = r < 0 ? 0 : r; }
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;

  private:
    float radius_;
};

class Circle : public Shape {
  public:
    explicit Circle(float radius);
    float radius() const { return width() / 2; }
    void setRadius(float r) {
        setWidth(2 * r);
        setHeight(2 * r);
    }
    bool containsContentPoint(float cx, float cy) const override;
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;
};

// A segment from the object's position to (x2, y2) given in the parent's space at
// creation; drawn with the stroke colour and width (default white, 1 unit).
class Line : public Shape {
  public:
    Line(float dx, float dy);
    float dx() const { return dx_; }
    float dy() const { return dy_; }
    Rect localBounds() const override;
    bool containsContentPoint(float cx, float cy) const override;
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;

  private:
    float dx_, dy_;
};

using ShapePtr = std::shared_ptr<Shape>;

// Factories: centred on (x, y) (anchor 0.5, 0.5); inserted into `parent` when given.
std::shared_ptr<RectShape> addRect(Group* parent, float x, float y, float w, float h);
std::shared_ptr<RoundedRect> addRoundedRect(Group* parent, float x, float y, float w, float h, float radius);
std::shared_ptr<Circle> addCircle(Group* parent, float x, float y, float radius);
std::shared_ptr<Line> addLine(Group* parent, float x1, float y1, float x2, float y2);

} // namespace engine
