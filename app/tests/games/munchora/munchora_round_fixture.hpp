// The munchora round in a whole App: the round frame's fixture with the real round, a fixed
// wall clock, the tutorial ticked, and helpers that lay out and tap the board as a player would.
#pragma once

#include "app/tests/games/round/round_fixture.hpp"

#include "app/games/munchora/munchora_libraries.hpp"
#include "app/games/munchora/munchora_round.hpp"

#include "library_rig.hpp"

#include <string>
#include <vector>

namespace plinkora::munchora::testing {

class MunchoraRoundFixture : public plinkora::testing::RoundFixture {
  protected:
    MunchoraRoundFixture() { placeholderMunchora_ = false; }
    void SetUp() override {
        RoundFixture::SetUp();
        prepare();
    }
    // After every App built: the wall clock fixed on a minute's first second, the built-in
    // munchora context with its tutorial ticked.
    void prepare() {
        app().engine().clock().setWall(kWallStart);
        builtInContext(GameKind::munchora);
        tickTutorial("0");
    }

    MunchoraLibraries& lib() { return munchoraLibraries(app()); }
    MunchoraRound* munchora() { return dynamic_cast<MunchoraRound*>(scenes().currentScene()); }
    void enterRound() { enter(GameKind::munchora); }

    engine::DisplayObject& object(int id) { return *lib().board.child().at(static_cast<std::size_t>(id - 1)); }
    const BoardPiece& piece(int id) { return *MunchoraBoard::pieceOf(object(id)); }
    // Object `id` made a `tipe` with `res` hits left (traps, stars and bombs carry their kind).
    void make(int id, int tipe, int res) {
        const int picture = tipe >= kTrap ? 1 : tipe - res + 1;
        lib().board.sustitute(id, object(id).x(), object(id).y(), tipe, res + 1, picture);
    }
    void touch(float x, float y) {
        app().engine().injectTouch(engine::TouchPhase::began, x, y);
        app().engine().injectTouch(engine::TouchPhase::ended, x, y);
    }
    void tapObject(int id) { touch(object(id).x(), object(id).y()); }
    // A point of the background clear of every layout's slots.
    void tapBackground() { touch(160, 0.9f * app().engine().viewHeight()); }
    // Taps the cookies of the board until it is cleared.
    void clearBoard() {
        const int level = lib().board.level();
        for (int guard = 0; guard < 200 && lib().board.level() == level && lib().board.getNumObj() > 0; ++guard) {
            int target = 1;
            for (int id = 1; id <= lib().board.getNumObj(); ++id)
                if (piece(id).tipe <= 4) target = id;
            tapObject(target);
        }
    }

    // The texts shown in the round's view, in drawing order.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.kind() == engine::Kind::text && !o.detachedFromStage() && o.alpha() > 0) out.push_back(o.text());
        });
        return out;
    }
    const engine::Text* textShown(const std::string& text) {
        const engine::Text* found = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.kind() == engine::Kind::text && o.text() == text && !o.detachedFromStage())
                found = static_cast<const engine::Text*>(&o);
        });
        return found;
    }
    int vibrations() { return app().haptics().vibrateCount(); }
};

} // namespace plinkora::munchora::testing
