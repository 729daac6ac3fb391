// The munchora round `script/scene/game/munchora/game`: the player breaks cookies on a board
// before a short clock runs out. The first tap starts a 10-second clock; cookies need one to
// four taps and score 100 points per kind; a trap halves the time left, a star adds 2 s, a
// bomb halves the score, a tap beside the cookies costs 25 points; every cleared board raises
// the level and adds time. The clock's end shows the time's-up banner, then the game-over
// chooser; a continue restarts the clock with the time the pending grant gives.
#pragma once

#include "app/games/round/round_scene.hpp"

#include "engine/audio.hpp"
#include "engine/listener_id.hpp"

#include <string>

namespace plinkora::munchora {

struct MunchoraLibraries;
struct BoardPiece;

class MunchoraRound final : public RoundScene {
  public:
    explicit MunchoraRound(App& app);

    void codeGame() override;
    void rebootScene() override;

    // The entry points the App holds while this round is up.
    void endTime();
    void gotoGameOver();
    bool onObjectTouch(const engine::TouchEvent& ev);

    bool started() const { return started_; }

  protected:
    void onCreate() override;
    void buildRound() override;
    void startStep() override;
    void onHideWill() override;
    void onDestroy() override;
    void endRoundForResume() override;

  private:
    bool onBackgroundTouch(const engine::TouchEvent& ev);
    void firstTap(bool onObject);
    void tapOn(const BoardPiece& piece, const engine::TouchEvent& ev);
    void boardCleared();
    void levelBonus(int level);
    void count(const std::string& key);
    void play(const engine::AudioHandle& sound);
    void feedback(const std::string& text, const engine::TouchEvent& ev, float size, const char* colour);
    double shareRewardSeconds() const;

    MunchoraLibraries& lib_;
    engine::GroupPtr boardLayer_;
    bool started_ = false;
    bool acceptingTaps_ = false;
    engine::ListenerId backgroundListener_;
    engine::AudioHandle win_, superWin_, superFail_, fail_;
};

} // namespace plinkora::munchora
