// Scenes and overlays by id: a registry of factories, the create/show/hide/destroy
// lifecycle, drawn change effects and the one overlay over the current scene.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneManager;
class Scene;

// Parameters handed to a scene or overlay when it is entered (a JSON object or null).
using SceneParams = nlohmann::json;

enum class ScenePhase { will, did };
enum class SceneHandler { create, show, hide, destroy };
const char* scenePhaseName(ScenePhase p); // "will", "did"

struct SceneEvent {
    ScenePhase phase = ScenePhase::will;
    SceneParams params;      // those given to the change that raised the event
    Scene* parent = nullptr; // overlays: the scene beneath (the host); scenes: null
};

// One screen. Handlers run on the frame thread; a scene change, overlay or unload asked
// for inside any of them is queued and runs once the handler has returned.
class Scene {
  public:
    Scene() = default;
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& id() const { return id_; }
    // The scene's view: everything drawn for it goes here, so that it goes with the scene.
    Group& view() { return *view_; }
    const GroupPtr& viewPtr() const { return view_; }
    // Ends when the scene is destroyed: register listeners, timers, transitions and
    // completions through it so that none of them reaches a scene that is gone.
    Scope& scope() { return scope_; }
    SceneManager& manager() const { return *manager_; }
    Engine& engine() const;
    // Parameters of the latest change that entered this scene.
    const SceneParams& params() const { return params_; }

    bool isOverlay() const { return overlay_; }
    // For an overlay, the scene beneath it; null for a scene (or an overlay with none).
    Scene* host() const;
    // The host as the app's hook interface (codeGame, update, ...), or null.
    template <class T> T* hostAs() const { return dynamic_cast<T*>(host()); }

  protected:
    virtual void create(const SceneEvent&) {}
    virtual void show(const SceneEvent&) {}
    virtual void hide(const SceneEvent&) {}
    virtual void destroy(const SceneEvent&) {}
    // Runs just before each of the four handlers, inside the same guard: a base class of
    // the app's scenes does here what every scene of it does at that moment.
    virtual void beforeHandler(SceneHandler, const SceneEvent&) {}

  private:
    friend class SceneManager;
    std::string id_;
    SceneManager* manager_ = nullptr;
    GroupPtr view_ = addGroup();
    Scope scope_;
    SceneParams params_;
    bool overlay_ = false;
    std::string hostId_;
};

// How a change is drawn and what it hands over.
struct SceneOptions {
    std::string effect;    // "fade" (out, then in), "crossFade", "fromRight", or "" for none
    std::int64_t time = 0; // ms; 0 = at once
    SceneParams params;    // handed to the handlers
    bool isModal = false;  // overlays: take every touch beneath
};

// One per engine, and destroyed before it. Handler calls that throw are logged with the
// scene's id ("[scenes] ID PHASE failed: ...") and the change goes on. The manager owns the
// engine's modal blocker: other modal layers belong in the stage layer, which keeps touches.
class SceneManager {
  public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    explicit SceneManager(Engine& engine);
    // Destroys every loaded scene (the overlay first).
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    Engine& engine() const { return engine_; }

    // Registers (or replaces) the factory of a scene id.
    void registerScene(std::string id, Factory factory);
    // The pictures a scene will show when it is built now. With the engine's prepareScenes
    // set, a change to it first decodes them on worker threads while the screen up stays
    // up, its touches held, so that the frame building it does not decode; it goes on once
    // they are decoded, or after kPrepareLimitMs should that take longer. With no screen
    // up, the change goes on at once and the build takes each decode as it ends.
    using PictureList = std::function<std::vector<PictureRef>()>;
    void setScenePictures(std::string id, PictureList pictures);
    static constexpr std::int64_t kPrepareLimitMs = 1000;
    // Decodes `id`'s pictures before whatever is asked for after this runs: a screen that
    // unloads itself before changing asks for this first, so it stays up meanwhile.
    void prepareScene(const std::string& id);
    bool hasScene(std::string_view id) const;
    std::vector<std::string> sceneIds() const;

    // Hides the current scene (closing its overlay first) and shows `id`, creating it when
    // it is not loaded: old hide will, [create], new show will, effect, old hide did, new
    // show did. Going to the current scene does nothing; an unknown id is logged and ignored.
    void changeScene(const std::string& id, SceneOptions options = {});
    // Opens an overlay over the current scene; an overlay already up is closed first (its
    // hide runs, without an effect). A modal overlay takes every touch beneath it at once.
    void openOverlay(const std::string& id, SceneOptions options = {});
    // Closes the overlay: hide will, effect, hide did, destroy. Nothing when none is up.
    void closeOverlay(std::string effect = {}, std::int64_t time = 0);
    // Destroys a loaded scene; an overlay over it goes first, and the current scene is hidden
    // before it is destroyed. Entering the id again builds a fresh instance. Idempotent.
    void unloadScene(const std::string& id);

    // The current scene's id ("" when none). It changes when the new scene's show begins.
    const std::string& currentSceneId() const;
    Scene* currentScene() const { return current_; }
    // The overlay up (also while it closes), or null / "".
    Scene* overlay() const { return overlay_; }
    const std::string& overlayId() const;
    bool overlayIsModal() const { return overlay_ && overlayModal_; }
    Scene* loadedScene(std::string_view id) const;
    bool isLoaded(std::string_view id) const { return loadedScene(id) != nullptr; }

    // True while an effect is drawn or a scene's pictures are decoded (input is blocked
    // then), or changes wait to run.
    bool busy() const { return effect_.has_value() || !queue_.empty(); }
    bool effectRunning() const { return effect_.has_value(); }

    // The layer holding scene views (bottom) and the overlay (above); below the stage layer.
    Group& layer() { return *root_; }

  private:
    enum class OpKind { prepare, goTo, overlay, close, remove };
    struct Op {
        OpKind kind;
        std::string id;
        SceneOptions options;
    };
    enum class EffectKind { none, fade, crossFade, fromRight };
    struct Effect {
        EffectKind kind = EffectKind::none;
        std::int64_t start = 0, time = 0;
        GroupPtr out, in; // views leaving and arriving (either may be null)
        bool overlayIn = false;
        std::function<void()> done;
    };

    void request(Op op);
    void pump();
    void run(Op& op);
    void runPrepare(Op& op);
    void stepPrepare();
    void runGoto(Op& op);
    void runOverlay(Op& op);
    void runClose(Op& op);
    void runRemove(Op& op);
    void closeOverlayNow();
    void destroyScene(Scene* s);
    Scene* instantiate(const std::string& id, const SceneParams& params, bool asOverlay);
    void call(Scene* s, void (Scene::*handler)(const SceneEvent&), const char* what, SceneEvent ev);
    EffectKind effectKind(const std::string& name, std::int64_t time) const;
    void startEffect(Effect e);
    void applyEffect(double progress);
    void stepEffect();
    void updateInputBlock();

    Engine& engine_;
    GroupPtr root_, scenesLayer_, overlayLayer_, inputBlock_;
    std::map<std::string, Factory, std::less<>> factories_;
    std::map<std::string, PictureList, std::less<>> pictures_;
    std::optional<std::chrono::steady_clock::time_point> preparing_; // since when
    std::map<std::string, std::unique_ptr<Scene>, std::less<>> loaded_;
    std::vector<std::unique_ptr<Scene>> graveyard_; // destroyed, freed at the next frame
    Scene* current_ = nullptr;
    Scene* overlay_ = nullptr;
    bool overlayModal_ = false;
    std::deque<Op> queue_;
    std::optional<Effect> effect_;
    int handlerDepth_ = 0;
    bool pumping_ = false;
    Scope hooks_; // the manager's own frame hooks
};

} // namespace engine
