// The login chooser's frame as the app draws it (software renderer, 640x1136), against
// plain SDL drawing the same pictures and texts at the same places: once with the opaque
// pictures copied unblended (the baseline the engine is held to) and once with every
// picture blended (what the engine did before). Prints the medians and the ratios.
//   bench_login_frame [FRAMES]
#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/settings.hpp"
#include "app/screens/register_scenes.hpp"
#include "support/frame_stats.hpp"

#include "engine/group.hpp"
#include "engine/image.hpp"
#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"
#include "engine/shapes.hpp"
#include "engine/text.hpp"

#include "../engine/src/core/internal.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kW = 640, kH = 1136;

// What the chooser shows, in output pixels, read from its display tree.
struct Shown {
    // Has no default value, so collect() sets it on each path that leads to the push.
    enum class What { picture, text, rect } what;
    std::string source; // picture file, or the text
    std::string font;
    int fontPx = 0;
    Uint32 wrapPx = 0;
    // Read for texts and rectangles; a picture leaves it white and takes its opacity from alpha.
    SDL_Color colour{255, 255, 255, 255};
    SDL_FRect rect{};
    float alpha = 1;
};

// Runs the real app without a window, brings it to the login scene and reads the settled display
// tree once into shown. The app stays alive afterwards, because main times its render() against
// the copies built from that list.
struct Chooser {
    fs::path documents = fs::temp_directory_path() / ("bench-login-" + std::to_string(::getpid()));
    std::unique_ptr<plinkora::App> app;
    std::vector<Shown> shown;

    Chooser() {
        engine::setLogToStdout(false);
        fs::create_directories(documents);
        plinkora::AppOptions o;
        o.engine.headless = true;
        o.engine.screenW = kW;
        o.engine.screenH = kH;
        o.engine.resourceDir = PLK_RESOURCE_DIR;
        o.engine.documentsDir = documents;
        o.fakePlatform = true;
        o.transport = std::make_unique<engine::ScriptedTransport>(); // nothing answers: nothing changes
        auto settings = plinkora::loadSettingsFile(fs::path(PLK_RESOURCE_DIR) / "settings.json");
        app = std::make_unique<plinkora::App>(*settings.settings, std::move(o));
        // changeScene finds the login scene by its id, so the scenes are registered first.
        plinkora::registerScenes(*app);
        app->scenes().changeScene(plinkora::scene_id::login);
        app->engine().advance(3000); // its entrance is over
        collect();
    }
    // The scene is unloaded while the app still exists, and the app goes before its documents
    // folder is deleted. The error code keeps a failed removal from throwing out of a destructor.
    ~Chooser() {
        app->scenes().unloadScene(app->scenes().currentSceneId());
        app.reset();
        std::error_code ec;
        fs::remove_all(documents, ec);
    }

    // Turns the visible pictures, texts and filled rectangles into Shown entries. They are stored
    // in the order of the visit, and PlainSdl draws them in that order, so it decides what covers
    // what.
    void collect() {
        engine::Engine& e = app->engine();
        // Pixels per content unit: a view 320 units wide would give 640 / 320 = 2.
        const float k = static_cast<float>(kW) / e.viewWidth();
        // Used only to find the font file behind each text's font, so that plain SDL can open the
        // same one.
        engine::detail::TextSystem fonts(PLK_RESOURCE_DIR, {}, k);
        e.visit([&](engine::DisplayObject& o, int) {
            float alpha = 1;
            // Walks from the object up to the root. A hidden ancestor hides the object too, and
            // the alphas multiply: 0.5 inside a group of 0.5 counts as 0.25.
            for (const engine::DisplayObject* p = &o; p; p = p->parent()) {
                // Leaves only this call for this object; the visit goes on with the next.
                if (!p->visible()) return;
                alpha *= p->alpha();
            }
            if (alpha <= 0) return;
            const engine::Rect b = o.contentBounds();
            Shown s;
            s.rect = SDL_FRect{b.x * k, b.y * k, b.w * k, b.h * k};
            s.alpha = alpha;
            if (auto* img = dynamic_cast<engine::Image*>(&o)) {
                s.what = Shown::What::picture;
                s.source = img->source();
            } else if (auto* t = dynamic_cast<engine::Text*>(&o)) {
                // SDL_ttf makes no surface for a text without width, and PlainSdl reads the size
                // of the surface it gets.
                if (t->text().empty()) return;
                s.what = Shown::What::text;
                s.source = t->text();
                s.font = fonts.resolve(t->font()).file.string();
                // Rounded to whole pixels, the unit in which PlainSdl opens the font: size 16.5 at
                // scale 2 opens at 33.
                s.fontPx = static_cast<int>(std::lround(t->size() * k));
                s.wrapPx = static_cast<Uint32>(std::lround(t->wrapWidth() * k));
                s.colour = engine::detail::toSdl(t->fill().top, 1);
            } else if (auto* r = dynamic_cast<engine::RectShape*>(&o)) {
                if (r->fill().top.a <= 0) return;
                s.what = Shown::What::rect;
                // A rectangle has no texture to carry an alpha, so the inherited alpha goes into
                // its colour here.
                s.colour = engine::detail::toSdl(r->fill().top, alpha);
            } else {
                // Groups and other kinds draw nothing in the comparison; a group's effect is
                // already in the alpha of its children.
                return;
            }
            shown.push_back(s);
        });
    }
};

// Built on the first call. As a static it is destroyed after main returns, later than the two
// PlainSdl objects in main.
Chooser& chooser() {
    static Chooser c;
    return c;
}

// Plain SDL: the same pictures from their files, the same texts rasterised once, drawn
// into a target of its own.
class PlainSdl {
  public:
    // Prepares each entry of the chooser before any timing, so that frame() only copies and fills.
    // copyOpaque selects the baseline in which opaque pictures overwrite what lies below them.
    explicit PlainSdl(bool copyOpaque) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        r_ = SDL_CreateSoftwareRenderer(target_);
        TTF_Init();
        for (const Shown& s : chooser().shown) {
            Item it;
            it.rect = s.rect;
            it.colour = s.colour;
            if (s.what == Shown::What::picture) {
                SDL_Surface* raw = IMG_Load(s.source.c_str());
                // Brought to the target's own pixel format, so drawing needs no conversion between
                // formats.
                SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                const bool opaque = engine::detail::surfaceIsOpaque(argb);
                it.tex = SDL_CreateTextureFromSurface(r_, argb);
                SDL_SetTextureScaleMode(it.tex, SDL_ScaleModeLinear);
                // Copying is right only when each pixel replaces what is below. An opaque picture
                // shown at alpha 0.5 still has to blend, or the background would not show through.
                SDL_SetTextureBlendMode(it.tex, copyOpaque && opaque && s.alpha >= 1 ? SDL_BLENDMODE_NONE
                                                                                     : SDL_BLENDMODE_BLEND);
                SDL_SetTextureAlphaMod(it.tex, engine::detail::toByte(s.alpha));
                SDL_FreeSurface(argb);
                SDL_FreeSurface(raw);
            } else if (s.what == Shown::What::text) {
                TTF_Font* font = TTF_OpenFont(s.font.c_str(), s.fontPx);
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended_Wrapped(font, s.source.c_str(), s.colour, s.wrapPx);
                it.tex = SDL_CreateTextureFromSurface(r_, glyphs);
                SDL_SetTextureBlendMode(it.tex, SDL_BLENDMODE_BLEND);
                // The size comes from the rendered glyphs and not from the tree, so the copy is
                // not stretched; the position stays as collected.
                it.rect.w = static_cast<float>(glyphs->w);
                it.rect.h = static_cast<float>(glyphs->h);
                SDL_FreeSurface(glyphs);
                TTF_CloseFont(font);
            }
            // A rectangle arrives here with tex still null, which is how frame() knows that it has
            // to fill and not copy.
            items_.push_back(it);
        }
        // The first picture covers the whole target: with it copied, no clear is needed.
        covered_ = copyOpaque && !items_.empty() && items_.front().rect.w >= kW && items_.front().rect.h >= kH;
    }
    // Textures are destroyed before the renderer, and the renderer before its surface. SDL_ttf
    // counts its TTF_Init calls, so the first instance to go does not shut the library down for
    // the other.
    ~PlainSdl() {
        for (const Item& it : items_)
            if (it.tex) SDL_DestroyTexture(it.tex);
        TTF_Quit();
        SDL_DestroyRenderer(r_);
        SDL_FreeSurface(target_);
    }
    // Clears only when no opaque picture fills the target, then draws the items in their stored
    // order, later ones on top.
    void frame() {
        if (!covered_) {
            SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
            SDL_RenderClear(r_);
        }
        for (const Item& it : items_) {
            if (it.tex) {
                SDL_RenderCopyF(r_, it.tex, nullptr, &it.rect);
            } else {
                // Set for each fill, because a rectangle's colour may be translucent.
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r_, it.colour.r, it.colour.g, it.colour.b, it.colour.a);
                SDL_RenderFillRectF(r_, &it.rect);
            }
        }
        // Ends any queueing in SDL, so the pixels are written before timed() stops its clock.
        SDL_RenderFlush(r_);
    }

  private:
    struct Item {
        SDL_Texture* tex = nullptr;
        SDL_FRect rect{};
        SDL_Color colour{};
    };
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    std::vector<Item> items_;
    bool covered_ = false;
};

// Wall time of one call in milliseconds. The call through std::function costs the same on each
// side compared.
double timed(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

// The three frames are drawn in turn, each first in its turn, thousands of times; each ratio is taken
// pair by pair (so a drift in the shared machine's speed touches both sides alike) and its
// median printed with the medians of the frames.
int main(int argc, char** argv) {
    // Never fewer than 100 frames. An argument that is not a number reads as 0 and so gives 100 as
    // well.
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    Chooser& c = chooser();
    // texts counts everything that is not a picture, rectangles included, as the printed line
    // says.
    std::size_t pictures = 0, texts = 0;
    for (const Shown& s : c.shown)
        (s.what == Shown::What::picture ? pictures : texts) += 1;
    engine::Engine& e = c.app->engine();
    PlainSdl copied(true), blended(false);
    for (int i = 0; i < 50; ++i) { // warm-up
        e.render();
        copied.frame();
        blended.frame();
    }
    std::vector<double> app, plain, all, appRatio, blendRatio;
    for (int i = 0; i < frames; ++i) {
        // Each goes first in turn: whichever follows another meets its caches.
        double a = 0, p = 0, b = 0;
        // Each of the three stores into its own variable, so the ratios below come out right
        // whatever order they ran in.
        const auto drawApp = [&] { a = timed([&] { e.render(); }); };
        const auto drawCopied = [&] { p = timed([&] { copied.frame(); }); };
        const auto drawBlended = [&] { b = timed([&] { blended.frame(); }); };
        // Each row is the one before it moved on by one place, so over three frames each renderer
        // runs once first, once second and once third.
        const std::function<void()> turns[3][3] = {
            {drawApp, drawCopied, drawBlended}, {drawCopied, drawBlended, drawApp}, {drawBlended, drawApp, drawCopied}};
        for (const auto& turn : turns[i % 3])
            turn();
        app.push_back(a);
        plain.push_back(p);
        all.push_back(b);
        // Both times come from the same pass: 3 ms against 2 ms gives 1.5, even if the machine is
        // slower in the next one.
        appRatio.push_back(a / p);
        blendRatio.push_back(b / p);
    }
    std::printf("login chooser: %zu pictures, %zu texts and rectangles, 640x1136, software renderer; %d frames "
                "of each\n",
                pictures, texts, frames);
    std::printf("median app frame: %.3f ms; plain SDL, opaque pictures copied: %.3f ms; plain SDL, all blended: "
                "%.3f ms\n",
                plkbench::median(app), plkbench::median(plain), plkbench::median(all));
    // These are medians of the ratios, so they can differ slightly from the quotient of the
    // medians printed above.
    std::printf("ratio app / plain SDL with the opaque pictures copied: %.2fx (median of pairs); all blended / "
                "opaque copied: %.2fx\n",
                plkbench::median(appRatio), plkbench::median(blendRatio));
    return 0;
}
