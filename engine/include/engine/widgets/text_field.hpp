// Single-line text fields drawn by the engine: placeholder, masking, caret, selection by
// drag, and IME composition shown in place until the IME commits it. Input reaches the
// field that has the keyboard focus (see SystemUi); lengths are bytes of UTF-8.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class SystemUi;
class TextField;

// A hint for the on-screen keyboard.
enum class KeyboardType { normal, email };

struct TextFieldEvent {
    std::string phase;         // "began", "editing", "submitted", "ended"
    std::string text;          // the field's text (its new text for "editing")
    std::string oldText;       // "editing": the text before
    std::string newCharacters; // "editing": what was typed (empty for a deletion)
    TextField* target = nullptr;
};

struct TextFieldOptions {
    std::string id;
    float width = 200, height = 30;
    std::string placeholder;
    std::string font;
    float fontSize = 14;
    Color textColor{0, 0, 0, 1};
    Color placeholderColor{0.6f, 0.6f, 0.62f, 1};
    bool isSecure = false; // drawn as bullets
    KeyboardType inputType = KeyboardType::normal;
    bool hasBackground = true;
    std::string text;
    std::function<void(const TextFieldEvent&)> listener;
};

class TextField : public Group {
  public:
    TextField(SystemUi& ui, TextFieldOptions opts);
    ~TextField() override;

    const std::string& getText() const { return text_; }
    // Replaces the text (no event); the caret goes to its end.
    void setText(std::string text);
    const std::string& placeholder() const { return opts_.placeholder; }
    bool isSecure() const { return opts_.isSecure; }
    void setSecure(bool on);
    KeyboardType inputType() const { return opts_.inputType; }
    void setListener(std::function<void(const TextFieldEvent&)> fn) { opts_.listener = std::move(fn); }
    bool hasFocus() const { return focused_; }

    // Caret and selection as byte offsets into the text.
    std::size_t caret() const { return caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    // The IME's text not yet committed, shown at the caret but not part of the text.
    const std::string& composition() const { return composition_; }
    // What is drawn: bullets when masked, the composition in place.
    const std::string& shownText() const;
    // Where the caret is drawn, in content coordinates (for the IME's window).
    Rect caretBounds() const;

    // Input, as the focused field receives it (tests may call these directly).
    // Committed text: replaces the selection, ends any composition, fires "editing".
    void insertText(const std::string& committed);
    // The IME's composition and its cursor (bytes into `text`; -1 = its end); no event.
    void setComposition(std::string text, int cursorBytes = -1);
    // "backspace", "delete", "left", "right", "home", "end", "enter" (submits).
    void pressKey(const std::string& name);
    // Selects the whole text (the caret at its end), as a player's select-all; no event.
    void selectAll();
    // Fires "submitted".
    void submit();

  private:
    friend class SystemUi;
    void focusChanged(bool on); // "began" / "ended"
    bool onTouch(const TouchEvent& ev);
    void fire(const char* phase, std::string oldText = {}, std::string newChars = {});
    void replaceSelection(const std::string& with);
    void refresh();
    std::string display(const std::string& s) const;
    float measure(const std::string& s) const;
    std::size_t offsetAt(float contentX, float contentY) const;
    void tick();

    SystemUi* ui_;
    std::weak_ptr<const bool> uiAlive_;
    Engine& engine_;
    TextFieldOptions opts_;
    std::string text_, composition_;
    int compCursor_ = 0;
    std::size_t caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    bool selecting_ = false;
    float scroll_ = 0;
    std::int64_t lastChange_ = 0;
    GroupPtr clip_;
    TextPtr shown_, placeholder_, measure_;
    std::shared_ptr<RectShape> caretMark_, underline_, selection_;
    std::string shownCache_;
    Scope scope_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

// Creates a field centred on (x, y), inserted into `parent` when given. Named by its id,
// else "textField"; `tap` also finds it by its placeholder.
TextFieldPtr addTextField(SystemUi& ui, Group* parent, TextFieldOptions opts, float x = 0, float y = 0);

} // namespace engine
