// The top bar and the final top bar.
#include "app/screens/campaign/top_bar.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/skin_game.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/picture_resolver.hpp"
#include "app/ui/scene_change.hpp"

namespace plinkora {
namespace {

// Builds a top bar into the calling screen's view: a plate, a button at the left, a centred logo
// and, from createMenu, an optional home button. Both builders settle height and look first and
// pass them to the same helpers, which centre the parts on half the bar's height. The callbacks
// hold plain references to the App and, for home, the screen, so both must outlive the buttons.
constexpr float kBarFraction = 0.09f;
constexpr float kSideButtonW = 44, kSideButtonH = 36;
constexpr float kLogoW = 150, kLogoH = 44;
constexpr float kSideButtonX = 30; // from each edge
constexpr const char* kFinalFolder = "images/blipdash/overlay/1_menu/";

void addBar(App& app, engine::Group& view, float h, bool brand) {
    const float W = app.engine().viewWidth();
    auto bar = engine::addRect(&view, W / 2, h / 2, W, h);
    const Rgb& menu = currentColourSet(app.state()).menu;
    // The menu colour of the current set goes along with the gradient in the brand look and is the
    // whole fill in any other.
    bar->setFill(brand ? skinPaint(app, skin::UIMainMenuBarGradient, menu) : engine::Paint::solid(toColor(menu)));
    bar->setName("top_bar");
}

engine::ImagePtr addLogo(App& app, engine::Group& view, float h, bool brand, const std::string& builtIn) {
    // The campaign's own logo is looked up only in the brand look; the built-in file is handed
    // over in either case.
    const std::string downloaded = brand ? campaignPicture(app.state(), "UIMainMenuLogo_") : "";
    auto logo = addPicture(app.engine(), &view, downloaded, builtIn, kLogoW, kLogoH);
    if (logo) {
        logo->setPosition(app.engine().viewWidth() / 2, h / 2);
        logo->setName("top_bar_logo");
    }
    return logo;
}

engine::ButtonPtr addBarButton(App& app, engine::Group& view, const std::string& folder, const std::string& base,
                               float x, float h, std::function<void()> onRelease) {
    engine::ButtonOptions b;
    b.defaultFile = folder + base + "_normal@2x.png";
    b.overFile = folder + base + "_pressed@2x.png";
    b.width = kSideButtonW;
    b.height = kSideButtonH;
    // The callback is moved into the button's handler, so it lives as long as the handler does.
    b.onRelease = [fn = std::move(onRelease)](engine::Button&, const engine::TouchEvent&) { fn(); };
    return engine::addButton(app.engine(), &view, std::move(b), x, h / 2);
}

} // namespace

// A view 480 units high gets a bar of 43.2.
float topBarHeight(float viewHeight) { return viewHeight * kBarFraction; }

TopBar createMenu(App& app, engine::Scene& screen, bool withHome) {
    const SharedState& s = app.state();
    const bool brand = isBrandLook(s);
    const std::string folder = gameFolder(s, "overlay/1_menu");
    const float W = app.engine().viewWidth();
    TopBar out;
    out.height = topBarHeight(app.engine().viewHeight());
    addBar(app, screen.view(), out.height, brand);
    // The handlers run after this function has returned, so they copy this pointer instead of
    // capturing a local by reference.
    App* a = &app;
    out.leftButton = addBarButton(app, screen.view(), folder, "menu_button", kSideButtonX, out.height, [a] {
        a->mixpanel().trackEvent("Btn Menu");
        engine::SceneOptions o;
        o.effect = "crossFade";
        o.time = 350;
        a->scenes().openOverlay(scene_id::menu, std::move(o));
    });
    out.logo = addLogo(app, screen.view(), out.height, brand, folder + "logo@2x.png");
    if (withHome)
        out.homeButton =
            addBarButton(app, screen.view(), folder, "home_button", W - kSideButtonX, out.height, [a, &screen] {
                a->mixpanel().trackEvent("Btn Home Campaigns");
                // The screen goes first, as the screens leave, so the home's names are its own.
                leaveScene(screen, scene_id::homeCampaign, changeWith("fade", 250, 3));
            });
    return out;
}

TopBar createFinalMenu(App& app, engine::Scene& screen, bool /*withHome*/) {
    const bool brand = isSponsored(app.state());
    TopBar out;
    out.height = topBarHeight(app.engine().viewHeight());
    addBar(app, screen.view(), out.height, brand);
    App* a = &app;
    out.leftButton = addBarButton(app, screen.view(), kFinalFolder, "btn_regresar", kSideButtonX, out.height,
                                  [a] { a->scenes().changeScene(scene_id::loading, changeWith("fade", 350)); });
    out.logo = addLogo(app, screen.view(), out.height, brand, std::string(kFinalFolder) + "logo@2x.png");
    return out;
}

} // namespace plinkora
