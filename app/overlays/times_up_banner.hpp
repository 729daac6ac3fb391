// The time's-up banner `script/overlay/end_time` of the munchora round: its text over a veil
// for 1500 ms, a 300 ms fade, then it closes and runs the round's game-over chooser
// (`gotoGameOver`), whose overlay takes its place.
#pragma once

#include "app/overlays/overlay_frame.hpp"

namespace plinkora {

inline constexpr const char* kTimesUpText = "¡SE ACABÓ EL TIEMPO!";

class TimesUpBanner : public EndOfRoundOverlay {
  public:
    explicit TimesUpBanner(App& app) : EndOfRoundOverlay(app) {}

  protected:
    void buildView() override;

  private:
    void end();
    std::string text() const;
    bool ended_ = false;
};

} // namespace plinkora
