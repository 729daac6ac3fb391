// The window backend on SDL's dummy video driver: mouse as the single touch through the
// letter-boxed viewport, Escape as the back key, minimise and restore as suspend and resume.
#include "engine/engine.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

TEST(WindowBackend, MouseKeysAndWindowEventsBecomeEngineEvents) {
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
    auto r = engine::newRect(&e.stage(), 160, 240, 100, 100);
    r->addTouchListener([&](const engine::TouchEvent& ev) {
        got.push_back(std::string(engine::touchPhaseName(ev.phase)) + " " + std::to_string(int(ev.x)) + "," +
                      std::to_string(int(ev.y)));
        return true;
    });
    e.addPlatformListener([&](const engine::PlatformEvent& ev) {
        using T = engine::PlatformEvent::Type;
        if (ev.type == T::key) got.push_back("key " + ev.name + " " + ev.phase);
        if (ev.type == T::suspend) got.push_back("suspend");
        if (ev.type == T::resume) got.push_back("resume");
        return true;
    });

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

} // namespace
