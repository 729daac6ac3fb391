// The menu panel.
#include "app/screens/campaign/menu_overlay.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/skin_game.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora {

const std::array<MenuRow, 5> kMenuRows{{
    {"instructions", "Instrucciones", "tutorial_icon.png", "Btn Menu Instructions", scene_id::instructions},
    {"rating", "Puntuaciones", "leaderboard_icon.png", "Btn Menu Leaderboard", scene_id::leaderboard},
    {"awards", "Premios", "icon_gift.png", "Btn Menu Prizes", scene_id::prizes},
    {"about", "Acerca de", "info_icon.png", "Btn Menu About", scene_id::about},
    {"sounds", "Sonidos", "settings_icon.png", "Btn Menu Sounds", scene_id::sounds},
}};

namespace {

// Layout, as fractions of the content area.
constexpr float kPlateTop = 0.09f, kPlateBottom = 0.69f;
constexpr float kFirstRowY = 0.15f;
constexpr float kRowHeight = 50;
constexpr float kIconX = 40, kCaptionX = 70, kIconSize = 32;
constexpr float kCloseWidth = 0.3f, kCloseHeight = 40;
constexpr float kStripTop = 0.685f;

} // namespace

bool MenuOverlay::isUp() const { return manager().overlay() == this; }

void MenuOverlay::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const bool brand = isBrandLook(s);
    const std::string folder = gameFolder(s, "overlay/1_menu");

    const float top = H * kPlateTop, bottom = H * kPlateBottom;
    auto plate = engine::addRect(&view(), W / 2, (top + bottom) / 2, W, bottom - top);
    const Rgb& menu = currentColourSet(s).menu;
    plate->setFill(brand ? skinPaint(app_, skin::UIAuxGradient, menu) : engine::Paint::solid(toColor(menu)));
    // Opaque: the home's controls showing through read as rows of the panel.
    plate->setName("menu_plate");
    // The plate is not a way through to the screen beneath.
    plate->addTouchListener([](const engine::TouchEvent&) { return true; }, scope());

    const float barH = topBarHeight(H);
    if (auto logo =
            addPicture(e, &view(), brand ? campaignPicture(s, "UIMainMenuLogo_") : "", folder + "logo.png", 150, 44))
        logo->setPosition(W / 2, barH / 2);

    for (std::size_t i = 0; i < kMenuRows.size(); ++i) {
        const MenuRow& row = kMenuRows[i];
        const float y = H * kFirstRowY + kRowHeight * static_cast<float>(i);
        engine::ButtonOptions b;
        b.id = row.id;
        b.shape = engine::ButtonShape::rect;
        b.width = W;
        b.height = kRowHeight;
        b.fillDefault = {1, 1, 1, 0};
        b.fillOver = {1, 1, 1, 0.18f};
        b.strokeDefault = b.strokeOver = {1, 1, 1, 0};
        b.onRelease = [this, &row](engine::Button&, const engine::TouchEvent&) { pickRow(row); };
        auto button = engine::addButton(e, &view(), std::move(b), W / 2, y);
        button->setHitTestable(true);
        if (auto icon = e.addImage(&view(), folder + row.icon, kIconSize, kIconSize)) icon->setPosition(kIconX, y);
        CaptionStyle style{s.tipografia.bold[s.indexGame.value_or(kSkinMunchora)], 18};
        style.align = engine::TextAlign::left;
        if (auto caption = addCaption(e, view(), row.caption, style, 0, y)) {
            caption->setAnchor(0, 0.5f);
            caption->setX(kCaptionX);
        }
    }

    // Over the bar's menu button, so a press there closes the panel instead of opening another.
    engine::ButtonOptions c;
    c.defaultFile = folder + "blue_button_normal@2x.png";
    c.overFile = folder + "blue_button_highlighted@2x.png";
    c.width = W * kCloseWidth;
    c.height = kCloseHeight;
    c.onRelease = [this](engine::Button&, const engine::TouchEvent&) { close(); };
    auto closeButton = engine::addButton(e, &view(), std::move(c), W * kCloseWidth / 2, kCloseHeight / 2);
    closeButton->setAlpha(0.02f);
    closeButton->setHitTestable(true);

    auto strip = engine::addRect(&view(), W / 2, (H * kStripTop + H) / 2, W, H - H * kStripTop);
    strip->setFill(0, 0, 0, 0);
    strip->setHitTestable(true);
    strip->setName("menu_close_strip");
    stripListener_ = strip->addTouchListener(
        [this](const engine::TouchEvent& t) {
            if (t.phase == engine::TouchPhase::began) close();
            return true;
        },
        scope());
}

void MenuOverlay::close() {
    if (!isUp()) return;
    // The strip listens no more while the panel fades.
    for (const auto& child : view().children())
        if (child->name() == "menu_close_strip") child->removeTouchListener(stripListener_);
    manager().closeOverlay("fade", 200);
}

void MenuOverlay::pickRow(const MenuRow& row) {
    if (!isUp()) return;
    // The panel is gone before the next screen is asked for; this object lives until the
    // next frame, but nothing below reads it.
    App& app = app_;
    engine::SceneManager& sm = manager();
    sm.closeOverlay();
    app.mixpanel().trackEvent(row.event);
    if (sm.currentSceneId() == row.scene) return;
    // The host goes before the row's screen is built, as every screen leaves (so the two
    // are never on the stage together and the new one's names are its own).
    sm.unloadScene(sm.currentSceneId());
    sm.changeScene(row.scene);
}

} // namespace plinkora
