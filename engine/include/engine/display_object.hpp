// Base of every display object. The engine-core owner extends this file; the members
// below are a contract other facilities (physics, widgets, scenes) rely on.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Group;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject() = default;

    float x() const { return x_; }
    float y() const { return y_; }
    void setX(float v) { x_ = v; }
    void setY(float v) { y_ = v; }
    void setPosition(float x, float y) { x_ = x; y_ = y; }
    float rotation() const { return rotation_; } // degrees, clockwise
    void setRotation(float deg) { rotation_ = deg; }
    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    void setScale(float sx, float sy) { xScale_ = sx; yScale_ = sy; }
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    // Unique-per-screen name used by the automation mode.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Detaches from the parent; safe twice and from inside the object's own callbacks.
    void removeSelf();
    bool removed() const { return removed_; }
    Group* parent() const { return parent_; }

    // App data for listeners.
    std::any userData;

protected:
    float x_ = 0, y_ = 0, rotation_ = 0, xScale_ = 1, yScale_ = 1, alpha_ = 1;
    bool visible_ = true;
    bool removed_ = false;
    std::string name_;
    Group* parent_ = nullptr;
    friend class Group;
};

} // namespace engine
