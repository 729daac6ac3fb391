// The six-frame bursts.
#include "app/games/round/hit_sprite.hpp"

namespace plinkora {

// Plays one short burst at a time from a sheet and cleans up after it. play() drops the running
// burst, cuts the new sheet with this layout, adds the sprite and listens for its end; the
// listener then takes the sprite away and runs the caller's callback. remove(), also used by the
// destructor, ends a burst without that callback.
engine::SheetLayout burstSheetLayout() {
    engine::SheetLayout l;
    l.frameW = 200;
    l.frameH = 200;
    l.numFrames = kBurstFrames;
    l.sheetW = 600;
    l.sheetH = 400;
    return l;
}

HitSprite::HitSprite(engine::Engine& engine, engine::Group& layer, engine::Scope& owner)
    : engine_(engine), layer_(layer), owner_(owner) {}

HitSprite::~HitSprite() { remove(); }

bool HitSprite::play(const Picture& sheet, float x, float y, std::function<void()> onEnd) {
    // Done before the sheet is loaded, so the old burst is gone even when the new one cannot be
    // drawn.
    remove();
    engine::SheetPtr s = engine_.loadImageSheet(sheet.name, burstSheetLayout(), sheet.base);
    engine::SpriteSequence seq;
    seq.name = kBurstSequence;
    seq.start = 1;
    seq.count = kBurstFrames;
    seq.time = kBurstMs;
    seq.loopCount = 1;
    sprite_ = s ? engine_.addSprite(&layer_, s, {seq}) : nullptr;
    if (!sprite_) {
        if (onEnd) onEnd();
        return false;
    }
    sprite_->setName("burst");
    sprite_->setPosition(x, y);
    sprite_->setScale(kBurstScale, kBurstScale);
    sprite_->setSequence(kBurstSequence);
    // Kept only to compare addresses in the listener: an end that arrives for a sprite no longer
    // held is ignored.
    engine::Sprite* mine = sprite_.get();
    listener_ = sprite_->addSpriteListener(
        [this, mine, onEnd = std::move(onEnd)](const engine::SpriteEvent& ev) {
            if (ev.phase != "ended" || sprite_.get() != mine) return;
            // Removed before the end runs, which may start the next burst.
            engine::SpritePtr done = std::move(sprite_);
            listener_ = {};
            done->removeSelf();
            if (onEnd) onEnd();
        },
        owner_);
    sprite_->play();
    return true;
}

void HitSprite::remove() {
    if (!sprite_) return;
    // The listener goes before the sprite does, so taking the sprite away cannot run its end.
    sprite_->removeSpriteListener(listener_);
    listener_ = {};
    sprite_->removeSelf();
    sprite_.reset();
}

} // namespace plinkora
