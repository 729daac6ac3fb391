// An App with the rounds and the end-of-round overlays registered, over a round that records
// the hooks the overlays call (codeGame, rebootScene) and loses on demand, and a campaign
// loader that only marks the landing.
#pragma once

#include "app/tests/games/round/round_fixture.hpp"

#include "app/overlays/register_overlays.hpp"
#include "app/tests/support/screens_fixture.hpp"

#include "engine/image.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plinkora::testing {

// What the round saw of the overlays above it.
struct HookCalls {
    int codeGame = 0;
    int rebootScene = 0;
    std::vector<std::int64_t> codeGameAt; // clock times
};

class SpyRound : public RoundScene {
  public:
    SpyRound(App& app, GameKind kind, HookCalls& calls) : RoundScene(app, kind), calls_(calls) {}

    void codeGame() override {
        ++calls_.codeGame;
        calls_.codeGameAt.push_back(app().engine().clock().now());
    }
    void rebootScene() override {
        ++calls_.rebootScene;
        RoundScene::rebootScene();
    }
    // The round is lost with this score: munchora through its clock's end (the banner),
    // the others straight to the chooser.
    void lose(double score) {
        app().state().userData.score = score;
        if (game() == GameKind::munchora)
            app().munchoraEntryPoints().endTime();
        else
            runGameOverChooser();
    }

  protected:
    void onCreate() override {
        if (game() == GameKind::munchora)
            app().munchoraEntryPoints().attach(scope(), {[this] { openRoundOverlay(scene_id::timesUp); },
                                                         [this] { runGameOverChooser(); },
                                                         [](const engine::TouchEvent&) { return true; }});
    }
    void buildRound() override {}
    void startStep() override {}
    void endRoundForResume() override { runGameOverChooser(); }

  private:
    HookCalls& calls_;
};

class OverlayFixture : public RoundFixture {
  protected:
    OverlayFixture() {
        auto rounds = onMade_;
        onMade_ = [this, rounds](App& app) {
            rounds(app);
            registerOverlays(app);
            App* a = &app;
            for (GameKind k : {GameKind::munchora, GameKind::blipdash, GameKind::orbizoom})
                app.scenes().registerScene(roundRules(k).sceneId,
                                           [a, k, this] { return std::make_unique<SpyRound>(*a, k, calls_); });
            app.scenes().registerScene(scene_id::loadingCamp, [] { return std::make_unique<engine::Scene>(); });
        };
    }
    void TearDown() override {
        // A handler that threw is logged by the scene manager: no overlay may do that.
        EXPECT_EQ(log_.countContaining("[scenes]"), 0);
        RoundFixture::TearDown();
    }

    // A built-in game's round, entered from the campaign home, its tutorial already ticked.
    void play(GameKind game,
              nlohmann::json params = {{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}) {
        builtInContext(game);
        tickTutorial(state().campaignID);
        enter(game, std::move(params));
    }
    SpyRound* spy() { return dynamic_cast<SpyRound*>(scenes().currentScene()); }
    // Loses the round and runs until `overlay` is up and shown.
    bool loseTo(const std::string& overlay, double score = 100) {
        if (!spy()) return false;
        spy()->lose(score);
        const bool up = runUntilOverlay(overlay);
        settle();
        return up;
    }
    bool tap(const std::string& name) {
        const bool ok = tapNamed(name);
        app().engine().frame();
        return ok;
    }
    bool shown(const std::string& text) { return automationShown(app().engine(), text); }
    engine::Image* image(const std::string& name) {
        engine::Image* found = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && !o.detachedFromStage()) found = dynamic_cast<engine::Image*>(&o);
        });
        return found;
    }
    engine::DisplayObject* named(const std::string& name) {
        engine::DisplayObject* found = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && !o.detachedFromStage()) found = &o;
        });
        return found;
    }
    // Runs frames until the condition holds, at most `maxMs`.
    bool runUntilTrue(const std::function<bool()>& holds, std::int64_t maxMs = 10000) {
        for (std::int64_t t = 0; t < maxMs && !holds(); t += 33)
            app_->engine().frame();
        return holds();
    }
    // Completes the oldest held request whose address holds `part`.
    bool answerHeld(const std::string& part, engine::ScriptedReply reply) {
        for (std::size_t i : transport_->held())
            if (transport_->requests()[i].url.find(part) != std::string::npos) {
                const bool ok = transport_->complete(i, std::move(reply));
                for (int k = 0; k < 3; ++k)
                    app_->engine().frame();
                return ok;
            }
        return false;
    }

    HookCalls calls_;
    LogCapture log_{true};
};

} // namespace plinkora::testing
