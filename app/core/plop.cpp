// The plop sheet's fixed layout and sequence.
#include "app/core/plop.hpp"

#include <array>
#include <charconv>
#include <string>

namespace plinkora::plop {

// Supplies the sheet's frame rectangles, its one-pass sequence and the number behind a frame name.
// Frame numbers start at 1 in both the sequence and the names, while kFrames is an ordinary
// zero-based array.
engine::SheetLayout getSheet() {
    static constexpr std::array<engine::Rect, kFrameCount> kFrames{{
        {142, 2, 137, 140},
        {141, 144, 137, 140},
        {2, 144, 137, 140},
        {281, 142, 140, 136},
        {2, 2, 138, 140},
        {2, 286, 140, 134},
        {281, 2, 140, 138},
        {144, 286, 138, 134},
    }};
    engine::SheetLayout layout;
    layout.frames.assign(kFrames.begin(), kFrames.end());
    layout.sheetW = kSheetSize;
    layout.sheetH = kSheetSize;
    return layout;
}

engine::SpriteSequence getSequence() {
    engine::SpriteSequence s;
    s.name = std::string(kSequenceName);
    s.start = 1;
    s.count = kFrameCount;
    // Spread over the eight frames this is 37.5 ms each.
    s.time = 300;
    s.loopCount = 1;
    return s;
}

std::optional<int> getFrameIndex(std::string_view name) {
    constexpr std::string_view prefix = "plop_";
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole rest of the name must be the number: "plop_3x" stops before the x, "plop_" has no
    // digits and "plop_9" is past the last frame, so all three give nothing.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || n < 1 || n > kFrameCount)
        return std::nullopt;
    return n;
}

} // namespace plinkora::plop
