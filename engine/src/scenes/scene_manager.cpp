// The scene manager: one operation at a time (change, overlay, close, unload), each run
// to its end, effects drawn over frames; what handlers ask for waits in a queue.
#include "engine/scenes.hpp"

#include "engine/log.hpp"

#include <algorithm>
#include <exception>

namespace engine {

// Runs scene operations one at a time. Public calls such as changeScene() append an Op to queue_,
// and pump() runs ops until a drawn effect or a picture preparation holds the queue. An operation
// finds or builds its scene, runs handlers through call(), and gives startEffect() an Effect whose
// done callback holds the closing steps. stepEffect(), hooked into the frame, advances that
// effect, runs done at its end and pumps again. A destroyed scene leaves loaded_ at once but is
// freed later, from graveyard_.
const char* scenePhaseName(ScenePhase p) { return p == ScenePhase::will ? "will" : "did"; }

Engine& Scene::engine() const { return manager_->engine(); }

// The host is looked up by id on each call, so once it has been unloaded this gives null rather
// than a stale pointer. It is also null when the overlay was opened with no scene up, as hostId_
// is then empty.
Scene* Scene::host() const {
    if (!overlay_ || !manager_ || hostId_.empty()) return nullptr;
    return manager_->loadedScene(hostId_);
}

namespace {
// currentSceneId() and overlayId() return references, so the empty answer has to outlive the call.
const std::string kNone;

void logPhase(const Scene& s, const std::string& what) { logLine(s.id() + "----->" + what); }
} // namespace

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), root_(addGroup()), scenesLayer_(addGroup()), overlayLayer_(addGroup()), inputBlock_(addGroup()) {
    root_->setName("scenes");
    scenesLayer_->setName("sceneViews");
    overlayLayer_->setName("overlayViews");
    inputBlock_->setName("effectInputBlock");
    // Insertion order is stacking order: scenes lowest, overlays above them, the input block on
    // top.
    root_->insert(scenesLayer_);
    root_->insert(overlayLayer_);
    // Empty and on the stage, so that as the modal blocker it takes every touch.
    root_->insert(inputBlock_);
    engine_.stage().insert(root_);
    engine_.addFrameHook(
        FramePhase::transitions, [this] { stepEffect(); }, hooks_);
    engine_.addFrameHook(
        FramePhase::network, [this] { graveyard_.clear(); }, hooks_);
    // Decoding ahead is real work: app time does not run on meanwhile.
    engine_.addRealTimeWait([this] { return preparing_.has_value() && engine_.preparingPictures(); }, hooks_);
    // Frame costs (`--stats`) are counted to the scene up, with its overlay when one is.
    engine_.setFrameStatsScene([this] {
        const std::string scene = currentSceneId(), over = overlayId();
        return over.empty() ? scene : scene + " + " + over;
    });
}

SceneManager::~SceneManager() {
    // This callback captures the manager, so it goes before anything it reads is torn down.
    engine_.setFrameStatsScene(nullptr);
    hooks_.end();
    queue_.clear();
    effect_.reset();
    preparing_.reset();
    // pump() returns at once while the depth is above zero, and this extra step is never undone. A
    // destroy handler that calls changeScene() only adds to a queue nobody runs.
    ++handlerDepth_; // nothing asked for from here on runs
    // The overlay goes before its host, so that host() still finds the parent for its destroy
    // event.
    if (overlay_) destroyScene(overlay_);
    // destroyScene() erases the entry it is given, so the loop takes begin() afresh each time
    // instead of keeping an iterator.
    while (!loaded_.empty())
        destroyScene(loaded_.begin()->second.get());
    engine_.clearModalBlocker();
    root_->removeSelf();
    // The frame hook that empties the graveyard has ended by now, so it is emptied by hand.
    graveyard_.clear();
}

void SceneManager::registerScene(std::string id, Factory factory) { factories_[std::move(id)] = std::move(factory); }

void SceneManager::setScenePictures(std::string id, PictureList pictures) {
    pictures_[std::move(id)] = std::move(pictures);
}

void SceneManager::prepareScene(const std::string& id) { request(Op{OpKind::prepare, id, {}}); }

bool SceneManager::hasScene(std::string_view id) const { return factories_.find(id) != factories_.end(); }

std::vector<std::string> SceneManager::sceneIds() const {
    std::vector<std::string> ids;
    for (const auto& kv : factories_)
        ids.push_back(kv.first);
    return ids;
}

const std::string& SceneManager::currentSceneId() const { return current_ ? current_->id() : kNone; }

const std::string& SceneManager::overlayId() const { return overlay_ ? overlay_->id() : kNone; }

Scene* SceneManager::loadedScene(std::string_view id) const {
    auto it = loaded_.find(id);
    return it == loaded_.end() ? nullptr : it->second.get();
}

void SceneManager::changeScene(const std::string& id, SceneOptions options) {
    // Pushed without pumping, so the request below sets both going in order. If decoding starts,
    // preparing_ holds the change back and the old scene stays up meanwhile.
    if (pictures_.count(id)) queue_.push_back(Op{OpKind::prepare, id, {}});
    request(Op{OpKind::goTo, id, std::move(options)});
}

void SceneManager::openOverlay(const std::string& id, SceneOptions options) {
    request(Op{OpKind::overlay, id, std::move(options)});
}

// The operation carries no scene id: it closes whichever overlay is up when its turn comes, and
// does nothing if there is none.
void SceneManager::closeOverlay(std::string effect, std::int64_t time) {
    SceneOptions o;
    o.effect = std::move(effect);
    o.time = time;
    request(Op{OpKind::close, {}, std::move(o)});
}

void SceneManager::unloadScene(const std::string& id) { request(Op{OpKind::remove, id, {}}); }

// The operation may run before this returns, or much later if a handler, an effect or a
// preparation is in the way. Callers cannot count on either.
void SceneManager::request(Op op) {
    queue_.push_back(std::move(op));
    pump();
}

// Runs queued operations unless a handler is on the stack (it finishes first) or an
// effect is being drawn (the operation after it waits for its end).
void SceneManager::pump() {
    // pumping_ covers requests from code that runs outside call(), such as a scene factory: they
    // only join the queue, and the loop already running below takes them.
    if (handlerDepth_ > 0 || pumping_) return;
    pumping_ = true;
    // Tested again after each operation. One with no effect is finished when run() returns, so the
    // next follows in the same pass; one that set effect_ or preparing_ ends the loop, and
    // stepEffect() or stepPrepare() pumps later.
    while (!queue_.empty() && !effect_ && !preparing_) {
        // Moved out and popped before it runs, because handlers may push to queue_ during the run
        // and the front would no longer be this operation's to hold.
        Op op = std::move(queue_.front());
        queue_.pop_front();
        run(op);
    }
    pumping_ = false;
}

void SceneManager::run(Op& op) {
    switch (op.kind) {
    case OpKind::prepare: runPrepare(op); break;
    case OpKind::goTo: runGoto(op); break;
    case OpKind::overlay: runOverlay(op); break;
    case OpKind::close: runClose(op); break;
    case OpKind::remove: runRemove(op); break;
    }
}

// Runs one handler with handlerDepth_ raised, so that what it requests waits. An exception is
// logged and goes no further: the operation carries on with its next step as if the handler had
// returned.
void SceneManager::call(Scene* s, void (Scene::*handler)(const SceneEvent&), const char* what, SceneEvent ev) {
    if (!s) return;
    // Overlays get their host as parent here; callers pass null.
    if (s->overlay_) ev.parent = s->host();
    logPhase(*s, what);
    ++handlerDepth_;
    try {
        const SceneHandler which = handler == &Scene::create ? SceneHandler::create
                                   : handler == &Scene::show ? SceneHandler::show
                                   : handler == &Scene::hide ? SceneHandler::hide
                                                             : SceneHandler::destroy;
        s->beforeHandler(which, ev);
        (s->*handler)(ev);
    } catch (const std::exception& e) {
        logLine("[scenes] " + s->id() + " " + what + " failed: " + e.what());
    } catch (...) {
        logLine("[scenes] " + s->id() + " " + what + " failed");
    }
    // Reached after a throw as well, since both catches swallow it. A depth left raised would stop
    // the queue for good.
    --handlerDepth_;
}

// Returns null when there is no factory, or when it throws or yields nothing. The id must not be
// loaded yet: emplace() keeps an existing entry, and s would then not be the stored scene.
Scene* SceneManager::instantiate(const std::string& id, const SceneParams& params, bool asOverlay) {
    auto f = factories_.find(id);
    if (f == factories_.end() || !f->second) {
        logLine("scene not found: " + id);
        return nullptr;
    }
    std::unique_ptr<Scene> made;
    try {
        made = f->second();
    } catch (const std::exception& e) {
        logLine("[scenes] " + id + " factory failed: " + e.what());
    }
    if (!made) {
        logLine("scene not found: " + id);
        return nullptr;
    }
    Scene* s = made.get();
    s->id_ = id;
    s->manager_ = this;
    s->params_ = params;
    s->overlay_ = asOverlay;
    s->hostId_ = asOverlay ? currentSceneId() : std::string();
    s->view_->setName(id);
    // Stored before create runs, so that loadedScene() already finds the scene from inside its own
    // handler.
    loaded_.emplace(id, std::move(made));
    // Attached before create, so what the scene builds there is on the stage at once.
    (asOverlay ? overlayLayer_ : scenesLayer_)->insert(s->viewPtr());
    s->view().setAlpha(1);
    s->view().setX(0);
    call(s, &Scene::create, "create", SceneEvent{ScenePhase::will, params, nullptr});
    return s;
}

// Each early return leaves preparing_ unset, so the queue moves straight on: preparing is an
// optional head start and never stops the change behind it.
void SceneManager::runPrepare(Op& op) {
    if (!engine_.config().prepareScenes) return;
    auto it = pictures_.find(op.id);
    if (it == pictures_.end() || !it->second) return;
    if (current_ && current_->id() == op.id) return;
    std::vector<PictureRef> list;
    try {
        list = it->second();
    } catch (const std::exception& e) {
        logLine("[scenes] " + op.id + " pictures failed: " + e.what());
        return;
    }
    // With no screen up (the one before unloaded itself already) there is nothing to keep
    // showing: the build goes on at once and takes each decode as it ends.
    if (!engine_.preparePictures(list) || !current_) return;
    // Wall time rather than the engine clock, which stands still during this wait; a limit
    // measured on that clock might not pass.
    preparing_ = std::chrono::steady_clock::now();
    updateInputBlock();
}

// Lets the queue go on once the pictures are decoded, or once the limit has passed (what is
// still decoding is then waited for by the build that needs it).
void SceneManager::stepPrepare() {
    if (!preparing_) return;
    const auto limit = std::chrono::milliseconds(kPrepareLimitMs);
    if (engine_.preparingPictures() && std::chrono::steady_clock::now() - *preparing_ < limit) return;
    // Cleared before pump(), whose loop does not run while it is set.
    preparing_.reset();
    updateInputBlock();
    pump();
}

void SceneManager::runGoto(Op& op) {
    const std::string id = op.id;
    if (current_ && current_->id() == id) return; // a scene cannot go to itself
    if (!hasScene(id) && !isLoaded(id)) {
        logLine("scene not found: " + id);
        return;
    }
    // The overlay goes first, while its host is still current and has not been told to hide.
    closeOverlayNow();
    Scene* old = current_;
    if (old) call(old, &Scene::hide, "hide will", SceneEvent{ScenePhase::will, op.options.params, nullptr});
    // A scene that is still loaded is reused: it gets new params and the show phases, but no
    // second create.
    Scene* next = loadedScene(id);
    if (next) {
        next->params_ = op.options.params;
        next->overlay_ = false;
        scenesLayer_->insert(next->viewPtr()); // on top of the old view
        next->view().setAlpha(1);
        next->view().setX(0);
    } else {
        next = instantiate(id, op.options.params, false);
    }
    if (!next) return;
    current_ = next;
    call(next, &Scene::show, "show will", SceneEvent{ScenePhase::will, op.options.params, nullptr});

    SceneParams params = op.options.params;
    const std::string nextId = next->id();
    const std::string oldId = old ? old->id() : std::string();
    Effect e;
    e.kind = effectKind(op.options.effect, op.options.time);
    e.time = op.options.time;
    e.out = old ? old->viewPtr() : nullptr;
    e.in = next->viewPtr();
    e.done = [this, params, nextId, oldId] {
        // Either scene may have been unloaded meanwhile; look them up again.
        if (Scene* o = oldId.empty() ? nullptr : loadedScene(oldId); o && o != current_) {
            call(o, &Scene::hide, "hide did", SceneEvent{ScenePhase::did, params, nullptr});
            // The old scene leaves the stage but stays in loaded_, ready to be shown again. Its
            // alpha and position are reset because an effect may have left them changed; fade and
            // crossFade both end it at alpha 0.
            o->view().removeSelf();
            o->view().setAlpha(1);
            o->view().setX(0);
        }
        if (Scene* n = loadedScene(nextId); n && n == current_)
            call(n, &Scene::show, "show did", SceneEvent{ScenePhase::did, params, nullptr});
    };
    startEffect(std::move(e));
}

void SceneManager::runOverlay(Op& op) {
    if (!hasScene(op.id) && !isLoaded(op.id)) {
        logLine("scene not found: " + op.id);
        return;
    }
    closeOverlayNow();
    if (current_ && current_->id() == op.id) {
        logLine("scene " + op.id + " is current; not shown as an overlay");
        return;
    }
    // closeOverlayNow() has just destroyed any previous overlay, so opening the same id again
    // builds it anew. What can be found here is a scene kept loaded off the stage, such as an
    // earlier current one.
    Scene* existing = loadedScene(op.id);
    if (existing) {
        existing->params_ = op.options.params;
        existing->overlay_ = true;
        existing->hostId_ = currentSceneId();
    }
    // Set after closeOverlayNow(), because destroyScene() clears it along with the old overlay.
    overlayModal_ = op.options.isModal;
    if (existing) {
        overlayLayer_->insert(existing->viewPtr());
        existing->view().setAlpha(1);
        existing->view().setX(0);
    }
    Scene* o = existing ? existing : instantiate(op.id, op.options.params, true);
    if (!o) return;
    overlay_ = o;
    updateInputBlock(); // a modal overlay takes the touches beneath it before its show runs
    call(o, &Scene::show, "show will", SceneEvent{ScenePhase::will, op.options.params, nullptr});

    SceneParams params = op.options.params;
    const std::string id = o->id();
    Effect e;
    e.kind = effectKind(op.options.effect, op.options.time);
    e.time = op.options.time;
    e.in = o->viewPtr();
    e.overlayIn = true;
    // The overlay is compared by id when the effect ends, not held by pointer, so the callback
    // never touches a scene that has gone.
    e.done = [this, params, id] {
        if (overlay_ && overlay_->id() == id)
            call(overlay_, &Scene::show, "show did", SceneEvent{ScenePhase::did, params, nullptr});
    };
    startEffect(std::move(e));
}

// overlay_ stays set while the closing effect is drawn; the scene is destroyed only in done, after
// its second hide phase.
void SceneManager::runClose(Op& op) {
    if (!overlay_) return;
    Scene* o = overlay_;
    call(o, &Scene::hide, "hide will", SceneEvent{ScenePhase::will, op.options.params, nullptr});
    const std::string id = o->id();
    Effect e;
    e.kind = effectKind(op.options.effect, op.options.time);
    e.time = op.options.time;
    e.out = o->viewPtr();
    // Marks a closing overlay too: with only out set, applyEffect() fades or slides it away.
    e.overlayIn = true;
    e.done = [this, id] {
        if (!overlay_ || overlay_->id() != id) return;
        call(overlay_, &Scene::hide, "hide did", SceneEvent{ScenePhase::did, {}, nullptr});
        if (overlay_ && overlay_->id() == id) destroyScene(overlay_);
    };
    startEffect(std::move(e));
}

void SceneManager::runRemove(Op& op) {
    Scene* s = loadedScene(op.id);
    if (!s) return;
    if (s == overlay_) {
        closeOverlayNow();
        return;
    }
    // Nothing replaces the current scene here, so both hide phases run back to back without an
    // effect and no scene is current afterwards. A scene that is loaded but not current gets
    // destroy alone.
    if (s == current_) {
        closeOverlayNow();
        call(s, &Scene::hide, "hide will", SceneEvent{ScenePhase::will, {}, nullptr});
        call(s, &Scene::hide, "hide did", SceneEvent{ScenePhase::did, {}, nullptr});
        current_ = nullptr;
    }
    destroyScene(s);
}

// Closes the overlay at once (both hide phases, then destroy), as a replacement or a
// scene change does.
void SceneManager::closeOverlayNow() {
    if (!overlay_) return;
    Scene* o = overlay_;
    call(o, &Scene::hide, "hide will", SceneEvent{ScenePhase::will, {}, nullptr});
    call(o, &Scene::hide, "hide did", SceneEvent{ScenePhase::did, {}, nullptr});
    destroyScene(o);
}

void SceneManager::destroyScene(Scene* s) {
    if (!s) return;
    auto it = loaded_.find(s->id());
    // Ignores a scene already taken out, or a different one now stored under the same id.
    if (it == loaded_.end() || it->second.get() != s) return;
    if (s == overlay_) {
        overlay_ = nullptr;
        overlayModal_ = false;
    }
    if (s == current_) current_ = nullptr;
    // Taken out of loaded_ before the destroy handler, so lookups no longer find the scene, while
    // owned keeps it alive for the handler and the steps after it.
    std::unique_ptr<Scene> owned = std::move(it->second);
    loaded_.erase(it);
    call(s, &Scene::destroy, "destroy", SceneEvent{ScenePhase::did, {}, nullptr});
    s->scope_.end();
    s->view().removeSelf();
    // Freed at the next frame: the call that asked for this may still be running inside
    // one of the scene's own listeners.
    graveyard_.push_back(std::move(owned));
    updateInputBlock();
}

SceneManager::EffectKind SceneManager::effectKind(const std::string& name, std::int64_t time) const {
    if (name.empty()) return EffectKind::none;
    EffectKind k = EffectKind::none;
    if (name == "fade")
        k = EffectKind::fade;
    else if (name == "crossFade")
        k = EffectKind::crossFade;
    else if (name == "fromRight")
        k = EffectKind::fromRight;
    else
        logLine("unknown scene effect: " + name + " (none used)");
    // A time of zero or less means no effect, whatever the name. stepEffect() relies on this when
    // it divides by the time.
    return time > 0 ? k : EffectKind::none;
}

// With no effect, done runs at once, inside the operation itself. Otherwise it waits until
// stepEffect() sees the time used up.
void SceneManager::startEffect(Effect e) {
    if (e.kind == EffectKind::none) {
        auto done = std::move(e.done);
        if (done) done();
        // Comes after done, which may have destroyed the overlay that was blocking input.
        updateInputBlock();
        return;
    }
    e.start = engine_.clock().now();
    effect_ = std::move(e);
    // The incoming view stands at full alpha and x 0 by now; this puts it at its starting state
    // before a frame can show it finished.
    applyEffect(0);
    updateInputBlock();
}

// p runs from 0 at the start to 1 at the end.
void SceneManager::applyEffect(double p) {
    if (!effect_) return;
    Effect& e = *effect_;
    const float w = engine_.viewWidth();
    auto a = [](const GroupPtr& g, double v) {
        if (g) g->setAlpha(static_cast<float>(v));
    };
    switch (e.kind) {
    case EffectKind::fade:
        if (e.overlayIn) {
            // An overlay has nothing to fade out beneath it: it fades in (or out) alone.
            if (e.in) a(e.in, p);
            if (e.out) a(e.out, 1 - p);
        } else {
            // The halves follow each other, with both views at 0 in the middle: at p = 0.25 the
            // old scene has alpha 0.5 and the new one 0; at p = 0.75 it is 0 and 0.5.
            a(e.out, p < 0.5 ? 1 - 2 * p : 0);
            a(e.in, p < 0.5 ? 0 : 2 * p - 1);
        }
        break;
    case EffectKind::crossFade:
        a(e.out, 1 - p);
        a(e.in, p);
        break;
    case EffectKind::fromRight:
        // With w = 400 and p = 0.25 the incoming view stands at x = 300. In a scene change the old
        // view does not move and is slid over.
        if (e.in) e.in->setX(static_cast<float>(w * (1 - p)));
        if (e.out && e.overlayIn) e.out->setX(static_cast<float>(w * p)); // a closing overlay leaves to the right
        break;
    case EffectKind::none: break;
    }
}

void SceneManager::stepEffect() {
    stepPrepare();
    if (!effect_) return;
    const std::int64_t elapsed = engine_.clock().now() - effect_->start;
    if (elapsed < effect_->time) {
        // For example, 100 elapsed of 400 gives p = 0.25.
        applyEffect(static_cast<double>(elapsed) / static_cast<double>(effect_->time));
        return;
    }
    applyEffect(1);
    Effect e = std::move(*effect_);
    // Cleared before done runs, so that pump() and updateInputBlock() below no longer see an
    // effect.
    effect_.reset();
    if (e.in) {
        e.in->setAlpha(1);
        e.in->setX(0);
    }
    if (e.done) e.done();
    updateInputBlock();
    // Requests made by the handlers in done were only queued, and operations held back by the
    // effect are still waiting; this starts them.
    pump();
}

// Works out the blocker afresh from the current state, so it must be called after every change to
// effect_, preparing_ or the overlay. A running effect or preparation outranks a modal overlay,
// which therefore takes no touches until its own effect is over.
void SceneManager::updateInputBlock() {
    if (effect_ || preparing_)
        engine_.setModalBlocker(inputBlock_);
    else if (overlay_ && overlayModal_)
        engine_.setModalBlocker(overlay_->viewPtr());
    else
        engine_.clearModalBlocker();
}

} // namespace engine
