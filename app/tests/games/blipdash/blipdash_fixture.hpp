// The real blipdash and practice rounds on a whole App: entered as the campaign home and the
// login chooser enter them, driven by touches on the virtual clock.
#pragma once

#include "app/tests/games/round/round_fixture.hpp"

#include "app/games/blipdash/blipdash_round.hpp"

namespace plinkora::testing {

class BlipdashFixture : public RoundFixture {
  protected:
    BlipdashFixture() { placeholderBlipdash_ = false; }
    void SetUp() override { fresh(); }

    blipdash::BlipdashRound* bd() { return dynamic_cast<blipdash::BlipdashRound*>(scenes().currentScene()); }
    blipdash::DropField& field() { return bd()->field(); }
    float W() { return app().engine().viewWidth(); }
    float H() { return app().engine().viewHeight(); }

    // A built-in blipdash round past its tutorial, ready for its first touch.
    void enterBlipdash() {
        builtInContext(GameKind::blipdash);
        tickTutorial("1");
        enter(GameKind::blipdash);
    }
    // The practice round as the login chooser enters it.
    void enterPractice() {
        state().isDebug = true;
        state().actualGame = "blipdash";
        state().indexGame = 2;
        enter(GameKind::practice, {{"isConnected", false}, {"someKey", "Conectado"}, {"mode", false}});
    }

    void touch(engine::TouchPhase phase, float x, float y, int id = 0) { app().engine().injectTouch(phase, x, y, id); }
    void down(float x, float y) { touch(engine::TouchPhase::began, x, y); }
    void move(float x, float y) { touch(engine::TouchPhase::moved, x, y); }
    void lift(float x, float y) { touch(engine::TouchPhase::ended, x, y); }
    // A finger put down on the player and held there.
    void holdPlayer() {
        const auto& p = bd()->player();
        down(p->x(), p->y());
    }
    // Puts a falling object where the test wants it and holds everything still.
    engine::DisplayPtr place(blipdash::DropKind kind, float x, float y) {
        bd()->world().setGravity(0, 0);
        return field().spawn(kind, x, y);
    }
    const nlohmann::json& values() { return app().mixpanel().counters(); }
};

} // namespace plinkora::testing
