// Captions.
#include "app/ui/caption.hpp"

namespace plinkora {

// Copies the style into the engine's text options, then colours the created object; that object
// can be null, so callers must check the result too.
engine::TextPtr addCaption(engine::Engine& engine, engine::Group& parent, const std::string& text,
                           const CaptionStyle& style, float x, float y) {
    engine::TextOptions t;
    t.text = text;
    t.font = style.font;
    t.size = style.size;
    t.wrapWidth = style.wrapWidth;
    t.align = style.align;
    auto caption = engine.addText(&parent, t, x, y);
    if (caption) caption->setFill(style.color);
    return caption;
}

} // namespace plinkora
