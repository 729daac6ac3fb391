// The life shop `script/overlay/buy_overlay`, over the campaign home: the four packs of lives
// with their prices on this platform. A press buys the pack through the store; once the store
// has charged the player the purchase coordinator adds the pack's lives on the backend
// (PLUS_LIFE), also after the shop has closed. The shop stays usable while a purchase runs and
// can be closed at any time; when it closes the home refreshes its lives figure.
#pragma once

#include "app/overlays/overlay_frame.hpp"

#include <cstdint>

namespace plinkora {

// The \t is a tab, as the shop has always shown it.
inline constexpr const char* kLifeShopTitle = "COMPRA TIEMPO Y AUMENTA \tTU SCORE MÁS RAPIDO";

namespace life_shop_timing {
inline constexpr std::int64_t openFade = 350; // the home opens the shop so
inline constexpr std::int64_t closeFade = 200;
} // namespace life_shop_timing

class LifeShopOverlay : public EndOfRoundOverlay {
  public:
    explicit LifeShopOverlay(App& app) : EndOfRoundOverlay(app) {}

  protected:
    void create(const engine::SceneEvent& ev) override;
    void onShowWill() override;
    void buildView() override;
    void onHideDid() override;

  private:
    void press(int pack);
};

} // namespace plinkora
