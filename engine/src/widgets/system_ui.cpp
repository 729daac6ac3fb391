// The native UI layer: keeps itself on top, routes text input to the focused field, opens
// addresses and leaves the app. In a window, SDL's text, composition and editing-key
// events are taken in the order SDL queued them, so an IME's commit and its composition
// never overtake each other.
#include "engine/widgets/system_ui.hpp"

#include "engine/log.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace engine {

struct SystemUi::Input {
    struct Op {
        enum Kind { text, compose, key } kind;
        std::string value;
        int cursor = -1; // compose: bytes into value
    };
    std::mutex mutex;
    std::vector<Op> ops;
    bool watching = false;

    static int watch(void* self, SDL_Event* e) {
        auto* in = static_cast<Input*>(self);
        Op op{Op::text, {}, -1};
        switch (e->type) {
        case SDL_TEXTINPUT: op = {Op::text, e->text.text, -1}; break;
        case SDL_TEXTEDITING: {
            // SDL counts the cursor in characters; the field works in bytes.
            std::string t = e->edit.text;
            int chars = std::max(0, e->edit.start);
            std::size_t i = 0;
            while (i < t.size() && chars > 0) {
                ++i;
                while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
                --chars;
            }
            op = {Op::compose, t, static_cast<int>(i)};
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e->key.keysym.sym;
            const char* name = k == SDLK_BACKSPACE                        ? "backspace"
                               : k == SDLK_DELETE                         ? "delete"
                               : k == SDLK_LEFT                           ? "left"
                               : k == SDLK_RIGHT                          ? "right"
                               : k == SDLK_HOME                           ? "home"
                               : k == SDLK_END                            ? "end"
                               : (k == SDLK_RETURN || k == SDLK_KP_ENTER) ? "enter"
                                                                          : nullptr;
            if (!name || (e->key.repeat && std::string(name) == "enter")) return 1;
            op = {Op::key, name, -1};
            break;
        }
        default: return 1;
        }
        std::lock_guard<std::mutex> lock(in->mutex);
        in->ops.push_back(std::move(op));
        return 1;
    }
};

namespace {
const char* const kEditingKeys[] = {"backspace", "delete", "left", "right", "home", "end", "enter", "return"};
bool editingKey(const std::string& n) {
    return std::any_of(std::begin(kEditingKeys), std::end(kEditingKeys), [&](const char* k) { return n == k; });
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

SystemUi::SystemUi(Engine& engine)
    : engine_(engine), input_(std::make_unique<Input>()), alive_(std::make_shared<bool>(true)) {
    layer_ = addGroup(&engine_.topLayer());
    layer_->setName("systemUi");
    indicator_ = std::make_unique<ActivityIndicator>(engine_, *layer_);
    alertLayer_ = addGroup(layer_.get());
    alerts_ = std::make_unique<Alerts>(engine_, *alertLayer_);
    engine_.addPlatformListener([this](const PlatformEvent& ev) { return onPlatformEvent(ev); }, scope_);
    engine_.addFrameHook(FramePhase::input, [this] { applyInput(); }, scope_);
    engine_.addFrameHook(FramePhase::frameListeners, [this] { keepOnTop(); }, scope_);
    if (!engine_.headless() && engine_.ok()) {
        // Desktop SDL starts with text input on; it is on only while a field has the keyboard.
        SDL_StopTextInput();
        SDL_AddEventWatch(&Input::watch, input_.get());
        input_->watching = true;
    }
}

SystemUi::~SystemUi() {
    if (input_->watching) SDL_DelEventWatch(&Input::watch, input_.get());
    if (textInputOn_) SDL_StopTextInput();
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
    bool inPlace = n >= tail && kids[n - tail] == layer_;
    for (std::size_t i = 0; inPlace && i < sheets.size(); ++i) inPlace = kids[n - sheets.size() + i] == sheets[i];
    if (inPlace) return;
    top.raise(layer_);
    for (const auto& s : sheets) top.raise(s);
}

void SystemUi::setActivityIndicator(bool on) {
    if (on) indicator_->show();
    else indicator_->hide();
    keepOnTop();
}

TextField* SystemUi::keyboardFocus() const {
    auto f = focus_.lock();
    return f && !f->detachedFromStage() ? f.get() : nullptr;
}

void SystemUi::setKeyboardFocus(const std::shared_ptr<TextField>& field) {
    auto old = focus_.lock();
    if (old == field) return;
    focus_ = field;
    if (old && !old->detachedFromStage()) old->focusChanged(false); // a removed field hears nothing more
    if (field) field->focusChanged(true);
    const bool want = static_cast<bool>(focus_.lock());
    if (input_->watching && want != textInputOn_) {
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInputOn_ = want;
    }
    updateTextInputRect();
}

bool SystemUi::onPlatformEvent(const PlatformEvent& ev) {
    TextField* f = keyboardFocus();
    if (!f) return false;
    // In a window the event watch delivers these in SDL's order; the backend's copies are ignored.
    if (ev.type == PlatformEvent::Type::textInput) {
        if (!input_->watching) f->insertText(ev.text);
        return true;
    }
    if (ev.type == PlatformEvent::Type::key && editingKey(ev.name)) {
        if (!input_->watching && ev.phase == "down") f->pressKey(ev.name);
        return true;
    }
    return false;
}

void SystemUi::applyInput() {
    std::vector<Input::Op> ops;
    {
        std::lock_guard<std::mutex> lock(input_->mutex);
        ops.swap(input_->ops);
    }
    // A field that was removed loses the keyboard without events.
    if (!keyboardFocus() && (textInputOn_ || !focus_.expired())) {
        focus_.reset();
        if (textInputOn_) SDL_StopTextInput();
        textInputOn_ = false;
    }
    for (auto& op : ops) {
        TextField* f = keyboardFocus();
        if (!f) break;
        switch (op.kind) {
        case Input::Op::text: f->insertText(op.value); break;
        case Input::Op::compose: f->setComposition(op.value, op.cursor); break;
        case Input::Op::key: f->pressKey(op.value); break;
        }
    }
    updateTextInputRect();
}

void SystemUi::updateTextInputRect() {
    TextField* f = keyboardFocus();
    if (!f || !input_->watching) return;
    SDL_Window* win = SDL_GetKeyboardFocus();
    if (!win) return;
    SDL_Renderer* r = SDL_GetRenderer(win);
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    if (!r || SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    // Content units -> output pixels (letter-boxed) -> window points.
    const float cw = engine_.viewWidth(), ch = engine_.viewHeight();
    const float scale = std::min(static_cast<float>(ow) / cw, static_cast<float>(oh) / ch);
    const float offX = (static_cast<float>(ow) - cw * scale) / 2, offY = (static_cast<float>(oh) - ch * scale) / 2;
    const float kx = static_cast<float>(ww) / static_cast<float>(ow), ky = static_cast<float>(wh) / static_cast<float>(oh);
    const Rect c = f->caretBounds();
    SDL_Rect rect{static_cast<int>((offX + c.x * scale) * kx), static_cast<int>((offY + c.y * scale) * ky),
                  std::max(1, static_cast<int>(c.w * scale * kx)), std::max(1, static_cast<int>(c.h * scale * ky))};
    SDL_SetTextInputRect(&rect);
}

bool SystemUi::openUrl(const std::string& url) {
    const std::string l = lower(url);
    const bool allowed = l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 || l.rfind("mailto:", 0) == 0;
    if (!allowed) {
        logLine("[engine] not opened (only http, https and mailto addresses are): " + url);
        return false;
    }
    urls_.push_back(url);
    if (engine_.headless()) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        logLine(std::string("[engine] the system could not open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

void SystemUi::exitApp() {
    exit_ = true;
    engine_.requestQuit();
}

nlohmann::json SystemUi::describe() const {
    nlohmann::json j;
    nlohmann::json alerts = nlohmann::json::array();
    for (const auto& a : alerts_->all()) alerts.push_back({{"title", a.title}, {"text", a.text}, {"buttons", a.buttons}});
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
