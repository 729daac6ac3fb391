// The round frame's handlers, hooks, chooser and rules.
#include "app/games/round/round_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/round/overlay_stand_ins.hpp"

#include "engine/log.hpp"

namespace plinkora {

namespace {
// Runs the life of a round scene around the hooks that a game fills in. create prepares listeners
// and helpers, show builds the round and starts play, and destroy takes this down and resets the
// shared state; the rules row of kind_ decides which steps apply. A lost round goes through the
// chooser to an overlay. rebootScene and continueByReentry both remove the round and enter a scene
// anew, and share leaving_ so that only the first call takes effect.
constexpr std::int64_t kEntryFadeMs = 500;
constexpr std::int64_t kOverlayFadeMs = 600;
} // namespace

RoundScene::RoundScene(App& app, GameKind kind)
    : AppScene(app, roundRules(kind).recordsActualScene ? RecordsScene::whenEntered : RecordsScene::never),
      kind_(kind) {}

RoundScene::~RoundScene() = default;

void RoundScene::count(const char* key) { app_.mixpanel().gameEvents(key); }

void RoundScene::keepParams() { params_ = RoundParams::fromScene(params()); }

void RoundScene::create(const engine::SceneEvent&) {
    SharedState& s = app_.state();
    lifecycleListener_ =
        app_.engine().addPlatformListener([this](const engine::PlatformEvent& ev) { return onLifecycle(ev); }, scope());
    if (rules().initsAnalytics) app_.mixpanel().init();
    if (rules().holdsResume) s.resume = true;
    keepParams();
    // Both helpers are built before onCreate, so the game's hook can already rely on them.
    background_ = std::make_unique<SponsoredBackground>(app_, *this, kind_);
    tutorial_ = std::make_unique<TutorialGate>(app_, *this, kind_);
    onCreate();
}

void RoundScene::show(const engine::SceneEvent& ev) {
    SharedState& s = app_.state();
    if (rules().holdsResume) s.resume = true;
    keepParams();
    s.isConnect = params_.isConnected;
    s.modeAct = params_.mode;
    // Everything above runs in both phases. Building and starting belong to the will phase, so did
    // must return here or the round would be built twice.
    if (ev.phase == engine::ScenePhase::did) {
        onShowDid();
        return;
    }
    buildBackground();
    buildRound();
    // Orbizoom re-entered by continueByReentry carries isCode, and goes on without passing the
    // tutorial again.
    const bool continuing = kind_ == GameKind::orbizoom && params_.isCode.value_or(false);
    if (rules().runsTutorialGate && !continuing)
        tutorial_->run([this] { startStep(); });
    else
        startStep();
    // The test of keyListener_ keeps a repeated show from adding a second listener, which would
    // count each back key twice.
    if (rules().swallowsBackKey && !keyListener_)
        keyListener_ =
            app_.engine().addPlatformListener([this](const engine::PlatformEvent& e) { return onBackKey(e); }, scope());
}

void RoundScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::will) onHideWill();
}

void RoundScene::destroy(const engine::SceneEvent&) {
    engine::Engine& e = app_.engine();
    e.removePlatformListener(keyListener_);
    e.removePlatformListener(lifecycleListener_);
    keyListener_ = {};
    lifecycleListener_ = {};
    app_.sounds().stopBackgroundMusic();
    if (background_) background_->stopScroller();
    onDestroy();
    // Runs after onDestroy, so the game's hook still sees the state of the round that ended.
    applyRoundReset(app_.state(), kind_, removedForContinue_);
    MunchoraEntryPoints& entry = app_.munchoraEntryPoints();
    // Detaches only entry points attached to this scene's scope; those of another round stay in
    // place.
    if (entry.attachedTo(scope())) entry.detach();
}

void RoundScene::buildBackground() {
    if (rules().buildsSponsoredBackdrop) background_->build();
}

// False for orbizoom whatever `resume` holds, so applyResumeLossRule does nothing there.
bool RoundScene::countsAsLive() const { return rules().holdsResume && app_.state().resume; }

bool RoundScene::onLifecycle(const engine::PlatformEvent& ev) {
    using Type = engine::PlatformEvent::Type;
    switch (ev.type) {
    case Type::suspend: count("Suspend"); break;
    case Type::openUrl: count("AplicaciontOpen"); break;
    case Type::resume:
        count("Resume Normal");
        applyResumeLossRule();
        break;
    default: break;
    }
    return false; // others may listen to the app's life too
}

void RoundScene::applyResumeLossRule() {
    if (!countsAsLive()) return;
    count("Resume in Game");
    app_.state().isOut = true; // before the round ends, so its chooser goes to the final overlay
    endRoundForResume();
    app_.systemUi().showAlert(kResumeLossTitle, kResumeLossText, {"OK"}, {}, scope());
}

bool RoundScene::onBackKey(const engine::PlatformEvent& ev) {
    // Acts on the key's release only. Returning false leaves other events to other listeners,
    // while true claims the back key.
    if (ev.type != engine::PlatformEvent::Type::key || ev.name != "back" || ev.phase != "up") return false;
    count("Back Key Pressed");
    return true;
}

RoundParams RoundScene::overlayParams() const {
    const SharedState& s = app_.state();
    RoundParams p;
    // Munchora hands on its own parameter; the others the published value, which the
    // overlays may have written since.
    p.isConnected = kind_ == GameKind::munchora ? params_.isConnected : s.isConnect.value_or(params_.isConnected);
    // The published mode, which show took from params_. rebootScene and continueByReentry put the
    // round's own value over it.
    p.mode = s.modeAct;
    return p;
}

void RoundScene::runGameOverChooser() {
    if (kind_ == GameKind::practice) {
        engine::logLine(id() + ": the practice round has no game-over chooser");
        return;
    }
    openRoundOverlay(endOverlayId(chooseEndOverlay(kind_, chooserFacts(app_.state()))));
}

void RoundScene::openRoundOverlay(const std::string& overlayId) {
    openEndOfRoundOverlay(app_, overlayId, overlayParams(), kOverlayFadeMs);
}

void RoundScene::rebootScene() {
    // A second call, such as a double press, must not unload and change scenes again.
    if (leaving_) return;
    const char* counter = rules().resetCounter;
    if (!counter) {
        engine::logLine(id() + ": the practice round is never restarted");
        return;
    }
    // Set only after the practice check, so a refused restart does not block later calls.
    leaving_ = true;
    count(counter);
    app_.sounds().stopBackgroundMusic();
    RoundParams next = overlayParams();
    next.mode = params_.mode;
    next.game = rules().gameId;
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = kEntryFadeMs;
    o.params = next.toScene();
    // Removed first, so its reset runs before the fresh round's create.
    manager().unloadScene(id());
    manager().changeScene(scene_id::replayHop, std::move(o));
}

void RoundScene::continueByReentry(double score) {
    if (leaving_) return;
    leaving_ = true;
    // Must come before the unload, because destroy passes the mark to applyRoundReset. Without it
    // buyNum and buyCount would be cleared, and each continue would give the player all continues
    // back.
    markRemovedForContinue();
    RoundParams next = overlayParams();
    next.mode = params_.mode;
    next.game = rules().gameId;
    next.isCode = true;
    // Travels with isCode, so the new round can start from this score.
    next.score = score;
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = kEntryFadeMs;
    o.params = next.toScene();
    // Taken before the unload, since the same id is needed afterwards to enter the scene again.
    const std::string self = id();
    manager().unloadScene(self);
    manager().changeScene(self, std::move(o));
}

} // namespace plinkora
