// The buy-time panel.
#include "app/overlays/buy_time_panel.hpp"

#include "app/core/app.hpp"
#include "app/core/life_packs.hpp"
#include "app/games/round/round_rules.hpp"
#include "app/overlays/pack_grid.hpp"
#include "app/overlays/second_chance.hpp"

namespace plinkora {

using namespace pack_grid;

BuyTimePanel::BuyTimePanel(SecondChanceOverlay& card) : card_(card), app_(card.app()) {}

std::string BuyTimePanel::folder() const { return "images/" + card_.gameFolderId() + "/overlay/2_iap_home/"; }

// Lays the whole panel out one view width to the right of the card, inside the card's own view. On
// a 320 wide view the backdrop is centred at 480; open() shifts the view by -320, which brings it
// to 160, the middle of the screen. New elements must be placed from `right` to travel with the
// rest.
void BuyTimePanel::build() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight(), mid = H / 2, right = W;
    engine::Group& v = card_.view();
    const std::string f = folder();
    auto backdrop = engine::addRect(&v, right + W / 2, mid, W, H);
    backdrop->setFill(0, 0, 0);
    backdrop->setAlpha(0.8f);
    card_.placePicture(v, false, "", f + "base.png", W, H, right + W / 2, mid);
    const SharedState& s = app_.state();
    const std::string bold = face(s.tipografia.bold, s.indexGame), italic = face(s.tipografia.italic, s.indexGame);
    if (auto t = card_.placeCaption(v, kBuyTimeTitle, CaptionStyle{bold, 17, {0, 0, 0, 1}, W - 70}, right + W / 2,
                                    mid + kRowTitle))
        t->setName("buy_title");
    for (const LifePack& p : kLifePacks) {
        const float x = packX(p.pack, right, W), y = packY(p.pack, mid);
        card_.placePicture(v, false, "", f + p.picture, kPackW, kPackH, x, y);
        if (auto t = card_.placeCaption(v, packPrice(p, app_.platformName()), CaptionStyle{italic, 18, {1, 1, 1, 1}}, x,
                                        y + kPriceDy))
            t->setName("price_" + std::to_string(p.pack));
        const int pack = p.pack;
        card_.placeButton(v, std::to_string(pack), false, "", "", f + "btn_buy_normal@2x.png",
                          f + "btn_buy_pressed@2x.png", kBuyW, kBuyH, x, y + kButtonDy,
                          [this, pack] { pressPack(pack); });
    }
    card_.placeButton(v, "buy_back", false, "", "", f + "back_button_normal@2x.png", f + "back_button_pressed@2x.png",
                      kBackSide, kBackSide, right + kBackX, kBackY, [this] { back(); });
}

// Nothing is built here: the panel already stands beside the card, and back() returns the same
// view to 0.
void BuyTimePanel::open() {
    if (card_.isBusy()) return;
    card_.slideView(-app_.engine().viewWidth(), 0);
}

void BuyTimePanel::back() { card_.slideView(0, 0); }

// `pack` must be a number from `kLifePacks`, as build() passes, since the entry found is used
// without a check. The pack's own counter is sent at the press, "Pre Buy Time" when the
// coordinator reports the purchase sent, and "Post Buy Time" from granted().
void BuyTimePanel::pressPack(int pack) {
    if (!card_.isUpNow()) return;
    const LifePack* p = lifePack(pack);
    Mixpanel& mixpanel = app_.mixpanel();
    PurchaseCoordinator::Listener listener;
    listener.sent = [&mixpanel](int bought) { mixpanel.gameEvents("Pre Buy Time " + std::to_string(bought)); };
    listener.granted = [this](int bought) { granted(bought); };
    // The panel waits with no veil: it stays usable, and a lost PLUS_LIFE leaves it so.
    mixpanel.gameEvents(p->counter);
    // The listener's `granted` step captures this panel, so the purchase is given the scope of the
    // card's current showing as its owner.
    app_.purchases().buy(PackSeller::buyTime, pack, card_.showingScope(), std::move(listener));
}

void BuyTimePanel::granted(int pack) {
    SharedState& s = app_.state();
    // The continue counter moves only while the card is up and its send has not started, and this
    // is tested before grantClose() acts on the card. The counter matters beyond this panel:
    // `buyCount` is one of the values the round's chooser uses to pick an overlay.
    if (card_.isUpNow() && !card_.sendStarted()) advanceContinueCounter(s.buyNum, s.buyCount);
    if (card_.grantClose("the bought pack")) app_.mixpanel().gameEvents("Post Buy Time " + std::to_string(pack));
}

} // namespace plinkora
