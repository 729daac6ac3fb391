// The Engine: owns the clock, random generator, display tree, timers, transitions,
// touch dispatch, renderer backend (window or headless) and the 30 fps frame loop.
#pragma once

#include "engine/clock.hpp"
#include "engine/display_object.hpp"
#include "engine/frame_stats.hpp"
#include "engine/group.hpp"
#include "engine/image.hpp"
#include "engine/listener_id.hpp"
#include "engine/random.hpp"
#include "engine/shapes.hpp"
#include "engine/text.hpp"
#include "engine/timers.hpp"
#include "engine/transitions.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Scope;

struct EngineConfig {
    bool headless = true;
    int screenW = 640, screenH = 1136; // device pixels; fixes the content height
    std::filesystem::path resourceDir;
    std::filesystem::path documentsDir;
    std::uint64_t seed = 5489u;
    std::string windowTitle = "engine";
    // App font name -> font file (absolute, or relative to the resource folder). Added to
    // the built-in map and to "fonts/fontmap.json" of the resource folder, winning over both.
    std::map<std::string, std::string> fonts;
    // Headless frames run as fast as they can. With this set, a frame waits for real time
    // while a real-time wait (addRealTimeWait) holds, so app time never outruns a reply from
    // the outside world and a time-out means what it says. The automation mode sets it.
    bool paceToRealTime = false;
    // The clock's wire reading follows the system's clock (see Clock). The program sets it.
    bool wireTimeFromSystem = false;
    // Measures every frame and logs the figures every FrameStats::kWindow frames
    // (`--stats`); headless frames are then drawn too, so the figures are a real frame's.
    bool frameStats = false;
    // An automation script drives a window: its frames move app time by 1/30 s as headless
    // frames do (so a script means the same in both), and the system browser is not opened.
    bool scripted = false;
    // A change to a scene that names its pictures (SceneManager::setScenePictures) first
    // decodes them on worker threads, the screen up staying up meanwhile. Off, a change runs
    // at once, on the frame it is asked for, as the tests' engines expect. The program sets it.
    bool prepareScenes = false;
};

// Order of the work in one frame.
enum class FramePhase { network, input, timers, transitions, frameListeners, physics, render };

struct PlatformEvent {
    enum class Type { suspend, resume, openUrl, exit, key, textInput, textEditing };
    Type type = Type::key;
    std::string name;  // key name: "back" (Escape), "enter", "backspace", "tab", letters...
    std::string phase; // key phase: "down" (repeated while an editing key is held) or "up"
    std::string text;  // openUrl: the URL; textInput: the UTF-8 text typed; textEditing: the
                       // IME's composition
    int cursor = -1;   // textEditing: the caret, in bytes into `text`
};

class Engine {
  public:
    static constexpr int kFps = 30;
    static constexpr float kViewWidth = 320;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // False when the backend could not start (no window, no renderer); nothing draws then.
    bool ok() const;
    bool headless() const { return config_.headless; }
    // App time moves by 1/30 s a frame (headless, or a scripted window).
    bool virtualClock() const { return config_.headless || config_.scripted; }
    const EngineConfig& config() const { return config_; }

    Clock& clock() { return *clock_; }
    Random& random() { return random_; }
    Timers& timers() { return *timers_; }
    Transitions& transitions() { return *transitions_; }

    // ---- Content area ----
    // 320 wide; 320 x screenH / screenW tall. Content scale = screen pixel width / 320.
    float viewWidth() const { return kViewWidth; }
    float viewHeight() const;
    float contentScale() const;
    static float viewHeightFor(int screenW, int screenH);

    // ---- Display tree ----
    // The root. Scenes and overlays go here; topLayer() is kept above all of them.
    Group& stage() { return *stage_; }
    const GroupPtr& stagePtr() const { return stage_; }
    Group& topLayer() { return *top_; }
    const GroupPtr& topLayerPtr() const { return top_; }
    // Walks the tree top layer last, parents before children (depth 0 = the stage).
    void visit(const std::function<void(DisplayObject&, int depth)>& fn);

    // Texts, pictures and sprites need the engine's font and texture stores.
    TextPtr addText(Group* parent, TextOptions opts, float x = 0, float y = 0);
    // A picture shown w x h content units, or nullptr (logged once) when missing or not a
    // picture. Resource names get the content-scale variants; documents names are sniffed.
    ImagePtr addImage(Group* parent, const std::string& name, float w, float h, ImageBase base = ImageBase::resource);
    // A sheet for sprites, or nullptr when the picture is missing.
    SheetPtr loadImageSheet(const std::string& name, SheetLayout layout, ImageBase base = ImageBase::resource);
    SpritePtr addSprite(Group* parent, const SheetPtr& sheet, std::vector<SpriteSequence> sequences);
    // Composes a mask picture's luminance into the image's alpha once (white shows, black
    // hides, outside the mask hides). The mask is centred on the image, its natural size
    // times (sx, sy). False (image unchanged) when the mask is missing.
    bool setImageMask(Image& image, const std::string& maskName, float sx = 1, float sy = 1,
                      ImageBase base = ImageBase::resource);
    // True when the picture is there and decodes (it is then kept in the cache); unlike
    // addImage, a missing picture is not logged: for callers that have a fallback.
    bool hasPicture(const std::string& name, ImageBase base = ImageBase::resource);
    // The file a picture name resolves to, after the variant choice.
    std::optional<std::filesystem::path> resolvePicture(const std::string& name, ImageBase base) const;
    // Decodes pictures on worker threads ahead of the screen that will show them, so that
    // building it only hands pixels to the renderer. Those not found, already cached or
    // already on their way are skipped; true when a decode was started or is still running.
    // A prepared picture nobody takes is let go after a few seconds.
    bool preparePictures(const std::vector<PictureRef>& pictures);
    bool preparingPictures() const;
    // Frees cached pictures no object uses any more, and prepared ones nobody took; returns
    // how many went. Open fonts are
    // kept (few and small): reopening one costs the next text change far more.
    std::size_t dropUnusedTextures();
    std::size_t cachedTextureCount() const;
    std::size_t openFontCount() const;

    // ---- Per-frame work ----
    // Called once per frame after transitions; a listener added during a frame first runs
    // on the next one. Removal (also from inside) is safe; the owner's end removes it.
    ListenerId addFrameListener(std::function<void()> fn, Scope& owner);
    void removeFrameListener(ListenerId id);
    // Services plug their per-frame work into a phase (network pumps, physics step).
    ListenerId addFrameHook(FramePhase phase, std::function<void()> fn, Scope& owner);
    void removeFrameHook(ListenerId id);

    // ---- Real time (headless) ----
    // While any of these says the app waits on the outside world (a transfer or a probe in
    // flight), and the config asks for it, headless frames keep to real time. The owner's
    // end removes it.
    ListenerId addRealTimeWait(std::function<bool()> waiting, Scope& owner);
    void removeRealTimeWait(ListenerId id);

    // ---- Frame costs (config().frameStats) ----
    // Null unless the config asks for them.
    const FrameStats* frameStats() const { return stats_.get(); }
    // Names the scene each frame's costs are counted to (the scene manager sets it).
    void setFrameStatsScene(std::function<std::string()> sceneOfFrame) { sceneOfFrame_ = std::move(sceneOfFrame); }
    // Logs the costs by scene and the peak resident memory, when frame costs are measured.
    void logFrameStatsByScene() const;

    // ---- Platform events ----
    // Listeners run latest-added first until one returns true (consumed).
    // The owner's end removes it.
    ListenerId addPlatformListener(std::function<bool(const PlatformEvent&)> fn, Scope& owner);
    void removePlatformListener(ListenerId id);
    bool injectPlatformEvent(const PlatformEvent& ev);

    // ---- Text input and the system browser, through the backend ----
    // Turns the platform's text input (keyboard, IME) on while a field has the keyboard.
    void setTextInput(bool on);
    // Where the caret of the field with the keyboard is, in content units (the IME places
    // its candidates there).
    void setTextInputArea(const Rect& content);
    // Opens an address in the system's browser or mail program; false when the system could
    // not. Headless, nothing is opened and the answer is true.
    bool openSystemUrl(const std::string& url);

    // ---- Touch ----
    // Delivers a touch at content coordinates: to the focused object if the touch is
    // captured, else to the topmost listening object under the point, then its parents,
    // until one takes it. Returns true when taken. Both backends and the automation use it.
    bool injectTouch(TouchPhase phase, float x, float y, int id = 0);
    // The topmost object with a listener under a content point (touch rules applied).
    DisplayObject* hitTest(float x, float y);
    // Capture: the rest of touch `id` goes to `obj` only; nullptr releases.
    void setFocus(const std::shared_ptr<DisplayObject>& obj, int id = 0);
    DisplayObject* focus(int id = 0) const;
    // While set, only objects inside `layer` (and the top layer) receive touches; every
    // other touch is taken by the blocker. Used by modal overlays.
    void setModalBlocker(const std::shared_ptr<DisplayObject>& layer);
    void clearModalBlocker() { modal_.reset(); }

    // ---- Frame loop ----
    // Runs one frame: network, input, timers, transitions (and sprites), frame listeners,
    // physics, render. Headless: frame k happens at round(k * 1000 / 30) ms, and pixels
    // are drawn only on request (render(), saveScreenshot()); render hooks still run.
    void frame();
    void runFrames(int n);
    // Headless: runs whole frames until at least `ms` more have passed.
    void advance(std::int64_t ms);
    std::int64_t frameCount() const { return frames_; }
    // Window: runs until an exit event is not consumed or requestQuit() is called.
    void run();
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // ---- Rendering ----
    // Draws the tree into the backend (headless: the off-screen surface, complete on return).
    void render();
    // Renders the current tree and writes it as PNG; false on failure.
    bool saveScreenshot(const std::filesystem::path& path);

    struct Impl;

  private:
    struct Prepared;
    std::shared_ptr<Prepared> takePrepared(const std::string& path);
    std::shared_ptr<detail::Texture> pictureTexture(const std::string& name, ImageBase base, bool logMissing,
                                                    std::filesystem::path* source);
    void dispatchFocus(TouchEvent ev);
    DisplayObject* hitIn(DisplayObject* root, float x, float y, bool& covered);
    void runPhase(FramePhase p);
    void ensureTopLayer();
    void keepToRealTime(std::int64_t frameAt);
    bool waitingOnOutside();

    EngineConfig config_;
    std::shared_ptr<Clock> clock_;
    Random random_;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<Transitions> transitions_;
    GroupPtr stage_;
    GroupPtr top_;
    std::unique_ptr<Impl> impl_;

    struct Hook {
        FramePhase phase;
        std::function<void()> fn;
        bool live = true;
    };
    std::map<std::uint64_t, Hook> hooks_; // id order = registration order
    std::map<std::uint64_t, std::function<void()>> frameListeners_;
    std::map<std::uint64_t, std::function<bool(const PlatformEvent&)>> platform_;
    std::map<std::uint64_t, std::function<bool()>> realTimeWaits_;
    struct PaceAnchor {
        std::int64_t steadyNs = 0; // real time (steady clock) ...
        std::int64_t appMs = 0;    // ... when app time was this
    };
    std::optional<PaceAnchor> pace_;
    std::unique_ptr<FrameStats> stats_;
    std::function<std::string()> sceneOfFrame_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<bool> alive_;

    struct TouchState {
        std::weak_ptr<DisplayObject> focus;
        float xStart = 0, yStart = 0;
        bool down = false;
    };
    std::map<int, TouchState> touches_;
    std::weak_ptr<DisplayObject> modal_;
    std::vector<std::weak_ptr<Sprite>> sprites_;
    std::int64_t frames_ = 0;
    bool quit_ = false;
};

} // namespace engine
