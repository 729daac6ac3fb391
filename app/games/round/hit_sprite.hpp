// The six-frame bursts of the orbizoom and blipdash rounds (orbizoom's hits and the ship's
// explosion, blipdash's explosion): a 600 by 400 sheet of three columns and two rows of
// 200 by 200 frames, played once forwards as "die" in 400 ms at scale 0.3, then removed.
#pragma once

#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"
#include "engine/image.hpp"
#include "engine/scope.hpp"

#include <functional>

namespace plinkora {

inline constexpr int kBurstFrames = 6;
inline constexpr int kBurstMs = 400;
inline constexpr float kBurstScale = 0.3f;
inline constexpr const char* kBurstSequence = "die";

// The sheet's layout, in sheet units (a sheet of another pixel size is cut in the same grid).
engine::SheetLayout burstSheetLayout();

class HitSprite {
  public:
    // The burst goes into `layer` (above the scene: the engine's top layer); its end belongs
    // to `owner`. Whatever is still playing is removed with this object.
    HitSprite(engine::Engine& engine, engine::Group& layer, engine::Scope& owner);
    ~HitSprite();
    HitSprite(const HitSprite&) = delete;
    HitSprite& operator=(const HitSprite&) = delete;

    // Plays `sheet` centred on (x, y); a burst of this object still playing is removed first
    // (its end does not run). When the sequence ends the sprite is removed, then `onEnd`
    // runs. False when the sheet cannot be drawn: `onEnd` then runs at once.
    bool play(const Picture& sheet, float x, float y, std::function<void()> onEnd = {});
    // Removes a burst still playing; its end does not run.
    void remove();
    bool playing() const { return sprite_ != nullptr; }
    const engine::SpritePtr& sprite() const { return sprite_; }

  private:
    engine::Engine& engine_;
    engine::Group& layer_;
    engine::Scope& owner_;
    engine::SpritePtr sprite_;
    engine::ListenerId listener_;
};

} // namespace plinkora
