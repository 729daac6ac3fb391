// engine-gallery: pages showing every display kind, in a window (tap or any key for the
// next page) or headless with --screenshot FILE.png [--page N]. Pages come from the
// registry of gallery_pages.hpp; the drawing pages are here.
#include "gallery_pages.hpp"

#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace engine::gallery {

namespace {
// Built on the first call, so a registration object in another file finds a live vector even when
// it runs before this file's own statics; a vector at namespace scope might not exist yet.
std::vector<Page>& registry() {
    static std::vector<Page> pages; // filled during static initialisation, in any file order
    return pages;
}
} // namespace

// Names are not checked for duplicates: two pages with the same name are both kept and listed.
void registerGalleryPage(std::string name, PageBuilder build, int order) {
    registry().push_back(Page{std::move(name), std::move(build), order});
}

// Sorts a copy, so the registry keeps its registration order; the stable sort also leaves pages
// equal in order and name in that order.
std::vector<Page> galleryPages() {
    std::vector<Page> pages = registry();
    std::stable_sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return pages;
}

} // namespace engine::gallery

namespace {

// The gallery makes its own pictures so it needs no art.
void writePng(const fs::path& p, int w, int h, const std::function<Uint32(int, int)>& paint) {
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < h; ++y) {
        // The pitch is a row's length in bytes and may exceed w * 4, so the row is found on a byte
        // pointer before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x)
            row[x] = paint(x, y);
    }
    IMG_SavePNG(s, p.c_str());
    SDL_FreeSurface(s);
}

void makeArt(const fs::path& dir) {
    // Squares of 8 pixels here and of 16 in the double-size file give the same 8 by 8 board, so
    // the two files differ only in density.
    writePng(dir / "checker.png", 64, 64,
             [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xffe0e0e0u : 0xff3060c0u; });
    writePng(dir / "checker@2x.png", 128, 128,
             [](int x, int y) { return ((x / 16 + y / 16) % 2) ? 0xffe0e0e0u : 0xff3060c0u; });
    // Red grows with x and green with y; the largest value is 127 * 2 = 254, so neither spills
    // into the next channel.
    writePng(dir / "face.png", 128, 128, [](int x, int y) {
        return 0xff000000u | (static_cast<Uint32>(x * 2) << 16) | (static_cast<Uint32>(y * 2) << 8) | 0x80u;
    });
    // Both colours are opaque, so the disc is told from its surroundings by white against black
    // and not by alpha.
    writePng(dir / "round_mask.png", 64, 64, [](int x, int y) {
        int dx = x - 32, dy = y - 32;
        return dx * dx + dy * dy < 30 * 30 ? 0xffffffffu : 0xff000000u;
    });
    const Uint32 colours[8] = {0xffff4040, 0xffff9900, 0xffffee00, 0xff40dd40,
                               0xff40c0ff, 0xff4060ff, 0xffa040ff, 0xffff40c0};
    // Eight cells of 40 pixels, four to a row, each with a larger disc on a transparent ground.
    // Pixel (50, 45) is in column 1 of row 1, so f is 5 and the radius 16; f = 7 gives 20, which
    // just fills its cell.
    writePng(dir / "sheet.png", 160, 80, [&](int x, int y) {
        int f = (y / 40) * 4 + x / 40;
        int dx = x % 40 - 20, dy = y % 40 - 20;
        int r = 6 + f * 2;
        return dx * dx + dy * dy < r * r ? colours[f] : 0x00000000u;
    });
}

TextPtr label(Engine& e, Group* g, const std::string& s, float x, float y, float size = 11) {
    auto t = e.addText(g, {s, "ProximaNova-Regular", size}, x, y);
    t->setFill(0.8f, 0.8f, 0.8f);
    return t;
}

void pageShapes(Engine& e, Group* g) {
    label(e, g, "Shapes", 160, 20, 18);
    auto r = addRect(g, 60, 70, 80, 50);
    r->setFill(0.9f, 0.2f, 0.2f);
    label(e, g, "rect", 60, 105);
    auto rr = addRoundedRect(g, 160, 70, 80, 50, 14);
    rr->setFill(0.2f, 0.7f, 0.3f);
    rr->setStrokeColor(1, 1, 1);
    rr->setStrokeWidth(3);
    label(e, g, "rounded + stroke", 160, 105);
    auto c = addCircle(g, 260, 70, 28);
    c->setFill(0.2f, 0.4f, 0.9f);
    label(e, g, "circle", 260, 105);
    auto grad = addRect(g, 60, 170, 80, 60);
    grad->setFillGradient({1, 0.8f, 0.1f, 1}, {0.8f, 0.1f, 0.4f, 1});
    label(e, g, "gradient", 60, 212);
    auto rot = addRect(g, 160, 170, 60, 30);
    rot->setFill(0.9f, 0.6f, 0.1f);
    rot->setRotation(30);
    label(e, g, "rotated 30", 160, 212);
    auto al = addRect(g, 260, 170, 60, 60);
    al->setFill(1, 1, 1);
    al->setAlpha(0.4f);
    label(e, g, "alpha 0.4", 260, 212);
    // Each start is 8 lower than the last but each end 12 lower, so the lines fan out: the fifth
    // runs from y 282 to 298 and is 5 wide.
    for (int i = 0; i < 5; ++i) {
        auto l = addLine(g, 20, 250.0f + i * 8, 300, 250.0f + i * 8 + i * 4);
        l->setStrokeWidth(1.0f + i);
        l->setStrokeColor(0.3f + 0.15f * i, 0.8f, 1);
    }
    label(e, g, "lines", 160, 300);
    auto box = addContainer(g, 200, 60);
    box->setPosition(160, 360);
    // The stripes span x from -200 to 190 and are 100 high, more than the 200 by 60 container can
    // hold, so what is missing on screen shows the clipping.
    for (int i = 0; i < 8; ++i) {
        auto s = addRect(box.get(), -180.0f + i * 50, 0, 40, 100);
        s->setFill(i % 2 ? 0.9f : 0.2f, 0.5f, i % 2 ? 0.2f : 0.9f);
    }
    label(e, g, "clipping container", 160, 400);
    auto nested = addGroup(g);
    nested->setPosition(160, 470);
    nested->setScale(0.8f, 0.8f);
    auto anchorDemo = addRect(nested.get(), 0, 0, 120, 40);
    // The anchor puts the middle of the left edge, not the centre, on the group's origin, which
    // the red dot marks. Scaled by 0.8, the 120 wide rect covers 96, from x 160 to 256.
    anchorDemo->setAnchor(0, 0.5f);
    anchorDemo->setFill(0.5f, 0.5f, 0.6f);
    addCircle(nested.get(), 0, 0, 4)->setFill(1, 0, 0);
    label(e, g, "group scaled 0.8, rect anchored left", 160, 500);
}

void pageText(Engine& e, Group* g) {
    label(e, g, "Texts", 160, 20, 18);
    const char* fonts[] = {"ProximaNova-Regular", "ProximaNova-Bold", "ProximaNova-Black", "bemio italic",
                           "Rubrik Light",        "Rubrik-Bold",      "Rubrik Bold Italic"};
    // A running position that each block moves on: seven fonts at 26 apart bring it from 55 to
    // 237, and whatever is added in between pushes the rest down.
    float y = 55;
    for (const char* f : fonts) {
        auto t = e.addText(g, {std::string(f) + ": ¡Hola! ¿Qué tal? ñ", f, 15}, 160, y);
        t->setFill(1, 1, 1);
        y += 26;
    }
    auto grad = e.addText(g, {"GRADIENTE", "ProximaNova-Black", 40}, 160, y + 14);
    grad->setFillGradient({1, 0.9f, 0.2f, 1}, {0.9f, 0.2f, 0.1f, 1});
    y += 60;
    auto tab = e.addText(g, {"tab:\t[blank]", "ProximaNova-Regular", 14}, 160, y);
    tab->setFill(0.6f, 0.9f, 1);
    y += 30;
    const char* para = "Una frase larga que se corta en varias lineas dentro de su ancho.";
    TextAlign aligns[] = {TextAlign::left, TextAlign::center, TextAlign::right};
    for (TextAlign a : aligns) {
        // Added before the text so that it lies beneath it, and as wide as the text's wrap width,
        // so each alignment can be judged against its edges.
        auto frame = addRect(g, 160, y + 25, 220, 54);
        frame->setFill(0.15f, 0.15f, 0.2f);
        auto t = e.addText(g, {para, "ProximaNova-Regular", 13, 220, a}, 160, y + 25);
        t->setFill(0.9f, 0.9f, 0.7f);
        y += 64;
    }
    auto multi = e.addText(g, {"uno\ndos\ntres", "Rubrik-Bold", 14, 0, TextAlign::center}, 160, y + 20);
    multi->setFill(0.7f, 1, 0.7f);
}

void pagePictures(Engine& e, Group* g) {
    label(e, g, "Pictures, masks, sprites", 160, 20, 18);
    // A picture that cannot be loaded gives a null pointer, so each one is tested before it is
    // used.
    if (auto a = e.addImage(g, "checker.png", 64, 64)) a->setPosition(60, 80);
    label(e, g, "picture (variant)", 60, 122);
    if (auto b = e.addImage(g, "checker.png", 64, 64)) {
        b->setPosition(160, 80);
        b->setFill(0.5f, 0.5f, 0.5f);
    }
    label(e, g, "tint 0.5", 160, 122);
    if (auto c = e.addImage(g, "checker.png", 64, 64)) {
        c->setPosition(260, 80);
        c->setRotation(20);
        c->setAlpha(0.6f);
    }
    label(e, g, "rotated, alpha", 260, 122);
    if (auto f = e.addImage(g, "face.png", 80, 80)) {
        f->setPosition(90, 200);
        e.setImageMask(*f, "round_mask.png", 1.2f, 1.2f);
    }
    label(e, g, "picture mask", 90, 250);
    // This is the copy of face.png that main puts in the documents folder before the engine
    // starts.
    if (auto d = e.addImage(g, "download_k_7", 80, 80, ImageBase::documents)) d->setPosition(230, 200);
    label(e, g, "documents, no extension", 230, 250);
    // Must match the cells makeArt draws in sheet.png: 160 by 80 pixels hold four columns and two
    // rows of 40.
    SheetLayout grid;
    grid.frameW = 40;
    grid.frameH = 40;
    grid.numFrames = 8;
    auto sheet = e.loadImageSheet("sheet.png", grid);
    for (int i = 0; i < 8; ++i) {
        auto s = e.addSprite(g, sheet, {{"grow", {}, 1, 8, 800, 0}});
        if (!s) break;
        s->setPosition(30.0f + i * 37, 320);
        // Frames count from 1, so i = 0 to 7 selects 1 to 8; these sprites are not played and each
        // stays on its own frame.
        s->setFrame(i + 1);
    }
    label(e, g, "sheet frames 1-8", 160, 350);
    auto playing = e.addSprite(g, sheet, {{"grow", {}, 1, 8, 800, 0}});
    if (playing) {
        playing->setPosition(160, 400);
        playing->setScale(1.5f, 1.5f);
        playing->play();
    }
    label(e, g, "sprite playing", 160, 440);
    // Here the null result is the thing shown: the caption appears only if the missing file gave
    // no object.
    if (!e.addImage(g, "not_there.png", 10, 10)) label(e, g, "missing picture: no object", 160, 480);
}

// Wraps a plain drawing function as a page builder. The empty state is enough because what these
// pages draw belongs to the view and goes with it.
gallery::PageBuilder drawn(void (*page)(Engine&, Group*)) {
    return [page](gallery::PageContext& c) {
        page(c.engine, &c.view);
        return gallery::PageState{};
    };
}

const gallery::GalleryPageRegistration kShapes{"shapes", drawn(pageShapes), 0};
const gallery::GalleryPageRegistration kTexts{"texts", drawn(pageText), 1};
const gallery::GalleryPageRegistration kPictures{"pictures", drawn(pagePictures), 2};

} // namespace

// Returns 2 for a bad command line, 1 when there is no renderer or the picture cannot be saved,
// and 0 otherwise. Arguments are read before any file is made, so the usage exit has nothing to
// remove.
int main(int argc, char** argv) {
    const std::vector<gallery::Page> pages = gallery::galleryPages();
    const int pageCount = static_cast<int>(pages.size());
    std::string shot;
    int page = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value fails the i + 1 test and ends in the usage text.
        if (a == "--screenshot" && i + 1 < argc)
            shot = argv[++i];
        else if (a == "--page" && i + 1 < argc)
            page = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: engine-gallery [--screenshot FILE.png] [--page N]\npages:\n");
            for (int p = 0; p < pageCount; ++p)
                std::fprintf(stderr, "  %d  %s\n", p, pages[p].name.c_str());
            return 2;
        }
    }
    // A number out of range falls back to the first page, as does text that atoi reads as 0. The
    // list is never empty, since this file registers three pages itself.
    if (page < 0 || page >= pageCount) page = 0;
    // The process id keeps galleries running at the same time out of each other's folders.
    fs::path tmp = fs::temp_directory_path() / ("engine-gallery-" + std::to_string(::getpid()));
    makeArt(tmp / "res");
    fs::create_directories(tmp / "docs");
    // Needs both steps above: face.png written and the docs folder made.
    fs::copy_file(tmp / "res/face.png", tmp / "docs/download_k_7");

    EngineConfig cfg;
    cfg.headless = !shot.empty();
    cfg.resourceDir = tmp / "res";
    cfg.documentsDir = tmp / "docs";
    cfg.windowTitle = "engine-gallery";
    Engine e(cfg);
    if (!e.ok()) {
        std::fprintf(stderr, "engine-gallery: no renderer\n");
        fs::remove_all(tmp);
        return 1;
    }
    Scope scope; // the gallery's own listeners
    GroupPtr view;
    gallery::PageState state; // held here so that it goes before the engine
    // Replaces the page on screen. The old state goes before its view because it may still hold
    // timers or services that work on objects in that view.
    auto show = [&](int p) {
        state.reset();
        if (view) view->removeSelf();
        view = addGroup(&e.stage());
        // Added first, so it lies under everything the page builder adds.
        auto bg = addRect(view.get(), e.viewWidth() / 2, e.viewHeight() / 2, e.viewWidth(), e.viewHeight());
        bg->setFill(0.08f, 0.08f, 0.1f);
        bg->addTouchListener(
            [&, p](const TouchEvent& ev) {
                // Only notes the wanted page. Calling show here would remove this background while
                // its own touch is being handled; p is copied because it is gone once show
                // returns.
                if (ev.phase == TouchPhase::ended) page = (p + 1) % pageCount;
                return true;
            },
            scope);
        // Lives only until show returns, so a builder may keep the engine and view it refers to,
        // but not the context itself.
        gallery::PageContext ctx{e, *view, !shot.empty()};
        state = pages[p].build(ctx);
    };
    show(page);
    int rc = 0;
    if (!shot.empty()) {
        // The scene pages work out their effect times from this same delay: a fade to be caught at
        // 0.75 is given 300 / 0.75 = 400 ms.
        e.advance(gallery::kScreenshotDelayMs); // let the playing sprite move, effects get half-way
        rc = e.saveScreenshot(shot) ? 0 : 1;
    } else {
        // The page on screen, while page is the one asked for; the listeners change page and the
        // frame listener brings the two together.
        int shown = page;
        e.addPlatformListener(
            [&](const PlatformEvent& ev) {
                // Reacts to the release only, so one key press moves one page however long it is
                // held.
                if (ev.type == PlatformEvent::Type::key && ev.phase == "up") {
                    if (ev.name == "back")
                        e.requestQuit();
                    else
                        page = (page + 1) % pageCount;
                    return true;
                }
                return false;
            },
            scope);
        e.addFrameListener(
            [&] {
                // The rebuild happens here, outside input handling, and once per frame at most:
                // two key releases before it runs move two pages on but build only the last.
                if (page != shown) {
                    shown = page;
                    show(page);
                }
            },
            scope);
        e.run();
    }
    // The page is let go before the folder is deleted, since its services may be using the
    // documents in it.
    state.reset();
    view.reset();
    fs::remove_all(tmp);
    return rc;
}
