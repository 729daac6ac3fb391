// Switches: a checkbox that turns on and off, and radio buttons, of which one per group
// (the switches sharing a parent group) is on. Custom on and off pictures, or frames of
// an image sheet, or drawn.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Switch;

enum class SwitchStyle { checkbox, radio };

struct SwitchOptions {
    std::string id;
    SwitchStyle style = SwitchStyle::checkbox;
    bool initialSwitchState = false;
    std::string onFile, offFile; // pictures for the two states
    ImageBase base = ImageBase::resource;
    SheetPtr sheet; // or frames of a sheet (numbers from 1)
    int frameOn = 0, frameOff = 0;
    float width = 36, height = 36;
    // After a press changed (or, for a radio already on, kept) the state.
    std::function<void(Switch&)> onPress;
};

class Switch : public Group {
  public:
    Switch(Engine& engine, SwitchOptions opts);

    const std::string& id() const { return opts_.id; }
    SwitchStyle style() const { return opts_.style; }
    bool isOn() const { return on_; }
    // Sets the state; a radio turned on turns the others of its group off. The press
    // listener runs only with fireEvent.
    void setState(bool on, bool fireEvent = false);

  private:
    bool onTouch(const TouchEvent& ev);
    void showState();
    void drawLooks();
    Engine& engine_;
    SwitchOptions opts_;
    DisplayPtr onLook_, offLook_;
    bool on_ = false;
    Scope scope_;
};

using SwitchPtr = std::shared_ptr<Switch>;

// Creates a switch centred on (x, y), inserted into `parent` when given (radio buttons
// must share a parent to form a group).
SwitchPtr addSwitch(Engine& engine, Group* parent, SwitchOptions opts, float x = 0, float y = 0);

} // namespace engine
