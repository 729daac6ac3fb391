// A minimal round of any game on the round frame, standing in until that game is built: it
// says so on screen and in the log, keeps a score that a button raises, and can be lost, so
// the frame's flows (chooser, continues, replay, resume loss) run end to end.
#pragma once

#include "app/games/round/round_scene.hpp"

#include "engine/text.hpp"

namespace plinkora {

class PlaceholderRound : public RoundScene {
  public:
    PlaceholderRound(App& app, GameKind kind) : RoundScene(app, kind) {}

    void codeGame() override;

    double score() const { return score_; }
    bool playing() const { return playing_; }

  protected:
    void onCreate() override;
    void buildRound() override;
    void startStep() override;
    bool countsAsLive() const override;
    void endRoundForResume() override;

  private:
    void lose();
    void endTime();
    void gotoGameOver();
    void showScore();

    engine::TextPtr scoreText_;
    double score_ = 0;
    bool playing_ = false;     // munchora: the clock runs; blipdash and practice: the player is there
    bool playStarted_ = false; // orbizoom: after its countdown
};

} // namespace plinkora
