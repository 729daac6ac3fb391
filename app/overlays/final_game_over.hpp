// The final game-over overlay `script/overlay/final_game_over`: the end of a round lost by
// leaving the app. "VOLVER A JUGAR" and "RENDIRME" both send the score first; play again then
// starts a fresh round through the replay hop, give up goes to the campaign loader.
#pragma once

#include "app/overlays/overlay_frame.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora {

// The titles as the app writes them, inverted marks and all.
inline constexpr const char* kTitleTime = "!SE ACABÓ TU TIEMPO¡";     // munchora
inline constexpr const char* kTitleLives = "!SE ACABARON TUS VIDAS¡"; // blipdash and orbizoom

class FinalGameOver : public EndOfRoundOverlay {
  public:
    explicit FinalGameOver(App& app) : EndOfRoundOverlay(app) {}

  protected:
    void onShowWill() override;
    void buildView() override;

  private:
    engine::ButtonPtr addEndButton(const std::string& id, const std::string& label, float y);
    void press(EndButton which);
    void enableButtons(bool on);

    engine::ButtonPtr playAgain_, giveUp_;
};

} // namespace plinkora
