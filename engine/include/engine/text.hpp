// Text objects: UTF-8 text in a named font, size in content units, colour or gradient,
// alignment, optional wrap width, several lines. Glyphs are rasterised when the text,
// font or size changes and cached until then.
#pragma once

#include "engine/shapes.hpp"

#include <memory>
#include <string>

namespace engine {

namespace detail {
class TextSystem;
struct TextRaster;
} // namespace detail

enum class TextAlign { left, center, right };

struct TextOptions {
    std::string text;
    std::string font;                  // app font name, looked up in the font map; unknown = default face
    float size = 14;                   // content units
    float wrapWidth = 0;               // > 0: lines wrap at this width (and the object is this wide)
    TextAlign align = TextAlign::left; // alignment of lines within the text's width
};

class Text : public Paintable {
  public:
    Text(std::weak_ptr<detail::TextSystem> system, TextOptions opts);
    ~Text() override;

    const std::string& text() const override { return opts_.text; }
    void setText(std::string t);
    const std::string& font() const { return opts_.font; }
    void setFont(std::string font);
    float size() const { return opts_.size; }
    void setSize(float size);
    TextAlign align() const { return opts_.align; }
    void setAlign(TextAlign a);
    float wrapWidth() const { return opts_.wrapWidth; }

    // Measured size in content units (the wrap width when wrapping).
    float width() const override;
    float height() const override;
    void setWidth(float) override {}
    void setHeight(float) override {}
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;

    // Number of times the glyphs were rasterised (the cache is re-filled only on change).
    int rasterCount() const { return rasterCount_; }

  private:
    void ensureRaster() const;
    std::weak_ptr<detail::TextSystem> system_;
    TextOptions opts_;
    mutable std::shared_ptr<detail::TextRaster> raster_;
    mutable bool dirty_ = true;
    mutable int rasterCount_ = 0;
};

using TextPtr = std::shared_ptr<Text>;

} // namespace engine
