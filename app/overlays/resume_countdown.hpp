// The resume countdown `script/overlay/count_game`: every continue passes through it. It
// counts 3, 2, 1 a second apart and, as its 300 ms close starts, calls the round's codeGame
// once.
#pragma once

#include "app/overlays/overlay_frame.hpp"

namespace plinkora {

class ResumeCountdown : public EndOfRoundOverlay {
  public:
    explicit ResumeCountdown(App& app) : EndOfRoundOverlay(app) {}

    int count() const { return count_; }

  protected:
    void onShowWill() override;
    void buildView() override;
    void onHideWill() override;

  private:
    void step(int firing);

    engine::TextPtr figure_;
    int count_ = 3;
    bool ended_ = false; // the count reached 0: only then does the hide continue the round
};

} // namespace plinkora
