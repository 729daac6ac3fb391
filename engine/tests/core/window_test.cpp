// The window backend on SDL's dummy video driver: mouse as the single touch through the
// letter-boxed viewport, Escape as the back key, minimise and restore as suspend and resume,
// texts drawn again at the new pixel scale when the window is resized.
#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include "../../src/core/internal.hpp"

#include "engine_test/temp_folder.hpp"
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

TEST(WindowBackend, MouseKeysAndWindowEventsBecomeEngineEvents) {
    engine::Scope owner;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.screenW = 320;
    cfg.screenH = 480;
    engine::Engine e(cfg);
    ASSERT_TRUE(e.ok());
    SDL_Window* w = SDL_GetWindowFromID(1);
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 640, 480); // twice too wide: bars left and right, content scale 1
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    std::vector<std::string> got;
    auto r = engine::addRect(&e.stage(), 160, 240, 100, 100);
    r->addTouchListener(
        [&](const engine::TouchEvent& ev) {
            got.push_back(std::string(engine::touchPhaseName(ev.phase)) + " " + std::to_string(int(ev.x)) + "," +
                          std::to_string(int(ev.y)));
            return true;
        },
        owner);
    e.addPlatformListener(
        [&](const engine::PlatformEvent& ev) {
            using T = engine::PlatformEvent::Type;
            if (ev.type == T::key) got.push_back("key " + ev.name + " " + ev.phase);
            if (ev.type == T::suspend) got.push_back("suspend");
            if (ev.type == T::resume) got.push_back("resume");
            return true;
        },
        owner);

    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 320; // window centre = content (160, 240)
    ev.button.y = 240;
    push(ev);
    SDL_Event mv{};
    mv.type = SDL_MOUSEMOTION;
    mv.motion.x = 350;
    mv.motion.y = 250;
    push(mv);
    ev.type = SDL_MOUSEBUTTONUP;
    ev.button.x = 350;
    ev.button.y = 250;
    push(ev);
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    SDL_Event win{};
    win.type = SDL_WINDOWEVENT;
    win.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(win);
    win.window.event = SDL_WINDOWEVENT_RESTORED;
    push(win);
    e.frame();
    EXPECT_EQ(got, (std::vector<std::string>{"began 160,240", "moved 190,250", "ended 190,250", "key back up",
                                             "suspend", "resume"}));
    EXPECT_FALSE(e.quitRequested());
}

// The engine's window (ids are not reused within one video session, so look for it).
SDL_Window* engineWindow() {
    for (Uint32 id = 1; id < 256; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    }
    return nullptr;
}

SDL_Surface* loadArgb(const fs::path& p) {
    SDL_Surface* raw = IMG_Load(p.c_str());
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return s;
}

Uint32 pixel(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Pixels of `a` and `b` that differ by more than `tol` in a channel.
int differing(const SDL_Surface* a, const SDL_Surface* b, int tol) {
    int n = 0;
    for (int y = 0; y < std::min(a->h, b->h); ++y) {
        for (int x = 0; x < std::min(a->w, b->w); ++x) {
            Uint32 p = pixel(a, x, y), q = pixel(b, x, y);
            for (int sh : {0, 8, 16}) {
                if (std::abs(int((p >> sh) & 255) - int((q >> sh) & 255)) > tol) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

TEST(WindowBackend, ResizedWindowDrawsTextsFromGlyphsOfTheNewScale) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const engine::testing::TempFolder dir("engine-window");
    const engine::TextOptions hola{"Hola, ¿qué tal?", "ProximaNova-Bold", 18};

    // What the text looks like, and measures, when made for two pixels per unit from the start.
    float refWidth = 0;
    {
        engine::EngineConfig cfg;
        cfg.screenW = 640;
        cfg.screenH = 960;
        engine::Engine ref(cfg);
        ASSERT_TRUE(ref.ok());
        auto t = ref.addText(&ref.stage(), hola, 160, 240);
        t->setFill(1, 1, 1);
        refWidth = t->width();
        ASSERT_TRUE(ref.saveScreenshot(dir / "ref.png"));
    }

    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.screenW = 320;
    cfg.screenH = 480;
    engine::Engine e(cfg);
    ASSERT_TRUE(e.ok());
    SDL_Window* w = engineWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 320, 480);
    e.frame();
    auto shown = e.addText(&e.stage(), hola, 160, 240);
    shown->setFill(1, 1, 1);
    auto offStage = e.addText(nullptr, hola);
    EXPECT_GT(offStage->width(), 0);
    e.frame();
    ASSERT_EQ(shown->rasterCount(), 1);
    ASSERT_EQ(offStage->rasterCount(), 1);

    SDL_SetWindowSize(w, 640, 960); // one pixel per unit -> two
    e.frame();
    EXPECT_EQ(shown->rasterCount(), 2);
    e.frame();
    EXPECT_EQ(shown->rasterCount(), 2);    // once per change of scale, not per frame
    EXPECT_EQ(offStage->rasterCount(), 1); // rebuilt only when it is needed
    EXPECT_FLOAT_EQ(offStage->width(), refWidth);
    EXPECT_EQ(offStage->rasterCount(), 2);

    ASSERT_TRUE(e.saveScreenshot(dir / "resized.png"));
    SDL_Surface* want = loadArgb(dir / "ref.png");
    SDL_Surface* got = loadArgb(dir / "resized.png");
    ASSERT_TRUE(want && got);
    EXPECT_EQ(got->w, 640);
    EXPECT_EQ(got->h, 960);
    EXPECT_EQ(differing(want, got, 8), 0); // stretched glyphs of the old scale blur every edge
    SDL_FreeSurface(want);
    SDL_FreeSurface(got);

    SDL_SetWindowSize(w, 320, 480); // and back
    e.frame();
    EXPECT_EQ(shown->rasterCount(), 3);
}

// An opaque picture over the whole content area leaves the letter-box bars to the clear.
TEST(WindowBackend, LetterBoxBarsAreClearedBesideAFullScreenPicture) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const engine::testing::TempFolder dir("engine-window-bars");
    SDL_Surface* bgPixels = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(bgPixels, nullptr, SDL_MapRGB(bgPixels->format, 0x20, 0x40, 0xa0));
    ASSERT_EQ(IMG_SavePNG(bgPixels, (dir / "bg.png").c_str()), 0);
    SDL_FreeSurface(bgPixels);

    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.screenW = 320;
    cfg.screenH = 480;
    cfg.resourceDir = dir.path();
    engine::Engine e(cfg);
    ASSERT_TRUE(e.ok());
    SDL_Window* w = engineWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 640, 480); // bars of 160 pixels left and right
    e.frame();
    auto bg = e.addImage(&e.stage(), "bg.png", e.viewWidth(), e.viewHeight());
    ASSERT_NE(bg, nullptr);
    bg->setPosition(e.viewWidth() / 2, e.viewHeight() / 2);
    EXPECT_TRUE(bg->texture()->opaque);

    SDL_Renderer* r = SDL_GetRenderer(w);
    ASSERT_NE(r, nullptr);
    SDL_SetRenderDrawColor(r, 255, 0, 0, 255); // what an earlier frame might have left
    SDL_RenderClear(r);
    ASSERT_TRUE(e.saveScreenshot(dir / "bars.png"));
    SDL_Surface* got = loadArgb(dir / "bars.png");
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->w, 640);
    EXPECT_EQ(pixel(got, 10, 240) & 0xffffff, 0x000000u);
    EXPECT_EQ(pixel(got, 630, 240) & 0xffffff, 0x000000u);
    EXPECT_EQ(pixel(got, 320, 240) & 0xffffff, 0x2040a0u);
    SDL_FreeSurface(got);
}

} // namespace
