// The round frame: what the munchora, blipdash, orbizoom and practice rounds share.
//
// A game derives from RoundScene and gives its kind to the constructor; the frame owns the
// scene handlers (they are final) and calls the game's steps from them, in this order:
//
//   create     `actualScene` (not practice, by the app scene base); lifecycle listener;
//              analytics init (munchora);
//              `resume` := true (not orbizoom); then onCreate()
//   show       both phases: `resume` := true (not orbizoom); RoundParams kept; `isConnect`
//              and `modeAct` published. Phase "will": buildBackground() (munchora and
//              blipdash: the sponsored backdrop), buildRound(), then the tutorial gate, or at
//              once for practice and an orbizoom re-entry (`isCode`), then startStep(); the
//              back-key swallow starts (not orbizoom). Phase "did": onShowDid()
//   hide will  onHideWill() (munchora stops listening to background taps)
//   destroy    key and lifecycle listeners removed, music stopped, the "slide_up" scroller
//              stopped, onDestroy(), then the per-game reset (applyRoundReset) and, for
//              munchora, the entry points cleared
//
// When the round is lost the game does its own "before choosing" steps (score into
// `userData`, counters) and calls runGameOverChooser(). The resume-loss rule asks
// countsAsLive() and, when the round is live, calls endRoundForResume() after `isOut` is set.
// codeGame() is the game's own; rebootScene() is the frame's (a game may override it to do
// its own steps first, e.g. munchora empties its board, then call RoundScene::rebootScene()).
// Orbizoom continues by continueByReentry(score), which marks the round removed-for-continue
// so its removal keeps the game's allowances.
//
// Everything a round registers (timers, transitions, listeners, frame callbacks, physics
// hooks) takes scope() as its owner, so nothing of it runs after the round is destroyed.
#pragma once

#include "app/games/round/round_host.hpp"
#include "app/games/round/round_params.hpp"
#include "app/games/round/round_rules.hpp"
#include "app/games/round/sponsored_background.hpp"
#include "app/games/round/tutorial_gate.hpp"
#include "app/ui/app_scene.hpp"

#include "engine/listener_id.hpp"
#include "engine/scenes.hpp"

#include <memory>
#include <string>

namespace plinkora {

class App;

inline constexpr const char* kResumeLossTitle = "u.u";
inline constexpr const char* kResumeLossText = "El que se fue a la villa, perdió su silla y tú tu juego :(";

class RoundScene : public AppScene, public RoundHost {
  public:
    RoundScene(App& app, GameKind kind);
    ~RoundScene() override;

    // RoundHost.
    void codeGame() override = 0;
    void rebootScene() override;
    const RoundParams& roundParams() const override { return params_; }
    GameKind game() const override { return kind_; }

    const RoundRules& rules() const { return roundRules(kind_); }
    // While set, the munchora board ignores taps.
    bool tutorialShowing() const { return tutorial_ && tutorial_->showing(); }
    SponsoredBackground& background() { return *background_; }
    TutorialGate* tutorial() { return tutorial_.get(); }

  protected:
    App& app() const { return app_; }

    // ---- The game's steps ----
    virtual void onCreate() {}
    // Phase "will", before anything else of the view. Munchora and blipdash build the
    // sponsored backdrop here; orbizoom and practice override it with their own.
    virtual void buildBackground();
    // Phase "will": the round's view, above the background.
    virtual void buildRound() = 0;
    // After the tutorial gate closes or is skipped (orbizoom: also at once on a re-entry).
    virtual void startStep() = 0;
    virtual void onShowDid() {}
    virtual void onHideWill() {}
    virtual void onDestroy() {}
    // The resume-loss rule's "live": `resume` for the rounds that hold it. Orbizoom overrides.
    virtual bool countsAsLive() const;
    // The resume-loss rule's "end the round as the game ends it"; `isOut` is already set.
    virtual void endRoundForResume() = 0;

    // ---- The frame's services ----
    // Picks the end-of-round overlay (isOut, the life step, buyCount) and opens it.
    void runGameOverChooser();
    // Opens an end-of-round overlay over this round: modal, "fade" over 600 ms, with
    // overlayParams(); a stand-in of that id when no real one is registered.
    void openRoundOverlay(const std::string& overlayId);
    // {isConnected, someKey, mode} as the overlays get them (from `isConnect` and `modeAct`).
    RoundParams overlayParams() const;
    // Orbizoom's continue: marks this round removed-for-continue, removes it and enters its
    // own scene again with `isCode` true and `score`.
    void continueByReentry(double score);
    // Set before a round removes itself to continue; its reset then keeps the allowances.
    void markRemovedForContinue() { removedForContinue_ = true; }
    bool removedForContinue() const { return removedForContinue_; }

  private:
    void create(const engine::SceneEvent& ev) final;
    void show(const engine::SceneEvent& ev) final;
    void hide(const engine::SceneEvent& ev) final;
    void destroy(const engine::SceneEvent& ev) final;

    void keepParams();
    bool onLifecycle(const engine::PlatformEvent& ev);
    void applyResumeLossRule();
    bool onBackKey(const engine::PlatformEvent& ev);
    void count(const char* key);

    GameKind kind_;
    RoundParams params_;
    std::unique_ptr<SponsoredBackground> background_;
    std::unique_ptr<TutorialGate> tutorial_;
    engine::ListenerId lifecycleListener_, keyListener_;
    bool removedForContinue_ = false;
    bool leaving_ = false; // rebootScene or a re-entry has begun: further calls do nothing
};

} // namespace plinkora
