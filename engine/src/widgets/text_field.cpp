// Text fields: editing at the caret, masking, the composition and the caret's look.
#include "engine/widgets/text_field.hpp"

#include "engine/log.hpp"
#include "engine/widgets/system_ui.hpp"
#include "engine/widgets/widget_names.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {

namespace {
// Edits a UTF-8 string at a caret and draws it, with a selection, a placeholder and an underlined
// composition, inside a clipped box. caret_ and anchor_ are byte offsets into text_ that must sit
// on character boundaries; the selection is the stretch between them. Typed input changes this
// state, notes the time in lastChange_, has refresh() lay everything out again and, if the text
// changed, only then calls fire(), so the listener sees a finished state. The composition stays
// apart from text_ until insertText() commits.
constexpr float kPad = 6;
const std::string kBullet = "\xE2\x80\xA2"; // U+2022

// In UTF-8 the bytes after a character's first have the form 10xxxxxx. In "né" (3 bytes) the
// boundaries are 0, 1 and 3.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
std::size_t nextBoundary(const std::string& s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && continuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}
std::size_t prevBoundary(const std::string& s, std::size_t i) {
    if (i == 0) return 0;
    i = std::min(i, s.size()) - 1;
    while (i > 0 && continuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}
// Clamps a byte offset onto a character boundary.
std::size_t boundaryAt(const std::string& s, std::size_t i) {
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && continuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}
} // namespace

TextField::TextField(SystemUi& ui, TextFieldOptions opts)
    : ui_(&ui), uiAlive_(ui.alive_), engine_(ui.engine()), opts_(std::move(opts)) {
    const float w = std::max(0.0f, opts_.width), h = std::max(0.0f, opts_.height);
    auto bg = addRoundedRect(this, 0, 0, w, h, 4);
    if (opts_.hasBackground) {
        bg->setFill(1, 1, 1);
        bg->setStrokeColor(0.7f, 0.7f, 0.74f);
        bg->setStrokeWidth(1);
    } else {
        bg->setFill(0, 0, 0, 0);
        bg->setHitTestable(true);
    }
    clip_ = addGroup(this);
    // For a width of 200 the clip runs from -97 to 97 while the text starts at -94, so a caret at
    // either end isn't cut off.
    clip_->setClip(Rect{-w / 2 + kPad / 2, -h / 2, std::max(0.0f, w - kPad), h});
    selection_ = addRect(clip_.get(), 0, 0, 0, opts_.fontSize * 1.2f);
    selection_->setAnchor(0, 0.5f);
    selection_->setFill(0.45f, 0.65f, 1.0f, 0.45f);
    TextOptions t;
    t.font = opts_.font;
    t.size = opts_.fontSize;
    shown_ = engine_.addText(clip_.get(), t);
    shown_->setAnchor(0, 0.5f);
    shown_->setFill(opts_.textColor);
    TextOptions p = t;
    p.text = opts_.placeholder;
    placeholder_ = engine_.addText(clip_.get(), p, -w / 2 + kPad, 0);
    placeholder_->setAnchor(0, 0.5f);
    placeholder_->setFill(opts_.placeholderColor);
    placeholder_->setHitTestable(true); // `tap PLACEHOLDER` finds the field while it holds text
    underline_ = addRect(clip_.get(), 0, opts_.fontSize * 0.62f, 0, 1.5f);
    underline_->setAnchor(0, 0.5f);
    underline_->setFill(opts_.textColor);
    caretMark_ = addRect(clip_.get(), 0, 0, 1.5f, opts_.fontSize * 1.15f);
    caretMark_->setFill(0.1f, 0.35f, 0.95f);
    measure_ = engine_.addText(nullptr, t);
    text_ = opts_.text;
    caret_ = anchor_ = text_.size();
    addTouchListener([this](const TouchEvent& ev) { return onTouch(ev); }, scope_);
    engine_.addFrameListener([this] { tick(); }, scope_);
    refresh();
}

TextField::~TextField() { scope_.end(); }

// Replaces everything without telling the listener; the caret goes to the end.
void TextField::setText(std::string text) {
    text_ = std::move(text);
    composition_.clear();
    caret_ = anchor_ = text_.size();
    refresh();
}

void TextField::setSecure(bool on) {
    opts_.isSecure = on;
    refresh();
}

const std::string& TextField::shownText() const { return shownCache_; }

std::string TextField::display(const std::string& s) const {
    if (!opts_.isSecure) return s;
    std::string out;
    // One bullet per character, not per byte. Only the display is masked, so widths must be
    // measured on display() of a prefix of text_, not on the prefix itself.
    for (std::size_t i = 0; i < s.size(); i = nextBoundary(s, i))
        out += kBullet;
    return out;
}

float TextField::measure(const std::string& s) const {
    if (s.empty()) return 0;
    measure_->setText(s);
    return measure_->width();
}

Rect TextField::caretBounds() const { return caretMark_->contentBounds(); }

void TextField::fire(const char* phase, std::string oldText, std::string newChars) {
    if (!opts_.listener) return;
    TextFieldEvent ev;
    ev.phase = phase;
    ev.text = text_;
    ev.oldText = std::move(oldText);
    ev.newCharacters = std::move(newChars);
    ev.target = this;
    auto self = shared_from_this(); // the listener may remove the field
    auto fn = opts_.listener;
    // A throwing listener is logged and goes no further, so the event handling around it still
    // finishes.
    try {
        fn(ev);
    } catch (const std::exception& e) {
        logLine(std::string("[engine] text field listener failed: ") + e.what());
    } catch (...) {
        logLine("[engine] text field listener failed");
    }
}

void TextField::replaceSelection(const std::string& with) {
    const std::size_t a = selectionStart(), b = selectionEnd();
    // With bytes 1 to 3 of "abcd" selected, "X" gives "aXd" and a caret at 2. An empty selection
    // makes this a plain insertion.
    text_.replace(a, b - a, with);
    caret_ = anchor_ = a + with.size();
}

void TextField::insertText(const std::string& committed) {
    if (committed.empty()) return;
    // The IME's commit replaces what it was composing.
    composition_.clear();
    const std::string old = text_;
    replaceSelection(committed);
    lastChange_ = engine_.clock().now();
    refresh();
    fire("editing", old, committed);
}

// Stores the IME's unfinished text without touching text_ or firing an event. A negative cursor
// means the end; others are moved back to a character boundary, so 1 inside a three-byte character
// becomes 0.
void TextField::setComposition(std::string text, int cursorBytes) {
    composition_ = std::move(text);
    const std::size_t c = cursorBytes < 0 ? composition_.size() : static_cast<std::size_t>(cursorBytes);
    compCursor_ = static_cast<int>(boundaryAt(composition_, c));
    lastChange_ = engine_.clock().now();
    refresh();
}

void TextField::pressKey(const std::string& name) {
    if (name == "enter" || name == "return") {
        submit();
        return;
    }
    if (!composition_.empty()) return; // the IME edits its own text
    const std::string old = text_;
    const bool hasSelection = selectionStart() != selectionEnd();
    if (name == "backspace" || name == "delete") {
        // Without a selection, one character is selected first and then removed. In "né" with the
        // caret at 3, backspace sets the anchor to 1 and two bytes go. At the start of the text
        // the two stay equal and nothing is removed.
        if (!hasSelection) {
            if (name == "backspace")
                anchor_ = prevBoundary(text_, caret_);
            else
                anchor_ = nextBoundary(text_, caret_);
        }
        replaceSelection("");
    } else if (name == "left") {
        caret_ = anchor_ = hasSelection ? selectionStart() : prevBoundary(text_, caret_);
    } else if (name == "right") {
        caret_ = anchor_ = hasSelection ? selectionEnd() : nextBoundary(text_, caret_);
    } else if (name == "home") {
        caret_ = anchor_ = 0;
    } else if (name == "end") {
        caret_ = anchor_ = text_.size();
    } else {
        return;
    }
    lastChange_ = engine_.clock().now();
    refresh();
    // Caret moves, and deletions that found nothing to remove, fire no event.
    if (text_ != old) fire("editing", old);
}

void TextField::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    lastChange_ = engine_.clock().now();
    refresh();
}

void TextField::submit() { fire("submitted"); }

void TextField::focusChanged(bool on) {
    if (on == focused_) return;
    focused_ = on;
    if (!on) {
        composition_.clear();
        anchor_ = caret_;
    }
    lastChange_ = engine_.clock().now();
    refresh();
    fire(on ? "began" : "ended");
}

std::size_t TextField::offsetAt(float cx, float cy) const {
    float lx = 0, ly = 0;
    clip_->contentToLocal(cx, cy, lx, ly);
    // Measured from the left edge of the drawn text, so scrolling is already included.
    const float x = lx - shown_->x();
    std::size_t best = 0;
    float bestD = std::fabs(x);
    for (std::size_t i = nextBoundary(text_, 0); i <= text_.size(); i = nextBoundary(text_, i)) {
        // Tries each character boundary and keeps the nearest. With edges at 0, 10 and 20, x = 14
        // gives the one at 10; a tie keeps the earlier.
        const float d = std::fabs(measure(display(text_.substr(0, i))) - x);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
        // nextBoundary() stays at the size, so without this break the loop would never end.
        if (i == text_.size()) break;
    }
    return best;
}

bool TextField::onTouch(const TouchEvent& ev) {
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    switch (ev.phase) {
    case TouchPhase::began:
        engine_.setFocus(self, ev.id);
        // ui_ is a raw pointer, so uiAlive_ must first confirm that the SystemUi still exists. The
        // focus comes before the caret, because a listener told of "began" may change the text
        // that offsetAt() measures.
        if (!uiAlive_.expired() && ui_->keyboardFocus() != this) ui_->setKeyboardFocus(self);
        if (!composition_.empty()) break; // the IME holds the caret while it composes
        caret_ = anchor_ = offsetAt(ev.x, ev.y);
        selecting_ = true;
        lastChange_ = engine_.clock().now();
        refresh();
        break;
    case TouchPhase::moved:
        if (!selecting_) break;
        caret_ = offsetAt(ev.x, ev.y); // a drag selects from where it began
        refresh();
        break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
        engine_.setFocus(nullptr, ev.id);
        selecting_ = false;
        break;
    }
    return true;
}

void TextField::refresh() {
    const float w = std::max(0.0f, opts_.width);
    const float inner = std::max(0.0f, w - 2 * kPad);
    const std::string before = display(text_.substr(0, caret_));
    const std::string after = display(text_.substr(caret_));
    const std::string composing = display(composition_);
    shownCache_ = before + composing + after;
    shown_->setText(shownCache_);
    const float compStart = measure(before);
    // compCursor_ may be left over from a cleared composition; substr() cuts the count to the
    // string's length, so the width is then 0.
    const float caretX = compStart + measure(display(composition_.substr(0, static_cast<std::size_t>(compCursor_))));
    const float caretAt = composition_.empty() ? compStart : caretX;
    // Keep the caret in view when the text is longer than the field.
    if (caretAt - scroll_ > inner) scroll_ = caretAt - inner;
    // With a width of 200, inner is 188: a caret at 250 gives a scroll of 62, which draws it at
    // 94, the right padding edge. If it then moves to 40, the scroll becomes 40. scroll_ persists
    // between calls, so the text shifts only when the caret would leave the view.
    if (caretAt - scroll_ < 0) scroll_ = caretAt;
    if (measure(shownCache_) <= inner) scroll_ = 0;
    const float x0 = -w / 2 + kPad - scroll_;
    shown_->setPosition(x0, 0);
    caretMark_->setPosition(x0 + caretAt, 0);
    underline_->setVisible(!composition_.empty());
    underline_->setPosition(x0 + compStart, opts_.fontSize * 0.62f);
    underline_->setSize(measure(composing), 1.5f);
    // Hidden while composing, since the composition pushes the text after the caret along and
    // widths taken from text_ alone no longer match it.
    const bool sel = selectionStart() != selectionEnd() && composition_.empty();
    selection_->setVisible(sel);
    if (sel) {
        const float a = measure(display(text_.substr(0, selectionStart())));
        const float b = measure(display(text_.substr(0, selectionEnd())));
        selection_->setPosition(x0 + a, 0);
        selection_->setSize(b - a, opts_.fontSize * 1.2f);
    }
    placeholder_->setVisible(text_.empty() && composition_.empty());
    tick();
}

void TextField::tick() {
    // The caret blinks while the field has the keyboard, and shows steadily after an edit.
    const std::int64_t since = engine_.clock().now() - lastChange_;
    // At 300 since the last change the division gives 0 and the caret shows, at 700 it gives 1 and
    // hides, at 1200 it shows again. Setting lastChange_ therefore restarts the blink in its
    // visible half.
    caretMark_->setVisible(focused_ && selectionStart() == selectionEnd() && (since / 500) % 2 == 0);
}

TextFieldPtr addTextField(SystemUi& ui, Group* parent, TextFieldOptions opts, float x, float y) {
    const std::string name = widgetName(parent, opts.id, "", "textField");
    auto f = std::make_shared<TextField>(ui, std::move(opts));
    f->setName(name);
    f->setPosition(x, y);
    if (parent) parent->insert(f);
    return f;
}

} // namespace engine
