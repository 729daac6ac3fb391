// The loaders' progress display.
#include "app/ui/step_loader.hpp"

#include "app/core/plop.hpp"

#include <string>

namespace plinkora {

namespace {
// Layout, as fractions of the content width.
constexpr float kCaptionGap = 0.0375f;     // between the pictures' lower edge and the caption
// Taken from the width for both edges, so the two margins are equal: 6 units at a width of 320.
constexpr float kVersionMargin = 0.01875f; // from the right and bottom edges
constexpr float kCaptionSize = 13;
constexpr float kVersionSize = 10;
constexpr float kPlopScale = 0.5f;
} // namespace

// Builds every part up front and hides what is not wanted yet, so later steps only switch
// visibility and texts. A part that could not be made stays null, and each later use checks for
// that.
StepLoader::StepLoader(engine::Engine& engine, engine::Group& parent, const StepLoaderLook& look) : engine_(engine) {
    const float W = engine.viewWidth();
    const float cx = W / 2;
    const float cy = engine.viewHeight() * kCentreYFraction;
    const float size = W * kPictureSize;
    for (int k = 1; k <= 4; ++k) {
        const Picture& p = look.pictures[static_cast<std::size_t>(k - 1)];
        auto img = engine.addImage(&parent, p.name, size, size, p.base);
        if (img) {
            img->setPosition(cx, cy);
            // A firstVisible of 0 matches no k, so all four pictures start hidden.
            img->setVisible(k == look.firstVisible);
            img->setName("step_picture_" + std::to_string(k));
        }
        // Stored even when null, so that step k stays at index k - 1.
        pictures_[static_cast<std::size_t>(k - 1)] = img;
    }
    shown_ = look.firstVisible;

    engine::TextOptions t;
    t.text = look.caption;
    t.font = look.font;
    t.size = kCaptionSize;
    t.align = engine::TextAlign::center;
    // At a width of 320 a picture is 60 units and the gap 12, which puts the caption 30 + 12 = 42
    // units below the pictures' centre.
    caption_ = engine.addText(&parent, t, cx, cy + size / 2 + W * kCaptionGap);
    if (caption_) {
        caption_->setFill(look.captionColor);
        caption_->setAnchor(0.5f, 0);
        caption_->setName("step_caption");
    }

    if (auto sheet = engine.loadImageSheet(std::string(plop::kPlinkoraSheet), plop::getSheet())) {
        plop_ = engine.addSprite(&parent, sheet, {plop::getSequence()});
        if (plop_) {
            plop_->setSequence(std::string(plop::kSequenceName));
            plop_->setPosition(cx, cy);
            plop_->setScale(kPlopScale, kPlopScale);
            plop_->setVisible(false);
            plop_->setName("plop");
        }
    }

    engine::TextOptions v;
    v.text = "v" + look.appVersion;
    v.font = look.font;
    v.size = kVersionSize;
    version_ = engine.addText(&parent, v, W - W * kVersionMargin, engine.viewHeight() - W * kVersionMargin);
    if (version_) {
        // The bottom right corner is the anchor, so a longer version text grows to the left and
        // keeps its margin.
        version_->setAnchor(1, 1);
        version_->setFill(look.captionColor);
        version_->setName("version");
    }
}

// A k outside 1 to 4 hides the old picture and shows none, which is how showFinish clears the
// place with 0. Hiding comes first, so a repeated k leaves its picture visible.
void StepLoader::showStep(int k, const std::string& caption) {
    if (shown_ >= 1 && shown_ <= 4 && pictures_[static_cast<std::size_t>(shown_ - 1)])
        pictures_[static_cast<std::size_t>(shown_ - 1)]->setVisible(false);
    if (k >= 1 && k <= 4 && pictures_[static_cast<std::size_t>(k - 1)])
        pictures_[static_cast<std::size_t>(k - 1)]->setVisible(true);
    shown_ = k;
    if (caption_) caption_->setText(caption);
}

void StepLoader::showFinish(const std::string& caption, engine::Scope& owner, std::function<void()> onEnd) {
    showStep(0, caption);
    // Bound to the owner once and used by both ways out below, so neither runs the end action
    // after the owner has ended.
    auto end = owner.bind(std::function<void()>(std::move(onEnd)));
    if (!plop_) {
        // Without the sheet there is nothing to wait for: the sequence must still end, but
        // never inside the step that asked for it.
        engine_.timers().schedule(
            0, [end] { end(); }, owner);
        return;
    }
    plop_->setVisible(true);
    // A strong pointer here would let the sprite's own listener keep it alive.
    std::weak_ptr<engine::Sprite> weak = plop_;
    plop_->addSpriteListener(
        [weak, end](const engine::SpriteEvent& ev) {
            if (ev.phase != "ended") return;
            // The sprite is removed before the end action, which may itself leave the screen.
            if (auto s = weak.lock()) s->removeSelf();
            end();
        },
        owner);
    // Started after the listener is in place, so the ended event cannot be missed.
    plop_->play();
}

} // namespace plinkora
