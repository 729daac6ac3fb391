// The life shop.
#include "app/overlays/life_shop.hpp"

#include "app/core/app.hpp"
#include "app/core/life_packs.hpp"
#include "app/overlays/pack_grid.hpp"
#include "app/ui/home_host.hpp"
#include "app/ui/picture_button.hpp"

namespace plinkora {

namespace {

// Builds a picture, a price and a buy button for each entry of the pack table and hands presses to
// the purchase coordinator. For each showing the frame calls onShowWill first, so the store is set
// up before buildView makes the buttons. A button carries only its pack number, and press() looks
// the pack up again. The shop keeps no purchase state of its own; once it is hidden, the home
// redraws its figure from the API client's lives.
constexpr const char* kFolder = "/overlay/2_iap_home/";

} // namespace

using namespace pack_grid;

void LifeShopOverlay::create(const engine::SceneEvent&) { app_.mixpanel().init(); }

void LifeShopOverlay::onShowWill() {
    // Once per run, shared with the buy-time panel; where there is no store it says so.
    app_.purchases().setUpStore();
}

// Everything is laid out from the view's middle and width, with the offsets of pack_grid.
void LifeShopOverlay::buildView() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight(), mid = H / 2;
    const std::string folder = builtIn(kFolder);

    fullScreenRect({0, 0, 0, 1}, 0.8f)->setName("shop_veil");
    // Stretched to the whole view. With false the downloaded key is ignored, so an empty one will
    // do.
    picture(false, "", std::string(kFolder) + "base.png", W, H, W / 2, mid);

    const std::string bold = face(s.tipografia.bold, s.indexGame), italic = face(s.tipografia.italic, s.indexGame);
    if (auto t = caption(kLifeShopTitle, CaptionStyle{bold, 17, {0, 0, 0, 1}, W - 70}, W / 2, mid + kRowTitle))
        t->setName("shop_title");
    for (const LifePack& p : kLifePacks) {
        const float x = packX(p.pack, 0, W), y = packY(p.pack, mid);
        if (auto pic = picture(false, "", std::string(kFolder) + p.picture, kPackW, kPackH, x, y))
            pic->setName("pack_" + std::to_string(p.pack));
        if (auto t =
                caption(packPrice(p, app_.platformName()), CaptionStyle{italic, 18, {1, 1, 1, 1}}, x, y + kPriceDy))
            t->setName("price_" + std::to_string(p.pack));
        // Copied so the handler holds a plain number of its own.
        const int pack = p.pack;
        PictureButtonSpec b{std::to_string(pack),
                            {},
                            {},
                            folder + "btn_buy_normal@2x.png",
                            folder + "btn_buy_pressed@2x.png",
                            kBuyW,
                            kBuyH,
                            [this, pack](engine::Button&, const engine::TouchEvent&) { press(pack); }};
        addPictureButton(e, &view(), std::move(b), x, y + kButtonDy);
    }
    PictureButtonSpec back{
        "shop_back",
        {},
        {},
        folder + "back_button_normal@2x.png",
        folder + "back_button_pressed@2x.png",
        kBackSide,
        kBackSide,
        [this](engine::Button&, const engine::TouchEvent&) { closeSelf("fade", life_shop_timing::closeFade); }};
    addPictureButton(e, &view(), std::move(back), kBackX, kBackY);
}

// A press while the shop is closing is ignored, and an unknown pack number neither counts nor
// buys.
void LifeShopOverlay::press(int pack) {
    if (!isUp()) return;
    const LifePack* p = lifePack(pack);
    if (!p) return;
    // Counted before the store is asked, so the counter records presses, including those that end
    // without a purchase.
    app_.mixpanel().gameEvents(p->counter);
    // No veil and no wait of the shop's own: every button stays live, and the coordinator
    // grants the pack whether or not the shop is still up when the store answers.
    app_.purchases().buy(PackSeller::lifeShop, pack, showing(), {});
}

// Does nothing when the host is not a campaign home.
void LifeShopOverlay::onHideDid() {
    if (auto* home = hostAs<HomeHost>()) home->update(app_.api().lifes);
}

} // namespace plinkora
