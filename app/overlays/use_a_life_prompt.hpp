// The use-a-life prompt `script/overlay/count_life`: the lives left and a 3-second countdown.
// "¡SEGUIR JUGANDO!" spends a life (TAKE_LIFE) and, once the backend has answered, continues
// the round through the resume countdown; when the countdown runs out first, or the life
// could not be taken, the second-chance overlay takes the prompt's place.
#pragma once

#include "app/overlays/overlay_frame.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora {

struct SharedState;

inline constexpr const char* kKeepPlaying = "¡SEGUIR JUGANDO!";

// The prompt's lives figure: `livesCampaign` when purchases are off and both the doors and
// the code offers are on, else the account's `lives`.
int promptLivesFigure(const SharedState& state);

class UseALifePrompt : public EndOfRoundOverlay {
  public:
    explicit UseALifePrompt(App& app) : EndOfRoundOverlay(app) {}

    int livesFigure() const { return livesFigure_; }

  protected:
    void create(const engine::SceneEvent& ev) override;
    void onShowWill() override;
    void buildView() override;
    void onHideWill() override;

  private:
    void buildCountdown(float x, float y);
    void press();
    void lifeTaken();
    void lifeNotTaken();
    void countdownEnd();
    void handOverToSecondChance();

    int livesFigure_ = 0;
    bool pressed_ = false;
    int buyNumBefore_ = 0;
    bool buyCountBefore_ = false;
    engine::SpritePtr countdown_;
    engine::ButtonPtr button_;
};

} // namespace plinkora
