// Buttons: a normal and a pressed look (pictures from either folder, or a drawn shape),
// an optional label, press and release listeners and a listener of every touch phase.
// Inside a scrolling area, a move past the hand-off distance gives the touch to it.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Button;

enum class ButtonShape { rect, roundedRect, circle };

struct ButtonOptions {
    std::string id;                    // automation name (else the normal picture's base name)
    std::string defaultFile, overFile; // normal and pressed pictures; empty = a shape
    ImageBase base = ImageBase::resource;
    float width = 0, height = 0; // pictures are drawn at this size; shapes take it too
    ButtonShape shape = ButtonShape::roundedRect;
    float cornerRadius = 8;
    Color fillDefault{0.93f, 0.93f, 0.95f, 1}, fillOver{0.72f, 0.74f, 0.8f, 1};
    Color strokeDefault{0.6f, 0.6f, 0.65f, 1}, strokeOver{0.45f, 0.45f, 0.5f, 1};
    float strokeWidth = 0;
    std::string label;
    std::string font;
    float fontSize = 14;
    Color labelColorDefault{0, 0, 0, 1}, labelColorOver{0, 0, 0, 1};
    float labelXOffset = 0, labelYOffset = 0;
    bool enabled = true;
    // At touch down, and at release over the button.
    std::function<void(Button&, const TouchEvent&)> onPress, onRelease;
    // Every phase: began, moved, ended (released over the button) and cancelled (released
    // elsewhere, handed to a scrolling area, or the touch was cancelled).
    std::function<void(Button&, const TouchEvent&)> onEvent;
};

class Button : public Group {
  public:
    Button(Engine& engine, ButtonOptions opts);

    const std::string& id() const { return opts_.id; }
    bool isEnabled() const { return enabled_; }
    // A disabled button takes touches but does nothing with them.
    void setEnabled(bool on);
    bool isPressed() const { return pressed_; }
    // Multiplies the look's colours (white = unchanged).
    void setFillTint(Color tint);
    const Color& fillTint() const { return tint_; }
    const std::string& label() const;
    void setLabel(std::string text);
    // The label's text object (null without a label).
    Text* labelText() const { return label_.get(); }
    // True when the look comes from pictures (both found).
    bool usesPictures() const { return pictures_; }

    bool containsContentPoint(float cx, float cy) const override;

  private:
    bool onTouch(const TouchEvent& ev);
    void showPressed(bool on);
    void cancelPress(const TouchEvent& ev);
    DisplayPtr makeLook(bool over);
    Engine& engine_;
    ButtonOptions opts_;
    DisplayPtr normal_, over_;
    TextPtr label_;
    Color tint_{1, 1, 1, 1};
    bool enabled_ = true;
    bool pressed_ = false;
    bool pictures_ = false;
    Scope scope_;
};

using ButtonPtr = std::shared_ptr<Button>;

// Creates a button centred on (x, y), inserted into `parent` when given.
ButtonPtr addButton(Engine& engine, Group* parent, ButtonOptions opts, float x = 0, float y = 0);

} // namespace engine
