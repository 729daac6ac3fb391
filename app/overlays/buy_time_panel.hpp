// The buy-time panel of the second-chance card: it slides in from the right and sells the
// four packs of the pack table through the purchase coordinator, each sending one life less
// than the life shop's. Once the backend has added the pack's lives, the purchase counts a
// continue and the round goes on.
#pragma once

#include <string>

namespace plinkora {

class App;
class SecondChanceOverlay;

inline constexpr const char* kBuyTimeTitle = "COMPRA TIEMPO Y AUMENTA \tTU SCORE MÁS RAPIDO";

class BuyTimePanel {
  public:
    explicit BuyTimePanel(SecondChanceOverlay& card);

    // Into the view, one content width to the right of the card.
    void build();
    // The card's buy button: the whole view slides left, unless a share or a send runs.
    void open();

  private:
    void back();
    void pressPack(int pack);
    void granted(int pack);
    std::string folder() const;

    SecondChanceOverlay& card_;
    App& app_;
};

} // namespace plinkora
