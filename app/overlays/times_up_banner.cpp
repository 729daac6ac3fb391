// The time's-up banner.
#include "app/overlays/times_up_banner.hpp"

#include "app/core/app.hpp"
#include "app/ui/ui_colors.hpp"

namespace plinkora {

namespace {
constexpr std::int64_t kShownMs = 1500, kFadeMs = 300;
constexpr float kVeilAlpha = 0.6f;
constexpr float kShadowOffset = 4;
constexpr float kTextY = 0.45f, kTextSize = 50, kWrap = 0.9f;
constexpr const char* kFont = "Bemio Italic";
} // namespace

// The campaign's text is used only in the brand look and when its record exists and carries one;
// every other case falls through to the built-in text.
std::string TimesUpBanner::text() const {
    if (brandLook())
        if (const CampaignRecord* r = currentRecord(); r && r->game_texts.timesUpText)
            return *r->game_texts.timesUpText;
    return kTimesUpText;
}

void TimesUpBanner::buildView() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    // Each build arms end() again; left true from an earlier run, it would make end() return at
    // once.
    ended_ = false;
    auto veil = fullScreenRect(ui_color::veil, kVeilAlpha);
    veil->setName("times_up_veil");
    const std::string t = text();
    const CaptionStyle style{kFont, kTextSize, {1, 1, 1, 1}, W * kWrap};
    CaptionStyle shadowStyle = style;
    shadowStyle.color = {0, 0, 0, 1};
    // Made before the front text so that it lies beneath it, 4 units to the right and down.
    auto shadow = caption(t, shadowStyle, W / 2 + kShadowOffset, H * kTextY + kShadowOffset);
    auto front = caption(t, style, W / 2, H * kTextY);
    if (shadow) shadow->setName("times_up_shadow");
    if (front) front->setName("times_up_text");

    engine::Transitions& tr = e.transitions();
    // Each fade waits 1500 ms and then runs 300 ms, so the end comes 1800 ms after building, the
    // same sum the timer below uses.
    auto fade = [&](const engine::DisplayPtr& obj, std::function<void(engine::DisplayObject&)> done) {
        engine::TransitionParams p;
        p.time = kFadeMs;
        p.delay = kShownMs;
        p.alpha = 0;
        p.onComplete = std::move(done);
        tr.to(obj, std::move(p), showing());
    };
    fade(veil, {});
    if (shadow) fade(shadow, {});
    // The text's fade ends the banner; without a text (no face to draw it) the veil's does.
    if (front)
        fade(front, [this](engine::DisplayObject&) { end(); });
    else
        e.timers().schedule(
            kShownMs + kFadeMs, [this] { end(); }, showing());
}

void TimesUpBanner::end() {
    if (ended_) return;
    ended_ = true;
    // Taken before the close is asked for, so nothing after closeSelf reads a member of this
    // banner.
    App& app = app_;
    closeSelf("fade", overlay_fade::close);
    // Right after asking to close: the chooser's overlay replaces the closing banner.
    app.munchoraEntryPoints().gotoGameOver();
}

} // namespace plinkora
