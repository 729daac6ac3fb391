// Captions: a line of text placed by its centre, in one of the app's faces, white unless
// said otherwise. Screens write their texts once and place them with this.
#pragma once

#include "engine/engine.hpp"
#include "engine/text.hpp"

#include <string>

namespace plinkora {

struct CaptionStyle {
    std::string font;
    float size = 14;
    engine::Color color{1, 1, 1, 1};
    float wrapWidth = 0; // > 0: lines wrap at this width
    engine::TextAlign align = engine::TextAlign::center;
};

// The caption centred on (x, y) in `parent`, or null when the text cannot be drawn.
engine::TextPtr addCaption(engine::Engine& engine, engine::Group& parent, const std::string& text,
                           const CaptionStyle& style, float x, float y);

} // namespace plinkora
