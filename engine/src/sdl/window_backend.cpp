// The window backend: a resizable, HiDPI-aware SDL window; the mouse is the single
// touch, minimise/restore are suspend/resume, Escape is the back key.
#include "../core/internal.hpp"

#include "engine/log.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::detail {

namespace {
// Gives the engine a window, a renderer and input through SDL. If setup fails, the constructor
// logs it or falls back, and may leave window_ or renderer_ null, which later calls test for.
// pumpEvents() drains SDL's queue into handle(), which turns events into engine touches and
// platform events. Mouse positions reach content units through toContent(), and setTextInputArea()
// maps the other way; both go by way of output pixels, since window points and pixels differ on
// high-density displays.
std::string keyName(SDL_Keycode k) {
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return "back";
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return "enter";
    std::string n = SDL_GetKeyName(k);
    // repeats() compares against these lower-case names: SDL's "Left" becomes "left". The unsigned
    // char parameter keeps bytes above 127 from reaching tolower() as negative values.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return n;
}

class WindowBackend final : public Backend {
  public:
    explicit WindowBackend(const EngineConfig& cfg) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            logLine(std::string("[engine] no video: ") + SDL_GetError());
            return;
        }
        // Records that the subsystem needs quitting, even if the window below cannot be made.
        videoUp_ = true;
        // Fit the device's aspect into 85% of the display height.
        int w = cfg.screenW, h = cfg.screenH;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            // Only ever shrinks. With 1000 usable points and a device height of 2000, k is 0.425,
            // so a 1000 by 2000 screen opens at 425 by 850; a device that already fits keeps k =
            // 1.
            float k = std::min(1.0f, 0.85f * static_cast<float>(usable.h) / static_cast<float>(h));
            w = static_cast<int>(std::lround(static_cast<float>(w) * k));
            h = static_cast<int>(std::lround(static_cast<float>(h) * k));
        }
        window_ = SDL_CreateWindow(cfg.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            logLine(std::string("[engine] no window: ") + SDL_GetError());
            return;
        }
        // Desktop SDL starts with text input on; it is on only while a field has the keyboard.
        SDL_StopTextInput();
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Software drawing is the fallback when no accelerated renderer can be had. If that fails
        // too, renderer_ stays null and the window remains.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ~WindowBackend() override {
        if (textInput_) SDL_StopTextInput();
        // Torn down in reverse order of creation: the renderer belongs to the window, and both
        // need the video subsystem.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    SDL_Renderer* renderer() override { return renderer_; }
    int outputW() const override { return output().first; }
    int outputH() const override { return output().second; }

    void pumpEvents(Engine& engine) override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(engine, e);
    }
    void present() override {
        if (renderer_) SDL_RenderPresent(renderer_);
    }

    void setTextInput(bool on) override {
        // textInput_ mirrors SDL's own state, which the constructor switched off to match its
        // initial false, so repeated calls cost nothing.
        if (on == textInput_ || !window_) return;
        textInput_ = on;
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

    // Content units -> output pixels (letter-boxed) -> window points.
    void setTextInputArea(Engine& engine, const Rect& c) override {
        if (!window_) return;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        auto [ow, oh] = output();
        // Without a renderer the output size is 0 by 0, and the divisions below need it positive.
        if (ow <= 0 || oh <= 0) return;
        const Viewport v = letterbox(ow, oh, engine.viewWidth(), engine.viewHeight());
        const float kx = static_cast<float>(ww) / static_cast<float>(ow);
        const float ky = static_cast<float>(wh) / static_cast<float>(oh);
        // With a window of 400 points over 800 pixels, kx is 0.5; at scale 2 and no offset,
        // content x = 100 is pixel 200 and point 100. Width and height are kept to at least 1 so
        // that the area is never empty.
        SDL_Rect rect{static_cast<int>((v.offX + c.x * v.scale) * kx), static_cast<int>((v.offY + c.y * v.scale) * ky),
                      std::max(1, static_cast<int>(c.w * v.scale * kx)),
                      std::max(1, static_cast<int>(c.h * v.scale * ky))};
        SDL_SetTextInputRect(&rect);
    }

    bool openUrl(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        logLine(std::string("[engine] the system could not open the address: ") + SDL_GetError());
        return false;
    }

  private:
    std::pair<int, int> output() const {
        int w = 0, h = 0;
        if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h); // pixels, not window points
        return {w, h};
    }

    // Window points -> content units through the letter-boxed viewport.
    void toContent(Engine& engine, int wx, int wy, float& cx, float& cy) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        auto [ow, oh] = output();
        // For example, point 100 in a window of 400 points over 800 pixels is pixel 200; with an
        // offset of 40 and scale 2 that is content x = 80. Points over the letter-box bars fall
        // outside the content range and are passed on as they are.
        float px = static_cast<float>(wx) * static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
        float py = static_cast<float>(wy) * static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
        Viewport v = letterbox(ow, oh, engine.viewWidth(), engine.viewHeight());
        cx = (px - v.offX) / v.scale;
        cy = (py - v.offY) / v.scale;
    }

    void setSuspended(Engine& engine, bool suspend) {
        if (suspend == suspended_) return; // restore also follows un-maximising
        suspended_ = suspend;
        PlatformEvent ev;
        ev.type = suspend ? PlatformEvent::Type::suspend : PlatformEvent::Type::resume;
        engine.injectPlatformEvent(ev);
    }

    void handle(Engine& engine, const SDL_Event& e) {
        float cx = 0, cy = 0;
        switch (e.type) {
        case SDL_QUIT: {
            PlatformEvent ev;
            ev.type = PlatformEvent::Type::exit;
            // The engine's handlers are asked first; only a false answer makes the window close
            // request quit the engine.
            if (!engine.injectPlatformEvent(ev)) engine.requestQuit();
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Presses that SDL synthesises from a touch screen carry SDL_TOUCH_MOUSEID and start
            // nothing here. As mouseDown_ then stays false, the motion and release that follow are
            // dropped too.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            toContent(engine, e.button.x, e.button.y, cx, cy);
            mouseDown_ = true;
            engine.injectTouch(TouchPhase::began, cx, cy, 0);
            break;
        case SDL_MOUSEMOTION:
            // Hovering is not a touch: moves count only between began and its end.
            if (!mouseDown_) break;
            toContent(engine, e.motion.x, e.motion.y, cx, cy);
            engine.injectTouch(TouchPhase::moved, cx, cy, 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            toContent(engine, e.button.x, e.button.y, cx, cy);
            mouseDown_ = false;
            engine.injectTouch(TouchPhase::ended, cx, cy, 0);
            break;
        case SDL_APP_WILLENTERBACKGROUND: // phones
            setSuspended(engine, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND: setSuspended(engine, false); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                setSuspended(engine, e.window.event == SDL_WINDOWEVENT_MINIMIZED);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                mouseDown_ = false;
                engine.injectTouch(TouchPhase::cancelled, 0, 0, 0);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            PlatformEvent ev;
            ev.type = PlatformEvent::Type::key;
            ev.name = keyName(e.key.keysym.sym);
            ev.phase = e.type == SDL_KEYDOWN ? "down" : "up";
            // A held editing key repeats, as in any text field; other keys act once.
            if (e.key.repeat && !(e.type == SDL_KEYDOWN && repeats(ev.name))) break;
            engine.injectPlatformEvent(ev);
            break;
        }
        case SDL_TEXTINPUT: {
            PlatformEvent ev;
            ev.type = PlatformEvent::Type::textInput;
            ev.text = e.text.text;
            engine.injectPlatformEvent(ev);
            break;
        }
        case SDL_TEXTEDITING: {
            PlatformEvent ev;
            ev.type = PlatformEvent::Type::textEditing;
            ev.text = e.edit.text;
            // SDL counts the caret in characters; the fields work in bytes.
            int chars = std::max(0, e.edit.start);
            std::size_t i = 0;
            // Steps over one lead byte and its UTF-8 continuation bytes (10xxxxxx) per character.
            // In "aé", which is three bytes, caret 1 gives byte 1 and caret 2 gives byte 3. A
            // caret past the end stops at the text's size.
            while (i < ev.text.size() && chars > 0) {
                ++i;
                while (i < ev.text.size() && (static_cast<unsigned char>(ev.text[i]) & 0xC0) == 0x80)
                    ++i;
                --chars;
            }
            ev.cursor = static_cast<int>(i);
            engine.injectPlatformEvent(ev);
            break;
        }
        default: break;
        }
    }

    // Takes the names keyName() makes. Enter and back are left out, so holding them sends a single
    // down event.
    static bool repeats(const std::string& key) {
        return key == "backspace" || key == "delete" || key == "left" || key == "right" || key == "home" ||
               key == "end";
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool videoUp_ = false;
    bool textInput_ = false;
    // True from a began touch until its ended or cancelled, which keeps touch 0 to one press at a
    // time.
    bool mouseDown_ = false;
    bool suspended_ = false;
};
} // namespace

// Returns a backend even when setup failed; its renderer() is then null.
std::unique_ptr<Backend> makeWindowBackend(const EngineConfig& cfg) { return std::make_unique<WindowBackend>(cfg); }

} // namespace engine::detail
