// The step loader of both loaders: four step pictures in one place with a caption below,
// the plop that closes the sequence, and the version text; showing a step swaps the picture
// and the caption, showing the finish plays the plop once and then runs the end action.
#pragma once

#include "app/core/styles.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"
#include "engine/image.hpp"
#include "engine/scope.hpp"
#include "engine/text.hpp"

#include <array>
#include <functional>
#include <string>

namespace plinkora {

struct StepLoaderLook {
    std::array<Picture, 4> pictures; // step pictures 1 to 4
    int firstVisible = 0;            // the picture shown from the start (0: none)
    std::string caption;             // caption 1
    std::string appVersion;          // shown as "v" followed by it
    std::string font = font::bold;
    engine::Color captionColor{1, 1, 1, 1};
};

class StepLoader {
  public:
    // Size of a step picture (of the content width), and where the pictures sit (of the height).
    static constexpr float kPictureSize = 0.1875f;
    static constexpr float kCentreYFraction = 0.75f;

    // Builds every element into `parent` (the loader's view), so they go with the loader.
    StepLoader(engine::Engine& engine, engine::Group& parent, const StepLoaderLook& look);

    // Hides the picture shown before, shows picture k (1 to 4) and replaces the caption.
    void showStep(int k, const std::string& caption);
    // Hides the last picture, shows the plop, sets the caption and plays the plop once; at
    // its end the plop removes itself and its listener and `onEnd` runs, unless `owner` ended.
    void showFinish(const std::string& caption, engine::Scope& owner, std::function<void()> onEnd);

    // Picture k (1 to 4), or null when it is missing.
    const engine::ImagePtr& picture(int k) const { return pictures_[static_cast<std::size_t>(k - 1)]; }
    int shownStep() const { return shown_; }
    const engine::TextPtr& caption() const { return caption_; }
    const engine::SpritePtr& plop() const { return plop_; }

  private:
    engine::Engine& engine_;
    std::array<engine::ImagePtr, 4> pictures_;
    engine::TextPtr caption_;
    engine::TextPtr version_;
    engine::SpritePtr plop_;
    int shown_ = 0;
};

} // namespace plinkora
