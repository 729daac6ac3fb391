// Scene manager: handler order (read from the lifecycle log), effects on the frame clock,
// modal overlays, and what a destroyed scene's scope cancels.
#include "engine/log.hpp"
#include "engine/scenes.hpp"

#include "engine_test/log_capture.hpp"
#include "engine_test/temp_folder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

using Hook = std::function<void(Scene&, const SceneEvent&)>;

// A scene whose handlers can be given actions, keyed "create", "show will", ...
class ScriptedScene : public Scene {
  public:
    // The map is taken by value, so each scene owns its actions and later changes to the fixture's
    // map do not reach a scene that is already built.
    explicit ScriptedScene(std::map<std::string, Hook> hooks) : hooks_(std::move(hooks)) {}

  protected:
    void create(const SceneEvent& e) override { run("create", e); }
    // The phase name completes the key, so one override serves both "show will" and "show did".
    void show(const SceneEvent& e) override { run(std::string("show ") + scenePhaseName(e.phase), e); }
    void hide(const SceneEvent& e) override { run(std::string("hide ") + scenePhaseName(e.phase), e); }
    void destroy(const SceneEvent& e) override { run("destroy", e); }

  private:
    void run(const std::string& k, const SceneEvent& e) {
        // A handler without an entry, or with an empty function, does nothing, so a test lists
        // only the handlers it cares about.
        if (auto it = hooks_.find(k); it != hooks_.end() && it->second) it->second(*this, e);
    }
    std::map<std::string, Hook> hooks_;
};

SceneOptions opts(std::string effect, std::int64_t time = 0, bool modal = false) {
    SceneOptions o;
    o.effect = std::move(effect);
    o.time = time;
    o.isModal = modal;
    return o;
}

// Declared first so that it outlives the scenes destroyed by the fixture's teardown.
struct LogCapture : engine::testing::LogCapture {
    LogCapture() : engine::testing::LogCapture(true) {}
};

// Members are destroyed in reverse order: the hooks first, then the scene manager, the engine and
// last the log. Scenes can still run their handlers in the manager's teardown because they hold
// copies of the hooks.
struct Fixture {
    LogCapture log;
    std::vector<std::string>& lines = log.lines;
    Engine engine{EngineConfig{}};
    SceneManager scenes{engine};
    std::map<std::string, std::map<std::string, Hook>> hooks;

    Fixture() {
        for (const char* id : {"a", "b", "c", "s", "l", "o1", "o2"}) {
            // The hooks are looked up when the scene is built, not when it is registered, so a
            // test may fill them in after making the fixture. They must be set before the scene is
            // first shown. An id without hooks gets an empty map.
            scenes.registerScene(id, [this, id] { return std::make_unique<ScriptedScene>(hooks[id]); });
        }
    }
    std::vector<std::string> lifecycle() const {
        // Only handler calls carry the arrow, so other log lines cannot disturb a comparison of
        // order.
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find("----->") != std::string::npos) out.push_back(l);
        return out;
    }
};

// The hooks are keyed by scene id and then by handler name, in the same shape as the fixture's
// map, so they can be assigned to it whole.
struct OrderCase {
    const char* name;
    std::map<std::string, std::map<std::string, Hook>> hooks;
    std::function<void(SceneManager&)> before; // not recorded
    std::function<void(SceneManager&)> act;
    std::vector<std::string> expected;
};

TEST(SceneManager, HandlerOrder) {
    // A plain change interleaves the two scenes: the old one gets "hide will", the new one is
    // created and gets "show will", and then both get their "did" calls. No destroy follows, as a
    // change leaves the old scene loaded. A change asked for inside a handler waits until the
    // running one has logged its last "show did".
    const std::vector<OrderCase> cases = {
        {"change",
         {},
         [](SceneManager& m) { m.changeScene("a"); },
         [](SceneManager& m) { m.changeScene("b"); },
         {"a----->hide will", "b----->create", "b----->show will", "a----->hide did", "b----->show did"}},
        {"change after unloading the current scene",
         {},
         [](SceneManager& m) { m.changeScene("a"); },
         [](SceneManager& m) {
             // Unloading first takes scene a through hide and destroy before b is created, so the
             // two sequences no longer interleave as they do in a plain change.
             m.unloadScene("a");
             m.changeScene("b");
         },
         {"a----->hide will", "a----->hide did", "a----->destroy", "b----->create", "b----->show will",
          "b----->show did"}},
        {"overlay replaced",
         {},
         [](SceneManager& m) {
             m.changeScene("s");
             m.openOverlay("o1", opts("", 0, true));
         },
         [](SceneManager& m) { m.openOverlay("o2", opts("", 0, true)); },
         {"o1----->hide will", "o1----->hide did", "o1----->destroy", "o2----->create", "o2----->show will",
          "o2----->show did"}},
        {"host unloaded under its overlay",
         {},
         [](SceneManager& m) {
             m.changeScene("s");
             // The overlay depends on its host, so unloading s has to close and destroy o1 before
             // the host's own hiding begins.
             m.openOverlay("o1");
         },
         [](SceneManager& m) { m.unloadScene("s"); },
         {"o1----->hide will", "o1----->hide did", "o1----->destroy", "s----->hide will", "s----->hide did",
          "s----->destroy"}},
        {"scene unloads itself in hide did",
         {{"a", {{"hide did", [](Scene& s, const SceneEvent&) { s.manager().unloadScene("a"); }}}}},
         [](SceneManager& m) { m.changeScene("a"); },
         [](SceneManager& m) {
             // The unload asked for in "hide did" does not cut into the change: b still gets its
             // "show did", and only then is a destroyed. That is why going back to a below creates
             // it again.
             m.changeScene("b");
             m.unloadScene("a"); // again: idempotent
             m.changeScene("a"); // a fresh instance
         },
         {"a----->hide will", "b----->create", "b----->show will", "a----->hide did", "b----->show did",
          "a----->destroy", "b----->hide will", "a----->create", "a----->show will", "b----->hide did",
          "a----->show did"}},
        {"change asked for in show will is queued",
         {{"b", {{"show will", [](Scene& s, const SceneEvent&) { s.manager().changeScene("c"); }}}}},
         [](SceneManager& m) { m.changeScene("a"); },
         [](SceneManager& m) { m.changeScene("b"); },
         {"a----->hide will", "b----->create", "b----->show will", "a----->hide did", "b----->show did",
          "b----->hide will", "c----->create", "c----->show will", "b----->hide did", "c----->show did"}},
        {"overlay opened from another overlay's hide",
         {{"o1", {{"hide will", [](Scene& s, const SceneEvent&) { s.manager().openOverlay("o2"); }}}}},
         [](SceneManager& m) {
             m.changeScene("s");
             // The request for o2 comes while o1 is still at "hide will", yet o1 must be hidden
             // and destroyed before o2 is created.
             m.openOverlay("o1");
         },
         [](SceneManager& m) { m.closeOverlay(); },
         {"o1----->hide will", "o1----->hide did", "o1----->destroy", "o2----->create", "o2----->show will",
          "o2----->show did"}},
        {"give up: the overlay's hide unloads its host, then the change",
         {{"o1", {{"hide will", [](Scene& s, const SceneEvent&) { s.manager().unloadScene("s"); }}}}},
         [](SceneManager& m) {
             m.changeScene("s");
             m.openOverlay("o1", opts("", 0, true));
         },
         [](SceneManager& m) {
             // Closing the overlay triggers its hook, which unloads the host. By the time the next
             // line runs no scene is current, so l appears without any hide calls before it.
             m.closeOverlay();
             m.changeScene("l");
         },
         {"o1----->hide will", "o1----->hide did", "o1----->destroy", "s----->hide will", "s----->hide did",
          "s----->destroy", "l----->create", "l----->show will", "l----->show did"}},
        {"going to the current scene and unloading what is not loaded do nothing",
         {},
         [](SceneManager& m) { m.changeScene("a"); },
         [](SceneManager& m) {
             m.changeScene("a");
             m.unloadScene("b");
             m.closeOverlay();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.hooks = c.hooks;
        c.before(f.scenes);
        // The lines of the preparation are dropped here, so the expected list covers the recorded
        // action alone.
        f.lines.clear();
        c.act(f.scenes);
        f.engine.runFrames(2); // nothing may be left waiting for a frame
        EXPECT_EQ(f.lifecycle(), c.expected);
        EXPECT_FALSE(f.scenes.busy());
    }
}

// The overlay o2 is opened from the hide handler of o1, the case where a wrong host is most
// likely: it must belong to the scene s beneath, not to the overlay being closed.
TEST(SceneManager, OverlayHostAndCurrentIds) {
    Fixture f;
    Scene* hostSeen = nullptr;
    Scene* parentSeen = nullptr;
    // The values are taken inside the handler, because host and parent have to be in place by the
    // time "show will" runs, not just afterwards.
    f.hooks["o2"]["show will"] = [&](Scene& s, const SceneEvent& e) {
        hostSeen = s.host();
        parentSeen = e.parent;
    };
    f.hooks["o1"]["hide will"] = [](Scene& s, const SceneEvent&) { s.manager().openOverlay("o2"); };
    f.scenes.changeScene("s");
    f.scenes.openOverlay("o1");
    EXPECT_EQ(f.scenes.overlayId(), "o1");
    f.scenes.closeOverlay();
    ASSERT_NE(f.scenes.loadedScene("s"), nullptr);
    EXPECT_EQ(hostSeen, f.scenes.loadedScene("s"));
    EXPECT_EQ(parentSeen, hostSeen);
    // Opening an overlay leaves the current scene as it was; the two ids are kept apart.
    EXPECT_EQ(f.scenes.currentSceneId(), "s");
    EXPECT_EQ(f.scenes.overlayId(), "o2");
    EXPECT_EQ(f.scenes.currentScene()->host(), nullptr);
}

TEST(SceneManager, UnknownIdsAndEffectsAreLoggedNotFatal) {
    Fixture f;
    f.scenes.changeScene("a");
    f.scenes.changeScene("nowhere");
    EXPECT_EQ(f.scenes.currentSceneId(), "a");
    f.lines.clear();
    // The time of 500 must not count when the effect is unknown, or the manager would stay busy
    // for half a second with nothing to draw.
    f.scenes.changeScene("b", opts("spin", 500));
    EXPECT_EQ(f.scenes.currentSceneId(), "b");
    EXPECT_FALSE(f.scenes.busy()); // no effect: done at once
    EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), "unknown scene effect: spin (none used)"), f.lines.end());
}

// Frames happen at round(k * 1000 / 30) ms; a 600 ms change ends at frame 18 (600 ms).
TEST(SceneManager, EffectsAreDrawnAndEndAtTheirFrame) {
    struct Probe {
        int frame;
        float outAlpha, inAlpha, inX;
    };
    struct EffectCase {
        const char* effect;
        std::vector<Probe> probes;
    };
    // Frames 3, 9 and 12 fall at 100, 300 and 400 ms. A fade spends the first 300 ms on the old
    // scene and the rest on the new one: at 100 ms the old alpha is 1 - 100/300 = 2/3, at 400 ms
    // the new one is 100/300 = 1/3. A cross fade uses the whole 600 ms for both, so at 100 ms it
    // stands at 5/6 and 1/6. The slide starts 320 to the right and has 320 * 5/6 left at 100 ms.
    const std::vector<EffectCase> cases = {
        {"fade", {{3, 2.f / 3, 0, 0}, {9, 0, 0, 0}, {12, 0, 1.f / 3, 0}}},
        {"crossFade", {{3, 5.f / 6, 1.f / 6, 0}, {9, 0.5f, 0.5f, 0}}},
        {"fromRight", {{3, 1, 1, 320 * 5.f / 6}, {9, 1, 1, 160}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        Fixture f;
        f.scenes.changeScene("a");
        // The reference is used until the end of the test, which works because a change keeps the
        // old scene loaded.
        Group& out = f.scenes.loadedScene("a")->view();
        f.lines.clear();
        f.scenes.changeScene("b", opts(c.effect, 600));
        Group& in = f.scenes.loadedScene("b")->view();
        EXPECT_TRUE(f.scenes.effectRunning());
        // The new scene counts as current from the start of the effect, not from its end.
        EXPECT_EQ(f.scenes.currentSceneId(), "b");
        int frame = 0;
        for (const auto& p : c.probes) {
            // Probes name absolute frames while runFrames takes a count, so only the difference
            // since the last probe is run.
            f.engine.runFrames(p.frame - frame);
            frame = p.frame;
            SCOPED_TRACE(p.frame);
            EXPECT_NEAR(out.alpha(), p.outAlpha, 1e-3);
            EXPECT_NEAR(in.alpha(), p.inAlpha, 1e-3);
            EXPECT_NEAR(in.x(), p.inX, 1e-2);
        }
        // Frame 17 is at 567 ms, the last one before the effect is over. Up to then both "did"
        // calls must be held back.
        f.engine.runFrames(17 - frame);
        EXPECT_TRUE(f.scenes.effectRunning());
        EXPECT_EQ(f.lifecycle().back(), "b----->show will");
        f.engine.runFrames(1);
        EXPECT_FALSE(f.scenes.effectRunning());
        EXPECT_EQ(f.lifecycle(), (std::vector<std::string>{"a----->hide will", "b----->create", "b----->show will",
                                                           "a----->hide did", "b----->show did"}));
        EXPECT_TRUE(out.removed()); // the old view left the stage
        // The effect has to leave exact final values, since the scene stays on the stage with
        // whatever alpha and position it ends with.
        EXPECT_FLOAT_EQ(in.alpha(), 1);
        EXPECT_FLOAT_EQ(in.x(), 0);
    }
}

TEST(SceneManager, OverlayCloseRunsHideWillAtTheStartOfItsFade) {
    Fixture f;
    f.scenes.changeScene("s");
    f.scenes.openOverlay("o1", opts("fade", 400, true));
    f.engine.runFrames(12); // 400 ms
    EXPECT_EQ(f.lifecycle().back(), "o1----->show did");
    f.lines.clear();
    // The close starts at frame 12, at 400 ms. Eight frames later the clock shows 667 ms, so 267
    // ms have passed and the overlay is still there; the ninth frame reaches 700 ms and completes
    // the 300.
    f.scenes.closeOverlay("fade", 300);
    // No frame has run since the call, so "hide will" must come from inside closeOverlay itself.
    EXPECT_EQ(f.lifecycle(), std::vector<std::string>{"o1----->hide will"});
    f.engine.runFrames(8);
    EXPECT_EQ(f.scenes.overlayId(), "o1");
    f.engine.runFrames(1); // 300 ms
    EXPECT_EQ(f.lifecycle(), (std::vector<std::string>{"o1----->hide will", "o1----->hide did", "o1----->destroy"}));
    // Without an overlay the id is an empty string.
    EXPECT_EQ(f.scenes.overlayId(), "");
}

// The scene has a large touch area and the overlay one small button. The same touch beside the
// button is tried with a modal overlay, with a non-modal one and during an effect, and only the
// second may let it reach the scene.
TEST(SceneManager, ModalOverlaysAndEffectsBlockTouchesBeneath) {
    struct TouchCase {
        const char* name;
        bool modal;
        const char* effect;
        int framesBeforeTouch;
        bool sceneTouched;
        bool overlayTouched;
    };
    const std::vector<TouchCase> cases = {
        {"modal overlay, touch beside its button", true, "", 0, false, false},
        {"non-modal overlay lets touches through", false, "", 0, true, false},
        {"no touch reaches anything while an effect runs", false, "fade", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int sceneTouches = 0, overlayTouches = 0;
        f.hooks["s"]["create"] = [&](Scene& s, const SceneEvent&) {
            auto r = addRect(&s.view(), 160, 240, 320, 480);
            // The comma operator counts the touch and then returns true from the listener.
            r->addTouchListener([&](const TouchEvent&) { return ++sceneTouches, true; }, s.scope());
        };
        f.hooks["o1"]["create"] = [&](Scene& s, const SceneEvent&) {
            auto b = addRect(&s.view(), 160, 40, 100, 40);
            b->addTouchListener([&](const TouchEvent&) { return ++overlayTouches, true; }, s.scope());
        };
        f.scenes.changeScene("s");
        f.scenes.openOverlay("o1", opts(c.effect, 300, c.modal));
        // With no effect the touch follows at once; the fading row runs one frame first, so that
        // the touch lands in the middle of its 300 ms.
        f.engine.runFrames(c.framesBeforeTouch);
        f.engine.injectTouch(TouchPhase::began, 160, 300);
        f.engine.injectTouch(TouchPhase::ended, 160, 300);
        EXPECT_EQ(sceneTouches > 0, c.sceneTouched);
        EXPECT_EQ(overlayTouches, 0);
        // Once the effect is over, the overlay's own button answers.
        f.engine.runFrames(10);
        // The ten frames just run last 333 ms, longer than the 300 ms effect, so touches are
        // accepted again in every row.
        f.engine.injectTouch(TouchPhase::began, 160, 40);
        EXPECT_EQ(overlayTouches, 1);
    }
}

// A screen that leaves for one with pictures to decode stays up, its touches held, until
// they are decoded; the next one is then built; a change whose pictures are all cached,
// or one with no screen up to keep showing, goes at once.
TEST(SceneManager, AChangeWaitsForTheNextScenesPictures) {
    // Declared before the engine, so the folder and its pictures are removed only after the engine
    // has gone.
    engine::testing::TempFolder root{"scene-pictures"};
    {
        std::filesystem::create_directories(root / "res");
        // With 1024 pixels of four bytes each a row needs no padding, which is what allows the
        // loop below to walk the surface with a single index.
        SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 1024, 1024, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<Uint32*>(big->pixels);
        for (int i = 0; i < 1024 * 1024; ++i)
            px[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8); // noise: slow to decode
        ASSERT_EQ(IMG_SavePNG(big, (root / "res/big.png").c_str()), 0);
        ASSERT_EQ(IMG_SavePNG(big, (root / "res/big2.png").c_str()), 0);
        SDL_FreeSurface(big);
    }
    LogCapture log;
    EngineConfig config;
    config.resourceDir = root / "res";
    config.prepareScenes = true;
    Engine engine(config);
    SceneManager scenes(engine);
    int touches = 0;
    std::vector<std::string> built;
    auto scene = [&](std::string id) {
        std::map<std::string, Hook> h;
        // The id is captured by value because the hook runs long after this lambda's parameter is
        // gone. Recording it at creation shows when a scene is really built, which may be later
        // than the request for it.
        h["create"] = [&, id](Scene& s, const SceneEvent&) {
            built.push_back(id);
            if (id != "a") engine.addImage(&s.view(), id == "d" ? "big2.png" : "big.png", 10, 10);
            auto r = addRect(&s.view(), 160, 240, 320, 480);
            r->addTouchListener([&](const TouchEvent&) { return ++touches, true; }, s.scope());
        };
        return std::make_unique<ScriptedScene>(h);
    };
    for (const char* id : {"a", "b", "c", "d"})
        scenes.registerScene(id, [&, id] { return scene(id); });
    // Scenes b and c name the same picture, so c finds it already decoded, while d needs a second
    // file that nothing has loaded before.
    scenes.setScenePictures("b", [] { return std::vector<PictureRef>{{"big.png"}}; });
    scenes.setScenePictures("c", [] { return std::vector<PictureRef>{{"big.png"}}; });
    scenes.setScenePictures("d", [] { return std::vector<PictureRef>{{"big2.png"}}; });
    scenes.changeScene("a");
    engine.runFrames(1);

    // As a screen leaves: decode first, then unload it and change.
    scenes.prepareScene("b");
    // The unload is held back together with the change. If it ran at once, no scene would be left
    // on screen while the picture is decoded.
    scenes.unloadScene("a");
    scenes.changeScene("b");
    EXPECT_EQ(scenes.currentSceneId(), "a");
    EXPECT_TRUE(scenes.isLoaded("a"));
    EXPECT_TRUE(scenes.busy());
    // The rectangle of a would count this touch, so a count of zero shows that touches are held
    // during the wait.
    engine.injectTouch(TouchPhase::began, 160, 240);
    EXPECT_EQ(touches, 0);
    // The sleep gives the decoding real time and the frame lets the engine take up the result. The
    // bound of 3000 rounds ends the loop if the change does not come, and the check after it then
    // fails.
    for (int i = 0; i < 3000 && scenes.currentSceneId() != "b"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.frame();
    }
    EXPECT_EQ(scenes.currentSceneId(), "b");
    EXPECT_FALSE(scenes.isLoaded("a"));
    // The list also shows that b was built once, in spite of being both prepared and changed to.
    EXPECT_EQ(built, (std::vector<std::string>{"a", "b"}));
    engine.injectTouch(TouchPhase::began, 160, 240);
    EXPECT_EQ(touches, 1);

    scenes.changeScene("c"); // big.png is cached now
    // Checked without running a frame: with its picture cached, the change must complete inside
    // the call.
    EXPECT_EQ(scenes.currentSceneId(), "c");

    // Once the screen up has gone there is nothing to keep showing: no blank wait.
    scenes.unloadScene("c");
    scenes.changeScene("d");
    // The second picture has not been decoded yet, but c is gone, so the change to d is made at
    // once and not put off.
    EXPECT_EQ(scenes.currentSceneId(), "d");
    EXPECT_EQ(built.back(), "d");
}

// One scene registers a timer, a frame listener, a transition, a platform listener and a bound
// completion, each tied to its scope. After the unload the same stimuli are given again and no
// counter may move.
TEST(SceneManager, DestroyedSceneRegistrationsNeverRun) {
    Fixture f;
    int timerRuns = 0, frameRuns = 0, transitionEnds = 0, completionRuns = 0, keyRuns = 0;
    std::function<void(int)> pending;
    f.hooks["a"]["show will"] = [&](Scene& s, const SceneEvent&) {
        Engine& e = s.engine();
        e.timers().schedule(
            100, [&] { ++timerRuns; }, s.scope(), 0);
        e.addFrameListener([&] { ++frameRuns; }, s.scope());
        auto r = addRect(&s.view(), 0, 0, 10, 10);
        TransitionParams p;
        // Longer than the 200 ms the scene lives, so the transition is still under way at the
        // unload and its completion must be dropped, not called early.
        p.time = 1000;
        p.x = 100.f;
        p.onComplete = [&](DisplayObject&) { ++transitionEnds; };
        e.transitions().to(r, p, s.scope());
        e.addPlatformListener([&](const PlatformEvent&) { return ++keyRuns, true; }, s.scope());
        // The bound function is kept outside the scene and outlives it. Binding ties it to the
        // scope, so a call passes through while the scope lives and does nothing afterwards.
        pending = s.scope().bind(std::function<void(int)>([&](int v) { completionRuns += v; }));
    };
    f.scenes.changeScene("a");
    f.engine.advance(200);
    pending(1);
    f.engine.injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", "up", ""});
    // Each registration has to have worked before the unload, since a counter that did not move at
    // all would make the later comparisons pass for no reason.
    ASSERT_GT(timerRuns, 0);
    ASSERT_GT(frameRuns, 0);
    ASSERT_EQ(completionRuns, 1);
    ASSERT_EQ(keyRuns, 1);
    const int timersBefore = timerRuns, framesBefore = frameRuns;

    f.scenes.unloadScene("a");
    // Long enough for the 100 ms timer to fire again and for the 1000 ms transition to finish, had
    // either survived.
    f.engine.advance(2000);
    pending(1); // a completion arriving after the scene is gone
    f.engine.injectPlatformEvent(PlatformEvent{PlatformEvent::Type::key, "back", "up", ""});
    EXPECT_EQ(timerRuns, timersBefore);
    EXPECT_EQ(frameRuns, framesBefore);
    EXPECT_EQ(transitionEnds, 0);
    EXPECT_EQ(completionRuns, 1);
    EXPECT_EQ(keyRuns, 1);
}

// A listener of a scene may unload that very scene and go on using it.
TEST(SceneManager, SceneMayUnloadItselfFromItsOwnTouchListener) {
    Fixture f;
    f.hooks["a"]["create"] = [](Scene& s, const SceneEvent&) {
        auto r = addRect(&s.view(), 160, 240, 320, 480);
        r->addTouchListener(
            [&s](const TouchEvent&) {
                // The unload runs while this listener is still being called, so neither the scene
                // nor the listener may be freed on the spot. The reference to s is relied on for
                // two more lines.
                s.manager().unloadScene(s.id());
                s.manager().changeScene("b");
                s.view().setAlpha(0.5f); // still valid memory until the next frame
                return true;
            },
            s.scope());
    };
    f.scenes.changeScene("a");
    f.lines.clear();
    EXPECT_TRUE(f.engine.injectTouch(TouchPhase::began, 160, 240));
    // Both requests have taken effect by the time the touch call returns, with no frame in
    // between.
    EXPECT_EQ(f.scenes.currentSceneId(), "b");
    EXPECT_FALSE(f.scenes.isLoaded("a"));
    // This frame runs past the point up to which the old scene's memory is kept, and must add no
    // further handler calls.
    f.engine.runFrames(1);
    EXPECT_EQ(f.lifecycle(), (std::vector<std::string>{"a----->hide will", "a----->hide did", "a----->destroy",
                                                       "b----->create", "b----->show will", "b----->show did"}));
}

// An exception in a handler must not leave the manager halfway through a change: it is caught,
// logged with the scene, the handler and the message, and the remaining handlers still run, down
// to "show did" of the scene that threw.
TEST(SceneManager, HandlerThatThrowsIsLoggedAndTheChangeGoesOn) {
    Fixture f;
    f.hooks["b"]["show will"] = [](Scene&, const SceneEvent&) { throw std::runtime_error("boom"); };
    f.scenes.changeScene("a");
    f.scenes.changeScene("b");
    EXPECT_EQ(f.scenes.currentSceneId(), "b");
    EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), "[scenes] b show will failed: boom"), f.lines.end());
    EXPECT_EQ(f.lifecycle().back(), "b----->show did");
}

} // namespace
