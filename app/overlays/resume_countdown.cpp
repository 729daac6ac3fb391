// The resume countdown.
#include "app/overlays/resume_countdown.hpp"

#include "app/core/app.hpp"
#include "app/core/skin_game.hpp"
#include "app/ui/ui_colors.hpp"

namespace plinkora {

namespace {
constexpr const char* kCaption = "EL JUEGO EMPEZARÁ EN:";
constexpr int kStart = 3;
constexpr std::int64_t kStepMs = 1000;
constexpr std::int64_t kCloseMs = 300;

// Pictures: the campaign's in the brand look, else the game's own.
constexpr const char* kBackgroundKey = "UIGameSceneBackground_";
constexpr const char* kLogoKey = "UIMainMenuLogo_";
constexpr const char* kBackground = "/overlay/3_game_over_count/countdown_base.png";
constexpr const char* kLogo = "/overlay/1_menu/logo.png";

// Layout, fractions of the content area.
constexpr float kLogoY = 0.17f, kLogoW = 0.6f; // of H and W; the logo keeps its 150 x 44 shape
constexpr float kLogoAspect = 44.0f / 150.0f;
// The figure's glyph sits high in its line: placed lower, it centres in the backdrop's ring (0.57).
constexpr float kCaptionY = 0.4f, kFigureY = 0.61f;
constexpr float kCaptionSize = 21, kFigureSize = 150;
} // namespace

void ResumeCountdown::onShowWill() {
    count_ = kStart;
    ended_ = false;
}

void ResumeCountdown::buildView() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    const bool brand = brandLook();
    auto base = fullScreenRect(ui_color::veil, 0.9f);
    if (brand)
        if (auto paint = getGradientColor(app_.files(), app_.state(), skin::UIAuxGradient)) base->setFill(*paint);
    base->setName("countdown_veil");
    if (auto bg = picture(brand, kBackgroundKey, kBackground, W, H, W / 2, H / 2)) bg->setName("countdown_base");
    if (auto logo = picture(brand, kLogoKey, kLogo, W * kLogoW, W * kLogoW * kLogoAspect, W / 2, H * kLogoY))
        logo->setName("countdown_logo");
    caption(kCaption, CaptionStyle{font::black, kCaptionSize, {1, 1, 1, 1}, W * 0.9f}, W / 2, H * kCaptionY);
    figure_ =
        caption(std::to_string(count_), CaptionStyle{font::black, kFigureSize, {1, 1, 1, 1}}, W / 2, H * kFigureY);
    if (figure_) figure_->setName("countdown_figure");
    e.timers().schedule(
        kStepMs, [this](const engine::TimerEvent& t) { step(t.count); }, showing(), kStart);
}

void ResumeCountdown::step(int firing) {
    count_ = kStart - firing;
    if (figure_) figure_->setText(std::to_string(count_));
    if (count_ > 0) return;
    ended_ = true;
    closeSelf("fade", kCloseMs);
    count_ = kStart;
}

void ResumeCountdown::onHideWill() {
    if (!ended_) return;
    ended_ = false;
    if (RoundHost* r = round()) r->codeGame();
}

} // namespace plinkora
