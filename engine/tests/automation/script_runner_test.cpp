// Automation scripts against small test scenes: a journey between two scenes with an
// overlay and a mid-effect screenshot, failing and unparsable scripts, input commands.
#include "engine/interrupt.hpp"
#include "engine/log.hpp"
#include "engine/scenes.hpp"
#include "engine/script_runner.hpp"

#include "engine_test/temp_folder.hpp"
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Plays automation scripts against small scenes and checks the report lines, the pass and fail
// counts, and what scenes and listeners saw. Harness registers a menu, a game and a pause overlay,
// opens the menu and collects the runner's output in a vector. Script lines drive the engine and
// the scene manager, button listeners answer by changing scenes or overlays, and later lines
// observe the result. Waits move the engine's clock, so the timing of effects is part of each
// script. Files that scripts write land in the harness's temporary folder.
SceneOptions opts(std::string effect, std::int64_t time, bool modal = false) {
    SceneOptions o;
    o.effect = std::move(effect);
    o.time = time;
    o.isModal = modal;
    return o;
}

// A labelled button: a group with a rectangle and a text, answering on "ended".
void putButton(Scene& s, const std::string& name, const std::string& label, float y, std::function<void()> onTap) {
    auto g = addGroup(&s.view());
    // The name sits on the group and the label on its text child, so a script can reach the same
    // button either way: "tap play_button" and "tap JUGAR" both aim at (160, 300).
    g->setName(name);
    addRect(g.get(), 160, y, 160, 40)->setFill(0.3f, 0.3f, 0.3f);
    TextOptions t;
    t.text = label;
    t.size = 16;
    s.engine().addText(g.get(), t, 160, y);
    g->addTouchListener(
        [onTap = std::move(onTap)](const TouchEvent& e) {
            // A tap sends began and then ended; acting on ended alone runs onTap once per tap.
            if (e.phase == TouchPhase::ended) onTap();
            return true;
        },
        s.scope());
}

// A scene whose content is a function given by the test. The function is kept and run from create,
// not from the constructor, so it works on the scene through the reference it is handed.
class TestScene : public Scene {
  public:
    explicit TestScene(std::function<void(TestScene&)> build) : build_(std::move(build)) {}

  protected:
    void create(const SceneEvent&) override { build_(*this); }

  private:
    std::function<void(TestScene&)> build_;
};

void fullScreen(Scene& s, float r, float g, float b) {
    // Rects are placed by their centre, so x 160 with width 320 and half the height with full
    // height cover the view edge to edge. The pixel checks rely on that.
    auto bg = addRect(&s.view(), 160, s.engine().viewHeight() / 2, 320, s.engine().viewHeight());
    bg->setFill(r, g, b);
}

void addTitle(Scene& s, const std::string& text) {
    TextOptions t;
    t.text = text;
    t.size = 20;
    s.engine().addText(&s.view(), t, 160, 60);
}

// First member of the harness, so that the console stays quiet until the scenes are gone.
struct QuietLog {
    QuietLog() { setLogToStdout(false); }
    ~QuietLog() { setLogToStdout(true); }
};

// Member order matters. The engine must exist before the scene manager and the runner that are
// built from it, and the report before the runner whose callback writes to it; destruction then
// goes the other way round.
struct Harness {
    QuietLog quiet;
    engine::testing::TempFolder dir{"plk-automation"};
    Engine engine{EngineConfig{}};
    SceneManager scenes{engine};
    std::vector<std::string> report;
    ScriptRunner runner;
    int secretTaps = 0;

    Harness()
        : runner(engine, scenes, ScriptOptions{dir, [this](const std::string& l) { report.push_back(l); }, 2000}) {
        scenes.registerScene("test/menu", [this] {
            return std::make_unique<TestScene>([this](TestScene& s) {
                fullScreen(s, 0, 0, 1);
                addTitle(s, "MENU");
                putButton(s, "play_button", "JUGAR", 300,
                          [&s] { s.manager().changeScene("test/game", opts("fromRight", 400)); });
                putButton(s, "broken_button", "ROTO", 400, [] { throw std::runtime_error("broken"); });
                // A 40 x 40 square centred on (300, 20) covers x 280 to 320 and y 0 to 40, away
                // from the title and the buttons. It is fully transparent, so it is made
                // hit-testable explicitly to take touches.
                auto secret = addRect(&s.view(), 300, 20, 40, 40);
                secret->setName("secret_area");
                secret->setAlpha(0);
                secret->setHitTestable(true);
                secret->addTouchListener(
                    [this](const TouchEvent& e) { return secretTaps += e.phase == TouchPhase::began, true; },
                    s.scope());
            });
        });
        scenes.registerScene("test/game", [] {
            return std::make_unique<TestScene>([](TestScene& s) {
                fullScreen(s, 1, 0, 0);
                addTitle(s, "GAME");
                putButton(s, "pause_button", "PAUSA", 300,
                          [&s] { s.manager().openOverlay("test/pause", opts("fade", 300, true)); });
            });
        });
        scenes.registerScene("test/pause", [] {
            return std::make_unique<TestScene>([](TestScene& s) {
                TextOptions t;
                t.text = "PAUSED";
                s.engine().addText(&s.view(), t, 160, 200);
                putButton(s, "resume_button", "SEGUIR", 250, [&s] { s.manager().closeOverlay("fade", 300); });
            });
        });
        // Comes after the registrations because it looks the scene up by its id. No effect is
        // given, so tests can tap or use the current scene straight away.
        scenes.changeScene("test/menu");
    }

    bool reported(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the start, which makes rfind a
        // prefix test.
        return std::any_of(report.begin(), report.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

// Reads one pixel (0xRRGGBB) of a PNG at a content point of a 640 x 1136 screen.
std::uint32_t pixelAt(const fs::path& png, float cx, float cy) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    // Real results are masked to 24 bits, so this value cannot be mistaken for a pixel, and a
    // missing picture fails the colour comparison.
    if (!raw) return 0xFFFFFFFF;
    // The file may decode to another pixel layout; converting to 32 bits per pixel makes the cast
    // below valid.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    // Content is 320 wide on a 640 pixel screen, two pixels to a point: content x 80 is pixel 160.
    const int x = static_cast<int>(cx * 2), y = static_cast<int>(cy * 2);
    // The pitch counts bytes, including any padding, so the row is found on a byte pointer before
    // it is read as 32-bit pixels.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    SDL_FreeSurface(s);
    return v;
}

TEST(ScriptRunner, JourneyBetweenTwoScenesWithAnOverlayAndAMidEffectScreenshot) {
    Harness h;
    int probes = 0;
    // Later modules add commands the same way.
    h.runner.commands().registerCommand("probe effect", "probe effect", [&](Automation& au, const CommandArgs&) {
        ++probes;
        return au.scenes().effectRunning() ? StepResult::pass() : StepResult::fail("no effect is running");
    });
    // The heading line starting with # is not counted, which leaves 18 commands. The 200 ms wait
    // puts the probe and the screenshot inside the 400 ms slide; the following wait-for lets the
    // slide finish, as PAUSA could not be tapped during it. The dump is taken while the overlay is
    // still open.
    const std::string script = R"(# journey
wait-for scene test/menu
expect text MENU
tap secret_area
tap JUGAR
wait 200
probe effect
screenshot shots/mid.png
wait-for scene test/game
expect no-text MENU
tap PAUSA
wait-for overlay test/pause
expect overlay test/pause
expect text PAUSED
dump tree.json
tap "SEGUIR"
wait-for overlay none
expect scene test/game
log journey done
)";
    ScriptSummary s = h.runner.runText(script);
    for (const auto& l : h.report)
        SCOPED_TRACE(l);
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(s.passed, 18);
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_EQ(h.report.back(), "18 passed, 0 failed");
    EXPECT_TRUE(h.reported("journey done"));
    EXPECT_EQ(h.secretTaps, 1);
    EXPECT_EQ(probes, 1);

    // Half way through the slide the new scene covers the right half only.
    const fs::path mid = h.dir / "shots/mid.png";
    ASSERT_TRUE(fs::exists(mid));
    // The left half still shows the menu's blue and the right half the game's red. Height 460
    // keeps clear of the titles at 60 and the buttons at 300 and 400.
    EXPECT_EQ(pixelAt(mid, 80, 460), 0x0000FFu);
    EXPECT_EQ(pixelAt(mid, 240, 460), 0xFF0000u);

    std::ifstream in(h.dir / "tree.json");
    // With exceptions turned off, bad JSON gives a discarded value, which the next assertion
    // catches.
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["scene"], "test/game");
    EXPECT_EQ(dump["overlay"], "test/pause");
    // dump() without an indent writes no spaces between tokens, so the searched pieces must have
    // none either.
    const std::string text = dump["tree"].dump();
    for (const char* needle : {"\"name\":\"resume_button\"", "\"text\":\"PAUSED\"", "\"kind\":\"text\""})
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
}

TEST(ScriptRunner, FailuresAreReportedWithTheirLineAndTheRunGoesOn) {
    struct Case {
        const char* name;
        std::string script;
        std::string firstFailure; // start of the first failure line
        std::string closing;
        std::string sceneAfter;
    };
    const std::vector<Case> cases = {
        {"wrong scene", "expect scene test/game\nexpect text MENU\n",
         "line 1: expect scene test/game: scene is \"test/menu\"", "1 passed, 1 failed", "test/menu"},
        {"nothing to tap", "tap NADA\n", "line 1: tap NADA: nothing shown is labelled or named \"NADA\"",
         "0 passed, 1 failed", "test/menu"},
        {"a modal overlay covers the button",
         "tap JUGAR\nwait-for scene test/game\ntap PAUSA\nwait-for overlay test/pause\ntap PAUSA\n",
         "line 5: tap PAUSA: \"PAUSA\" is covered by the modal overlay test/pause", "4 passed, 1 failed", "test/game"},
        {"input is blocked during an effect", "tap JUGAR\ntap GAME\n",
         "line 2: tap GAME: input is blocked while a scene effect runs", "1 passed, 1 failed", "test/game"},
        {"a wait that times out", "wait-for text NUNCA 100\nexpect text MENU\n",
         "line 1: wait-for text NUNCA 100: no shown text \"NUNCA\"", "1 passed, 1 failed", "test/menu"},
        {"a listener that throws fails its line", "tap ROTO\n",
         "line 1: tap ROTO: a listener failed:", "0 passed, 1 failed", "test/menu"},
        {"unparsable lines stop the script before it runs", "tap JUGAR\nwait soon\n\nfly away\ntap X 3 \"open\n",
         "line 2: cannot parse \"wait soon\": not a time in ms: soon", "0 passed, 3 failed", "test/menu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case, so no scene, overlay or report line carries over from the one
        // before.
        Harness h;
        ScriptSummary s = h.runner.runText(c.script);
        // Lets an effect that the script started run out, so that the scene compared below is the
        // settled one.
        h.engine.advance(1000);
        std::vector<std::string> failures;
        for (const auto& l : h.report)
            if (l.rfind("line ", 0) == 0) failures.push_back(l);
        ASSERT_FALSE(failures.empty());
        // Only the start is compared, which leaves the rest of a message free, such as the text of
        // a thrown exception.
        EXPECT_EQ(failures.front().rfind(c.firstFailure, 0), 0u) << failures.front();
        EXPECT_EQ(static_cast<int>(failures.size()), s.failed);
        EXPECT_EQ(h.report.back(), c.closing);
        EXPECT_EQ(s.exitCode(), 1);
        EXPECT_EQ(h.scenes.currentSceneId(), c.sceneAfter);
    }
}

// SIGTERM or SIGINT mid-run: the line cut short fails, nothing after it runs, and the
// closing line still comes last.
TEST(ScriptRunner, AnInterruptEndsTheRunWithItsClosingLine) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalName(signal));
        Harness h;
        Scope scope;
        h.engine.timers().schedule(
            500, [signal] { requestInterrupt(signal); }, scope);
        const ScriptSummary s = h.runner.runText("expect text MENU\nwait 100000000\ntap JUGAR\n");
        EXPECT_EQ(interruptSignal(), signal);
        // The pending signal is not held by the harness, so it must be cleared, after it has been
        // read, or it would still be set for the next round and for later tests.
        clearInterrupt();
        EXPECT_EQ(s.passed, 1);
        EXPECT_EQ(s.failed, 1);
        EXPECT_NE(s.exitCode(), 0);
        ASSERT_EQ(h.report.size(), 2u);
        EXPECT_EQ(h.report[0], std::string("line 2: wait 100000000: interrupted by ") + signalName(signal));
        EXPECT_EQ(h.report[1], "1 passed, 1 failed");
        EXPECT_LT(h.engine.clock().now(), 2000); // the wait stopped at once
        EXPECT_EQ(h.scenes.currentSceneId(), "test/menu");
    }
}

TEST(ScriptRunner, ParseErrorsNameEveryBadLine) {
    Harness h;
    h.runner.runText("wait 10\nfly away\ntouch sideways 1 2\ndrag 1 2 3\nkey home\ntap X \"open\n");
    std::vector<std::string> failures;
    for (const auto& l : h.report)
        if (l.rfind("line ", 0) == 0) failures.push_back(l.substr(0, l.find(':')));
    EXPECT_EQ(failures, (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6"}));
    EXPECT_EQ(h.report.back(), "0 passed, 5 failed");
    EXPECT_EQ(h.engine.clock().now(), 0); // not even the good first line ran
}

// A tap touches where a finger would: a non-modal overlay whose listener lies over the
// button takes the touch there, so the tap is refused and nothing is touched; a listener
// above a button's own label is refused the same way, while the label itself taps its button.
TEST(ScriptRunner, ATapIsRefusedWhereAnOverlaysListenerCoversTheTarget) {
    Harness h;
    int veilTouches = 0;
    h.scenes.registerScene("test/veil", [&veilTouches] {
        return std::make_unique<TestScene>([&veilTouches](TestScene& s) {
            // Centred on y 300 and 80 high, the veil spans y 260 to 340 over the full width. That
            // covers the play button's centre but neither the secret corner nor the close button
            // at 450.
            auto veil = addRect(&s.view(), 160, 300, 320, 80);
            veil->setName("veil");
            veil->setFill(0, 0, 0, 0.5f);
            veil->addTouchListener([&veilTouches](const TouchEvent&) { return ++veilTouches, true; }, s.scope());
            putButton(s, "close_button", "CERRAR", 450, [&s] { s.manager().closeOverlay(); });
        });
    });
    // Not modal and without an effect, so neither the modal rule nor the block during effects can
    // be the reason for a refusal; only the veil's listener is left.
    h.scenes.openOverlay("test/veil", opts("", 0, false));
    ScriptSummary s = h.runner.runText("tap JUGAR\ntap play_button\ntap secret_area\ntap CERRAR\ntap JUGAR\n");
    std::vector<std::string> failures;
    for (const auto& l : h.report)
        if (l.rfind("line ", 0) == 0) failures.push_back(l);
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "line 1: tap JUGAR: \"JUGAR\" at (160, 300) is covered by rect \"veil\" of the overlay "
                            "test/veil, which would take the touch",
                            "line 2: tap play_button: \"play_button\" at (160, 300) is covered by rect \"veil\" of the "
                            "overlay test/veil, which would take the touch"}));
    EXPECT_EQ(s.passed, 3); // the corner area lies clear of the veil; CERRAR closes it; then JUGAR is free
    // Refused taps must not send a touch at all, not even to the object in the way.
    EXPECT_EQ(veilTouches, 0);
    EXPECT_EQ(h.secretTaps, 1);
    h.engine.advance(1000);
    EXPECT_EQ(h.scenes.currentSceneId(), "test/game");
}

// The dump node named `name` anywhere below `node`, or null.
const nlohmann::json* findNamed(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children")) {
        for (const auto& c : node["children"])
            if (const auto* f = findNamed(c, name)) return f;
    }
    return nullptr;
}

TEST(ScriptRunner, DumpGivesKindNameTextBoundsAlphaAndVisibility) {
    engine::Scope owner;
    Harness h;
    Group& view = h.scenes.currentScene()->view();
    auto box = addRect(&view, 100, 200, 40, 20);
    box->setName("box");
    box->setAlpha(0.5f);
    TextOptions t;
    t.text = "OCULTO";
    auto hidden = h.engine.addText(&view, t, 160, 300);
    hidden->setName("hidden_label");
    hidden->setVisible(false);
    // Hidden outright (not only transparent), yet touchable: the script still reaches it.
    int hiddenTaps = 0;
    auto area = addRect(&view, 40, 500, 60, 60);
    area->setName("hidden_area");
    area->setVisible(false);
    area->setHitTestable(true);
    area->addTouchListener([&](const TouchEvent& e) { return hiddenTaps += e.phase == TouchPhase::ended, true; },
                           owner);

    // The label is in the tree but hidden, so "expect no-text" has to pass although the dump lists
    // it.
    ScriptSummary s = h.runner.runText("dump out/d.json\ntap hidden_area\nexpect no-text OCULTO\n");
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(hiddenTaps, 1);

    std::ifstream in(h.dir / "out/d.json");
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const auto* b = findNamed(dump["tree"], "box");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((*b)["kind"], "rect");
    // Bounds start at the top left corner: centre (100, 200) less half of 40 x 20 gives (80, 190).
    EXPECT_EQ((*b)["bounds"], (nlohmann::json{{"x", 80}, {"y", 190}, {"w", 40}, {"h", 20}}));
    EXPECT_EQ((*b)["alpha"], 0.5);
    EXPECT_EQ((*b)["visible"], true);
    const auto* l = findNamed(dump["tree"], "hidden_label");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ((*l)["kind"], "text");
    EXPECT_EQ((*l)["text"], "OCULTO");
    EXPECT_EQ((*l)["visible"], false);
    const auto* a = findNamed(dump["tree"], "hidden_area");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)["visible"], false);
    EXPECT_EQ((*a)["touchableWhenHidden"], true);
}

TEST(ScriptRunner, InputAndAppCommandsReachListeners) {
    engine::Scope owner;
    Harness h;
    std::vector<std::string> seen;
    // Spans the full width and y 450 to 550, so every touch, drag and tap point in the script
    // falls on it.
    auto pad = addRect(&h.scenes.currentScene()->view(), 160, 500, 320, 100);
    pad->addTouchListener(
        [&](const TouchEvent& e) {
            seen.push_back(std::string(touchPhaseName(e.phase)) + " " + std::to_string(static_cast<int>(e.x)) + "," +
                           std::to_string(static_cast<int>(e.y)));
            return true;
        },
        owner);
    h.engine.addPlatformListener(
        [&](const PlatformEvent& e) {
            // Indexed by the numeric value of the event type, so the order must match that enum.
            static const char* names[] = {"suspend", "resume", "openUrl", "exit", "key", "textInput"};
            // The three fields are joined with nothing between them: a key press reads "key
            // backdown", and suspend, with all of them empty, ends in a space.
            seen.push_back(std::string(names[static_cast<int>(e.type)]) + " " + e.name + e.phase + e.text);
            return true;
        },
        owner);
    ScriptSummary s = h.runner.runText(
        "touch began 10 480\ntouch ended 12 481\ndrag 20 500 120 500 100\nkey back\napp suspend\napp resume\n"
        "app open-url plinkora://2\ntap 160 520\n");
    EXPECT_EQ(s.failed, 0);
    // Guards the indexed checks and the begin() + 3 below against a short list.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], "began 10,480");
    EXPECT_EQ(seen[1], "ended 12,481");
    EXPECT_EQ(seen[2], "began 20,500");
    // One move a frame over 100 ms (3 frames), the last on the end point.
    const std::vector<std::string> tail(seen.begin() + 3, seen.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"moved 53,500", "moved 87,500", "moved 120,500", "ended 120,500",
                                              "key backdown", "key backup", "suspend ", "resume ",
                                              "openUrl plinkora://2", "began 160,520", "ended 160,520"}));
}

// With the frame readout on, a dump carries the figures the log prints.
TEST(ScriptRunner, DumpCarriesTheFrameFiguresWhenTheyAreMeasured) {
    QuietLog quiet;
    engine::testing::TempFolder dir{"plk-automation-stats"};
    EngineConfig config;
    config.frameStats = true;
    // Built by hand because the harness uses a default config, and the readout is switched on in
    // the config the engine is created from.
    Engine engine{config};
    SceneManager scenes{engine};
    ScriptRunner runner(engine, scenes, ScriptOptions{dir, [](const std::string&) {}, 2000});
    ASSERT_EQ(runner.runText("wait 1000\ndump d.json\n").failed, 0);
    std::ifstream in(dir / "d.json");
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(dump.contains("stats")) << dump.dump();
    const auto& s = dump["stats"];
    EXPECT_EQ(s["frames"]["first"], 1);
    // The dump is the script's last line, so no frame follows it and the last measured frame
    // equals the engine's count.
    EXPECT_EQ(s["frames"]["last"], engine.frameCount());
    for (const char* part : {"updateMs", "renderMs"}) {
        EXPECT_GE(s[part]["worst"].get<double>(), s[part]["median"].get<double>()) << part;
        EXPECT_GT(s[part]["worst"].get<double>(), 0) << part;
    }
    EXPECT_GT(s["residentBytes"].get<std::int64_t>(), 0);

    // Without it the dump has no such member.
    Harness h;
    ASSERT_EQ(h.runner.runText("wait 100\ndump e.json\n").failed, 0);
    std::ifstream plain(h.dir / "e.json");
    EXPECT_FALSE(nlohmann::json::parse(plain, nullptr, false).contains("stats"));
}

} // namespace
