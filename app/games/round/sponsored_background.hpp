// The round background and the sponsored backdrops: a sponsored campaign replaces the
// round's background picture with its own and can animate layered pictures behind the play
// area with its `bgEffect`, "mask" (a layer that slides up, uncovering the one beneath) or
// "slide_up" (layers that scroll up one unit a frame and wrap to the bottom).
#pragma once

#include "app/games/round/round_rules.hpp"

#include "engine/image.hpp"
#include "engine/listener_id.hpp"
#include "engine/scenes.hpp"

#include <string>
#include <vector>

namespace plinkora {

class App;

inline constexpr std::int64_t kMaskSlideMs = 240000;

// The mask's bottom layer by the die thrown when the view is built: 2 gives "fondo_3",
// 3 gives "fondo_4", any other throw "fondo_5".
int maskBottomLayer(int die);
// One frame of the "slide_up" scroller over the layers' centres (content units from the
// top): a layer wholly above the screen (centre at or above -H/2) first jumps to
// (wrap + n - 1) heights, then every layer moves up one unit. `wrap` is 0.5 in munchora
// (edge to edge) and 0.45 in blipdash (5 % overlap).
void slideUpStep(std::vector<float>& centres, float viewH, float wrap);

class SponsoredBackground {
  public:
    SponsoredBackground(App& app, engine::Scene& owner, GameKind game);

    // At show "will", before anything else of the view: the round background and, for a
    // sponsored campaign (blipdash: with all its pictures present), the effect's layers.
    void build();
    // When play starts. Munchora: once per round scene; blipdash: at every touch that starts
    // play (a further mask slide beside the one under way; the scroller starts again).
    void start();
    // At codeGame (slide_up) and at the round's removal.
    void stopScroller();
    bool scrollerRunning() const { return scroller_.value != 0; }

    // "mask", "slide_up", or "" when no effect was built.
    const std::string& effect() const { return effect_; }
    const engine::ImagePtr& picture() const { return picture_; }
    // The effect's layers: mask bottom to top (bottom, fondo_2, fondo_1); slide_up 1 to n.
    // A missing picture leaves a null entry.
    const std::vector<engine::ImagePtr>& layers() const { return layers_; }
    const std::vector<float>& slideCentres() const { return centres_; }
    int maskDie() const { return die_; }

  private:
    void buildMask(const std::string& campaignID);
    void buildSlideUp(const std::string& campaignID, int count);
    void scrollFrame();
    engine::ImagePtr addLayer(const std::string& name);

    App& app_;
    engine::Scene& owner_;
    GameKind game_;
    engine::ImagePtr picture_;
    std::vector<engine::ImagePtr> layers_;
    std::vector<float> centres_; // slide_up: every layer's centre, a missing picture's too
    std::string effect_;
    engine::ListenerId scroller_;
    bool started_ = false;
    int die_ = 0;
};

} // namespace plinkora
