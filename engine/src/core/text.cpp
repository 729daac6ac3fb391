// Text objects and the text system: the font map (app font names to font files),
// the font cache and glyph rasterising with SDL_ttf.
#include "internal.hpp"

#include "engine/files.hpp"
#include "engine/json_util.hpp"
#include "engine/log.hpp"
#include "engine/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::detail {

namespace {
// The app's commercial faces cannot ship; these free families stand in for them.
const std::pair<const char*, const char*> kBuiltInFonts[] = {
    {"ProximaNova-Regular", "Lato-Regular.ttf"},
    {"ProximaNova-Bold", "Lato-Bold.ttf"},
    {"ProximaNova-Black", "Lato-Black.ttf"},
    {"ProximaNova-Light", "Lato-Light.ttf"},
    {"ProximaNova-Semibold", "Lato-Semibold.ttf"},
    {"Bemio Italic", "BebasNeue-Regular.otf"},
    {"Bemio", "BebasNeue-Regular.otf"},
    {"Rubrik", "Lato-Regular.ttf"},
    {"Rubrik Regular", "Lato-Regular.ttf"},
    {"Rubrik Light", "Lato-Light.ttf"},
    {"Rubrik Italic", "Lato-Italic.ttf"},
    {"Rubrik Bold", "Lato-Bold.ttf"},
    {"Rubrik Bold Italic", "Lato-BoldItalic.ttf"},
};

// Tried in this order, after the resource directory.
const char* kFontDirs[] = {
    "/usr/share/fonts/truetype/lato",
    "/usr/share/fonts/opentype/bebas-neue",
    "/usr/share/fonts/truetype/dejavu",
};

// The first of these that exists becomes the default face when the font map names no fallback that
// can be found.
const char* kDefaultFaces[] = {
    "/usr/share/fonts/truetype/lato/Lato-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Only `hay` is lowered, so `needle` must be given in lower case.
bool containsNoCase(std::string hay, const std::string& needle) {
    std::transform(hay.begin(), hay.end(), hay.begin(), [](unsigned char c) { return std::tolower(c); });
    return hay.find(needle) != std::string::npos;
}
} // namespace

std::string TextSystem::normalise(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Dropping separators and case makes "Sans-Bold", "sans bold" and "Sans_Bold" all one key,
        // "sansbold". Keys are both stored and looked up in this form.
        if (c == ' ' || c == '-' || c == '_') continue;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

TextSystem::TextSystem(std::filesystem::path resourceDir, const std::map<std::string, std::string>& extra,
                       float pixelScale)
    : resourceDir_(std::move(resourceDir)), pixelScale_(pixelScale > 0 ? pixelScale : 1) {
    // Remembered because open() must not use the library after a failed start, and the destructor
    // balances only a successful one.
    ttfOk_ = TTF_Init() == 0;
    std::string fallbackFile;
    // The map is filled in rising priority: built-in names, then the font map file, then `extra`,
    // each overwriting equal keys of the one before.
    for (const auto& [name, file] : kBuiltInFonts)
        map_[normalise(name)] = file;
    // The first file that can be read settles it: the second is not consulted even when the first
    // turns out not to hold a JSON object.
    for (const char* rel : {"fonts/fontmap.json", "fontmap.json"}) {
        const auto text = readFile(resourceDir_ / rel);
        if (!text) continue;
        // Text that does not parse becomes a null value, which ends in the log line below instead
        // of an exception.
        const nlohmann::json j = decodeJson(*text).value_or(nlohmann::json());
        if (j.is_object()) {
            // Either {"name": "file"} or {"fonts": {"name": {"file": ...}}, "fallback": {"file": ...}}.
            const auto& fonts = j.contains("fonts") && j["fonts"].is_object() ? j["fonts"] : j;
            for (auto& [k, v] : fonts.items()) {
                if (v.is_string())
                    map_[normalise(k)] = v.get<std::string>();
                else if (v.is_object() && v.contains("file") && v["file"].is_string())
                    map_[normalise(k)] = v["file"].get<std::string>();
            }
            if (j.contains("fallback") && j["fallback"].is_object() && j["fallback"].contains("file") &&
                j["fallback"]["file"].is_string())
                fallbackFile = j["fallback"]["file"].get<std::string>();
        } else {
            logLine("[engine] font map unreadable: " + (resourceDir_ / rel).string());
        }
        break;
    }
    for (const auto& [name, file] : extra)
        map_[normalise(name)] = file;
    // A fallback that is not found leaves the default face empty, so the fixed list below still
    // gets its turn.
    if (!fallbackFile.empty()) defaultFace_ = findFile(fallbackFile);
    for (const char* f : kDefaultFaces) {
        // The error_code form makes a failed file check count as absent instead of throwing.
        std::error_code ec;
        if (!defaultFace_.empty()) break;
        if (std::filesystem::exists(f, ec)) defaultFace_ = f;
    }
}

TextSystem::~TextSystem() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    dropFonts();
    if (ttfOk_) TTF_Quit();
}

void TextSystem::dropFonts() {
    for (auto& [k, f] : fonts_)
        TTF_CloseFont(f);
    fonts_.clear();
}

void TextSystem::setPixelScale(float pixelScale) {
    // A scale of zero or less is ignored, which keeps `pixelScale_` positive for the divisions in
    // raster().
    if (pixelScale <= 0 || pixelScale == pixelScale_) return;
    pixelScale_ = pixelScale;
    dropFonts(); // opened at pixel sizes of the old scale
    // Glyphs of the old scale would only be stretched: free them now rather than when each
    // text is next drawn, which for a text off the stage may be never.
    for (auto& w : rasters_) {
        if (auto r = w.lock()) {
            r->texture.reset();
            if (r->surface) SDL_FreeSurface(r->surface);
            r->surface = nullptr;
        }
    }
    // The emptied rasters still carry their old pixelScale; that mismatch is what makes
    // Text::ensureRaster() ask for new ones.
    rasters_.clear();
}

std::filesystem::path TextSystem::findFile(const std::string& file) const {
    std::error_code ec;
    std::filesystem::path p(file);
    // An absolute path is taken as it is or not at all. Relative names go through the resource
    // directory, its fonts folder and then the system directories; an empty path means not found.
    if (p.is_absolute()) return std::filesystem::exists(p, ec) ? p : std::filesystem::path{};
    if (!resourceDir_.empty()) {
        for (auto dir : {resourceDir_, resourceDir_ / "fonts"}) {
            if (std::filesystem::exists(dir / p, ec)) return dir / p;
        }
    }
    for (const char* dir : kFontDirs) {
        if (std::filesystem::exists(std::filesystem::path(dir) / p, ec)) return std::filesystem::path(dir) / p;
    }
    return {};
}

FontChoice TextSystem::resolve(const std::string& name) {
    // Starts from the default face, so an unknown name is logged and still gives a usable font,
    // provided there is a default at all.
    FontChoice out{defaultFace_, false};
    if (name.empty()) return out;
    std::string key = normalise(name);
    auto it = map_.find(key);
    std::filesystem::path found;
    if (it != map_.end()) {
        found = findFile(it->second);
        if (found.empty()) logMissingAsset(it->second);
    } else {
        found = findFile(name); // a font given by file name
        if (found.empty()) logMissingAsset(name);
    }
    if (!found.empty()) out.file = found;
    // A family with no italic face gets a slanted one.
    std::string stem = out.file.stem().string();
    // The requested name is compared with the file really chosen: "Bemio Italic" maps to
    // BebasNeue-Regular, whose name has no italic in it, so the slant is added. An italic name
    // that fell back to an upright default is slanted too.
    if (key.find("italic") != std::string::npos && !containsNoCase(stem, "italic") && !containsNoCase(stem, "oblique"))
        out.syntheticItalic = true;
    return out;
}

TTF_Font* TextSystem::open(const FontChoice& f, int px) {
    if (!ttfOk_ || f.file.empty()) return nullptr;
    // The slant is part of the key because the style is set on the font object itself; upright and
    // slanted text must not share one.
    auto key = std::make_tuple(f.file.string(), px, f.syntheticItalic);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(f.file.c_str(), px);
    // The default face is then cached under the requested key, so a file that cannot be opened is
    // not tried again for each text. The cache owns the font, and the pointer is good until
    // dropFonts().
    if (!font && f.file != defaultFace_ && !defaultFace_.empty()) font = TTF_OpenFont(defaultFace_.c_str(), px);
    if (!font) return nullptr;
    if (f.syntheticItalic) TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    fonts_[key] = font;
    return font;
}

std::shared_ptr<TextRaster> TextSystem::raster(const std::string& text, const std::string& fontName, float size,
                                               float wrapWidth, TextAlign align) {
    auto r = std::make_shared<TextRaster>();
    r->pixelScale = pixelScale_;
    if (rasters_.size() >= 64 && rasters_.size() % 64 == 0)
        std::erase_if(rasters_, [](const std::weak_ptr<TextRaster>& w) { return w.expired(); });
    // Registered before any early return, so setPixelScale() can reach whatever this raster comes
    // to hold. The result itself is never null; a missing surface means nothing to draw.
    rasters_.push_back(r);
    // A size that rounds to no pixels draws nothing and takes no room.
    int px = static_cast<int>(std::lround(std::max(0.0f, size) * pixelScale_));
    if (px <= 0) return r;
    TTF_Font* font = open(resolve(fontName), px);
    if (!font) return r;
    // SDL_ttf draws a tab as a missing glyph; it stands for blank space here.
    std::string shown;
    shown.reserve(text.size());
    // Carriage returns are dropped, so a "\r\n" pair breaks the line once.
    for (char c : text) {
        if (c == '\t')
            shown += "    ";
        else if (c != '\r')
            shown.push_back(c);
    }
    // Set before the check for empty text, so an empty text has no width but is still one line
    // high.
    r->h = static_cast<float>(TTF_FontLineSkip(font)) / pixelScale_;
    if (shown.empty()) return r;
    // Alignment is state on the cached font, which texts of other alignments share, so it is set
    // for each raster.
    TTF_SetFontWrappedAlign(font, align == TextAlign::center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == TextAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap width of 0 makes SDL_ttf break only at newlines.
    Uint32 wrapPx = wrapWidth > 0 ? static_cast<Uint32>(std::lround(wrapWidth * pixelScale_)) : 0;
    // Aligned wrapped glyphs come as wide as the wrap width, mostly transparent pixels that
    // every frame blends again; a text that fits on one line is made as wide as its glyphs
    // and placed by its alignment when drawn.
    if (wrapPx > 0 && shown.find('\n') == std::string::npos) {
        // The measuring call treats the text as a single line, which is why texts with newlines
        // are left out. If measuring fails, the wrap width stays.
        int lineW = 0;
        if (TTF_SizeUTF8(font, shown.c_str(), &lineW, nullptr) == 0 && lineW >= 0 &&
            static_cast<Uint32>(lineW) <= wrapPx)
            wrapPx = 0;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), SDL_Color{255, 255, 255, 255}, wrapPx);
    if (!s) return r;
    r->surface = s;
    // Back to content units: 240 pixels at scale 2 are 120 units wide.
    r->w = static_cast<float>(s->w) / pixelScale_;
    r->h = static_cast<float>(s->h) / pixelScale_;
    return r;
}

} // namespace engine::detail

namespace engine {

// The weak pointer lets a text outlive the text system; it then keeps the raster it has and makes
// no new one.
Text::Text(std::weak_ptr<detail::TextSystem> system, TextOptions opts)
    : Paintable(Kind::text), system_(std::move(system)), opts_(std::move(opts)) {
    if (opts_.size < 0) opts_.size = 0;
    if (opts_.wrapWidth < 0) opts_.wrapWidth = 0;
}

Text::~Text() = default;

// The setters only mark the text as dirty. Glyphs are made at the next draw or measurement, so
// several changes in a row cost one rasterising, and setting an equal value costs none.
void Text::setText(std::string t) {
    if (t == opts_.text) return;
    opts_.text = std::move(t);
    dirty_ = true;
}

void Text::setFont(std::string font) {
    if (font == opts_.font) return;
    opts_.font = std::move(font);
    dirty_ = true;
}

void Text::setSize(float size) {
    // Clamped before comparing, so a negative size on a text of size 0 counts as no change.
    size = std::max(0.0f, size);
    if (size == opts_.size) return;
    opts_.size = size;
    dirty_ = true;
}

void Text::setAlign(TextAlign a) {
    if (a == opts_.align) return;
    opts_.align = a;
    dirty_ = true;
}

void Text::ensureRaster() const {
    auto sys = system_.lock();
    if (!sys) return;
    // The raster is kept unless a setter ran, none exists yet, or the output scale has changed
    // since it was made.
    if (!dirty_ && raster_ && raster_->pixelScale == sys->pixelScale()) return;
    raster_ = sys->raster(opts_.text, opts_.font, opts_.size, opts_.wrapWidth, opts_.align);
    dirty_ = false;
    rasterCount_++;
}

float Text::width() const {
    // A wrapped text reports its full wrap width without making glyphs, even if they are narrower;
    // draw() places them within that width.
    if (opts_.wrapWidth > 0) return opts_.wrapWidth;
    ensureRaster();
    return raster_ ? raster_->w : 0;
}

float Text::height() const {
    ensureRaster();
    return raster_ ? raster_->h : 0;
}

} // namespace engine
