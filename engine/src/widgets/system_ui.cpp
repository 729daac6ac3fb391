// The native UI layer: keeps itself on top, routes text input to the focused field, opens
// addresses and leaves the app. Text, composition and editing keys come as platform events
// in the order the platform raised them, so an IME's commit and its composition never
// overtake each other; turning text input on and off goes through the engine's backend.
#include "engine/widgets/system_ui.hpp"

#include "engine/http.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {

namespace {
// Holds one layer above the app's content for the activity indicator and the alerts, and decides
// which text field has the keyboard. Platform events go to the focused field, and after each
// handled one the text input area is moved to its caret. Two frame hooks repair what app code may
// have changed in between: one drops a focus whose field was removed, the other puts the layer
// back on top. focus_ is a weak reference, so it doesn't keep a field alive, and textInputOn_
// remembers what the backend was last told.
const char* const kEditingKeys[] = {"backspace", "delete", "left", "right", "home", "end", "enter", "return"};
bool editingKey(const std::string& n) {
    return std::any_of(std::begin(kEditingKeys), std::end(kEditingKeys), [&](const char* k) { return n == k; });
}

std::string lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can give for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

SystemUi::SystemUi(Engine& engine) : engine_(engine), alive_(std::make_shared<bool>(true)) {
    layer_ = addGroup(&engine_.topLayer());
    layer_->setName("systemUi");
    indicator_ = std::make_unique<ActivityIndicator>(engine_, *layer_);
    alertLayer_ = addGroup(layer_.get());
    alerts_ = std::make_unique<Alerts>(engine_, *alertLayer_);
    engine_.addPlatformListener([this](const PlatformEvent& ev) { return onPlatformEvent(ev); }, scope_);
    engine_.addFrameHook(
        FramePhase::input, [this] { dropRemovedFocus(); }, scope_);
    engine_.addFrameHook(
        FramePhase::frameListeners, [this] { keepOnTop(); }, scope_);
}

SystemUi::~SystemUi() {
    if (textInputOn_) engine_.setTextInput(false);
    // The listener and the hooks capture this, so they end before the parts they use are
    // destroyed.
    scope_.end();
    alerts_.reset();
    indicator_.reset();
    layer_->removeSelf();
}

void SystemUi::keepOnTop() {
    Group& top = engine_.topLayer();
    // Wanted: everything else, then this layer, then the system sheets in their order.
    std::vector<DisplayPtr> sheets;
    for (const auto& c : top.children()) {
        if (dynamic_cast<SystemSheet*>(c.get())) sheets.push_back(c);
    }
    const auto& kids = top.children();
    const std::size_t n = kids.size(), tail = sheets.size() + 1;
    // With children [a, layer, b, sheet], n is 4 and tail is 2, so kids[2] is b and not the layer:
    // the layer is raised, then the sheet, which gives [a, b, layer, sheet].
    bool inPlace = n >= tail && kids[n - tail] == layer_;
    for (std::size_t i = 0; inPlace && i < sheets.size(); ++i)
        inPlace = kids[n - sheets.size() + i] == sheets[i];
    if (inPlace) return;
    top.raise(layer_);
    for (const auto& s : sheets)
        top.raise(s);
}

void SystemUi::setActivityIndicator(bool on) {
    if (on)
        indicator_->show();
    else
        indicator_->hide();
    keepOnTop();
}

TextField* SystemUi::keyboardFocus() const {
    auto f = focus_.lock();
    return f && !f->detachedFromStage() ? f.get() : nullptr;
}

void SystemUi::setKeyboardFocus(const std::shared_ptr<TextField>& field) {
    auto old = focus_.lock();
    if (old == field) return;
    // Set before the callbacks, so a listener that asks for the focus sees the new field.
    focus_ = field;
    if (old && !old->detachedFromStage()) old->focusChanged(false); // a removed field hears nothing more
    if (field) field->focusChanged(true);
    // Read again from focus_, as a listener may have moved the focus meanwhile.
    const bool want = static_cast<bool>(focus_.lock());
    if (want != textInputOn_) {
        engine_.setTextInput(want);
        textInputOn_ = want;
    }
    updateTextInputRect();
}

bool SystemUi::onPlatformEvent(const PlatformEvent& ev) {
    TextField* f = keyboardFocus();
    if (!f) return false;
    switch (ev.type) {
    case PlatformEvent::Type::textInput: f->insertText(ev.text); break;
    case PlatformEvent::Type::textEditing: f->setComposition(ev.text, ev.cursor); break;
    case PlatformEvent::Type::key:
        if (!editingKey(ev.name)) return false;
        if (ev.phase == "down") f->pressKey(ev.name);
        break;
    default: return false;
    }
    updateTextInputRect();
    return true;
}

void SystemUi::dropRemovedFocus() {
    // A field that was removed loses the keyboard without events.
    if (!keyboardFocus() && (textInputOn_ || !focus_.expired())) {
        // Also forgets a field that is detached but still alive, so putting it back doesn't return
        // the keyboard.
        focus_.reset();
        if (textInputOn_) engine_.setTextInput(false);
        textInputOn_ = false;
    }
    // Runs on each input phase, so the area follows a field that moves without being edited.
    updateTextInputRect();
}

void SystemUi::updateTextInputRect() {
    if (TextField* f = keyboardFocus()) engine_.setTextInputArea(f->caretBounds());
}

bool SystemUi::openUrl(const std::string& url) {
    const std::string l = lower(url);
    const bool allowed = l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 || l.rfind("mailto:", 0) == 0;
    if (!allowed) {
        logLine("[engine] not opened (only http, https and mailto addresses are): " + addressForLog(url));
        return false;
    }
    // Recorded before the platform answers, so describe() lists attempts, not only successes.
    urls_.push_back(url);
    return engine_.openSystemUrl(url);
}

void SystemUi::exitApp() {
    exit_ = true;
    engine_.requestQuit();
}

nlohmann::json SystemUi::describe() const {
    nlohmann::json j;
    nlohmann::json alerts = nlohmann::json::array();
    for (const auto& a : alerts_->all())
        alerts.push_back({{"title", a.title}, {"text", a.text}, {"buttons", a.buttons}});
    j["alerts"] = std::move(alerts);
    j["activityIndicator"] = indicator_->shown();
    if (TextField* f = keyboardFocus()) {
        j["keyboardFocus"] = f->name();
        j["keyboard"] = f->inputType() == KeyboardType::email ? "email" : "default";
    } else {
        j["keyboardFocus"] = nullptr;
    }
    j["openedUrls"] = urls_;
    j["exitRequested"] = exit_;
    return j;
}

} // namespace engine
