// The desktop sandboxes' drawn dialogs: a veil that takes every touch beneath, a panel
// with a title, a message and a row of buttons, on the engine's top layer above the
// system UI (see SystemSheet).
#pragma once

#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <functional>
#include <string>
#include <vector>

namespace engine::detail {

struct DialogButton {
    std::string label;             // shown text, also what `tap` finds
    std::string name;              // automation name of the button
    std::function<void()> onPress; // may destroy the dialog
};

struct DialogSpec {
    std::string name; // name of the veil; the panel and texts derive theirs from it
    std::string title;
    std::string message;
    std::vector<DialogButton> buttons;
};

class SandboxDialog {
  public:
    SandboxDialog(Engine& engine, DialogSpec spec);
    // Takes the dialog off the screen.
    ~SandboxDialog();
    SandboxDialog(const SandboxDialog&) = delete;
    SandboxDialog& operator=(const SandboxDialog&) = delete;

    void setMessage(std::string text);
    // Replaces the row of buttons.
    void setButtons(std::vector<DialogButton> buttons);
    Group& view() { return *root_; }

  private:
    void buildButtons();
    Engine& engine_;
    DialogSpec spec_;
    Scope scope_;
    GroupPtr root_;
    GroupPtr buttonRow_;
    TextPtr message_;
    float panelW_ = 0, panelH_ = 0;
};

} // namespace engine::detail
