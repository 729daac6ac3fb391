// Engine-internal pieces shared by the core, the backends and the drawing code:
// textures, the draw context, the text system and the backend interface.
#pragma once

#include "engine/display_object.hpp"
#include "engine/engine.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace engine::detail {

// A GPU (or software) texture. The engine destroys every live texture before its
// renderer, so an object outliving the engine holds an empty texture, never a dangling one.
struct Texture {
    // Made from `pixels` at the first draw (see sdl()).
    mutable SDL_Texture* tex = nullptr;
    mutable SDL_Surface* pixels = nullptr;
    SDL_Renderer* renderer = nullptr;
    int w = 0, h = 0;
    float variantFactor = 1; // pixels per content unit the file was made for
    // Every pixel opaque (judged on the pixels uploaded, after any mask): such a picture
    // may be copied without blending while nothing makes it see-through.
    bool opaque = false;
    mutable SDL_BlendMode mode = SDL_BLENDMODE_BLEND; // as last set on `tex`
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() {
        if (tex) SDL_DestroyTexture(tex);
        if (pixels) SDL_FreeSurface(pixels);
    }
    bool drawable() const { return tex || pixels; }
    // The renderer's texture, handed the pixels at first use: a picture never drawn (a
    // pressed state, a list row scrolled away) costs its screen's build no upload.
    SDL_Texture* sdl() const;
};

class TextureRegistry {
  public:
    // Takes the surface (freed with the texture). `opaque`: known to be opaque already;
    // otherwise the pixels are looked at.
    std::shared_ptr<Texture> make(SDL_Renderer* r, SDL_Surface* s, float variantFactor = 1, bool opaque = false);
    void invalidateAll();

  private:
    std::vector<std::weak_ptr<Texture>> all_;
};

// True when every pixel of the surface is opaque (no alpha channel, or alpha 255 throughout).
bool surfaceIsOpaque(SDL_Surface* s);

struct DrawContext {
    SDL_Renderer* renderer = nullptr;
    TextureRegistry* textures = nullptr;
    float pixelsPerUnit = 1; // content unit -> output pixel
    SDL_Rect clip{};         // current clip in output pixels
    SDL_Rect output{};       // the whole output in pixels
    bool cleared = false;    // the output was cleared, or the first picture drawn covers it all
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    void setClip(const SDL_Rect& r);
    // The clear is put off until the first thing is drawn: a first opaque picture that
    // covers the whole output makes it needless. Every drawing call comes through here.
    void beginDraw();
    // Filled polygon fan from local points, with paint interpolated over localTop..localBottom.
    void fillPolygon(const Affine& world, const std::vector<SDL_FPoint>& pts, const Paint& paint, float alpha,
                     float localTop, float localBottom);
    // Ring between two outlines of equal point count.
    void fillRing(const Affine& world, const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner,
                  const Color& c, float alpha);
    // Textured quad covering local rectangle `dst` with source pixels `src`.
    void drawTexture(const Affine& world, const Texture& t, const SDL_Rect& src, const Rect& dst, const Paint& tint,
                     float alpha);
};

SDL_Color toSdl(const Color& c, float alpha);
Uint8 toByte(float v);
// The paint's colour at t (0 = top, 1 = bottom).
Color paintAt(const Paint& p, float t);
// Outline of a rounded rectangle (radius clamped to half the smaller side), clockwise,
// with `perCorner` points on each corner.
std::vector<SDL_FPoint> roundedOutline(float x, float y, float w, float h, float r, int perCorner);

struct TextRaster {
    SDL_Surface* surface = nullptr;   // white glyphs on transparent, or null for empty text
    std::shared_ptr<Texture> texture; // the glyphs in `texturePaint`
    Paint texturePaint;
    float w = 0, h = 0; // content units
    float pixelScale = 1;
    TextRaster() = default;
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;
    ~TextRaster() {
        if (surface) SDL_FreeSurface(surface);
    }
};

struct FontChoice {
    std::filesystem::path file;
    bool syntheticItalic = false;
};

class TextSystem {
  public:
    TextSystem(std::filesystem::path resourceDir, const std::map<std::string, std::string>& extra, float pixelScale);
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    FontChoice resolve(const std::string& name);
    // Rasterises `text` (tabs as blanks) at size units; null surface for empty text.
    std::shared_ptr<TextRaster> raster(const std::string& text, const std::string& font, float size, float wrapWidth,
                                       TextAlign align);
    void dropFonts();
    std::size_t openFontCount() const { return fonts_.size(); }
    // Output pixels per content unit the glyphs are made for.
    float pixelScale() const { return pixelScale_; }
    // A new output scale (the window was resized): the fonts and every text's glyphs and
    // texture are dropped; texts rasterise again at the new scale when next drawn or measured.
    void setPixelScale(float pixelScale);
    static std::string normalise(const std::string& name);

  private:
    TTF_Font* open(const FontChoice& f, int px);
    std::filesystem::path findFile(const std::string& file) const;
    std::filesystem::path resourceDir_;
    std::map<std::string, std::string> map_; // normalised name -> file
    std::filesystem::path defaultFace_;
    float pixelScale_;
    std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts_;
    std::vector<std::weak_ptr<TextRaster>> rasters_; // made at the current scale
    bool ttfOk_ = false;
};

// What a backend provides to the engine: a renderer, its output size, events, presenting.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual SDL_Renderer* renderer() = 0;
    virtual int outputW() const = 0;
    virtual int outputH() const = 0;
    // Delivers pending platform input to the engine (touches, keys, window events).
    virtual void pumpEvents(Engine& engine) = 0;
    virtual void present() = 0;
    // Text input (keyboard, IME) on and off, and the caret's place for the IME.
    virtual void setTextInput(bool on) { (void)on; }
    virtual void setTextInputArea(Engine& engine, const Rect& content) {
        (void)engine;
        (void)content;
    }
    // The system browser or mail program; false when the system could not open it.
    virtual bool openUrl(const std::string& url) {
        (void)url;
        return true;
    }
};

std::unique_ptr<Backend> makeHeadlessBackend(int w, int h);
std::unique_ptr<Backend> makeWindowBackend(const EngineConfig& cfg);

// The letter-boxed content rectangle inside an output of ow x oh pixels.
struct Viewport {
    float scale = 1, offX = 0, offY = 0;
};
Viewport letterbox(int ow, int oh, float contentW, float contentH);

} // namespace engine::detail
