// The plop sprite sheet: frame layout and timing of the eight-frame burst that plays when a
// munchora cookie breaks and that closes both loaders.
#pragma once

#include "engine/image.hpp"

#include <optional>
#include <string_view>

namespace plinkora::plop {

// Pictures laid out as this sheet (a sponsored munchora campaign also downloads one as
// "EndSprite_" followed by its id).
inline constexpr std::string_view kMunchoraSheet = "images/munchora/anim_objects/plop_anim.png";
inline constexpr std::string_view kPlinkoraSheet = "images/plinkora/anim_objects/plop_anim.png";
inline constexpr std::string_view kSequenceName = "plop";
inline constexpr float kSheetSize = 423;
inline constexpr int kFrameCount = 8;

// Eight frame rectangles in the pixels of a 423 x 423 sheet; a sheet of another size
// (a variant, a download) is scaled to them.
engine::SheetLayout getSheet();
// From frame 1, eight frames, 300 ms for the whole pass, played once.
engine::SpriteSequence getSequence();
// "plop_1" to "plop_8" give 1 to 8; any other name nothing.
std::optional<int> getFrameIndex(std::string_view name);

} // namespace plinkora::plop
