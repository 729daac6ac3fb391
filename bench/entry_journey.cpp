// The e-mail sign-in journey (tests/e2e/entry/email/sign_in.plk) played in-process against
// the local backend, as the automation mode plays it: start-up, the chooser, a wrong then
// the right password, profile completion, the campaign document and its pictures, the
// home. Two ways: headless as the program runs a script (app time kept to real time while
// a reply is awaited: the script's waits are bounded in that time), and the same with every
// frame also drawn by the software renderer as a device would. Times every frame from
// its network poll to its end (the script's steps and the wait for real time between
// frames are not the app's), and every request from its start to its completion on the
// frame thread.
#include "support/local_backend.hpp"

#include "app/core/app.hpp"
#include "app/core/app_commands.hpp"
#include "app/core/image_downloader.hpp"
#include "app/core/startup.hpp"
#include "app/screens/register_scenes.hpp"

#include "engine/log.hpp"
#include "engine/platform/automation_commands.hpp"
#include "engine/script_runner.hpp"
#include "engine/widgets/system_ui.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <iterator>

namespace {

// Where a frame's time went: from the end of the frame before to the end of each phase
// (the first holds the script's own step between frames and the network phase).
constexpr engine::FramePhase kPhases[] = {engine::FramePhase::network,        engine::FramePhase::input,
                                          engine::FramePhase::timers,         engine::FramePhase::transitions,
                                          engine::FramePhase::frameListeners, engine::FramePhase::physics};
constexpr const char* kPhaseNames[] = {"network", "input", "timers", "transitions", "listeners", "physics", "draw"};

struct Mode {
    const char* name;
    bool draw;
    bool paced;
};
constexpr Mode kModes[] = {
    {"headless, as the program runs a script (paced to real time while a reply is awaited)", false, true},
    {"every frame drawn (software renderer, 640x1136), paced", true, true},
};
constexpr std::size_t kParts = std::size(kPhaseNames);

struct Journey {
    bool passed = false;
    double wallMs = 0;
    std::vector<double> frameMs;
    std::vector<std::array<double, kParts>> frameParts;
    std::vector<std::uint8_t> frameScene; // into sceneNames
    std::vector<std::string> sceneNames;
    int batchFrames = 0;
    std::vector<plkbench::TimedTransport::Gap> gaps;
};

Journey play(int port, const Mode& mode, const std::filesystem::path& scratch) {
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "documents");
    Journey j;
    auto gaps = std::make_shared<std::vector<plkbench::TimedTransport::Gap>>();
    plinkora::AppOptions o;
    o.engine.headless = true;
    o.engine.screenW = 640;
    o.engine.screenH = 1136;
    o.engine.resourceDir = PLK_RESOURCE_DIR;
    o.engine.documentsDir = scratch / "documents";
    // As the program runs a script: requests carry the real time, and app time never
    // outruns a reply.
    o.engine.wireTimeFromSystem = true;
    o.engine.prepareScenes = true;
    o.engine.paceToRealTime = mode.paced;
    auto frameStart = std::make_shared<plkbench::TimedTransport::FrameStart>();
    o.transport = std::make_unique<plkbench::TimedTransport>(gaps, frameStart);
    const auto t0 = plkbench::Clock::now();
    {
        plinkora::App app(plkbench::settingsFor(port, scratch), std::move(o));
        plinkora::registerScenes(app);
        engine::Engine& e = app.engine();
        // Room for every frame up front: growing the records mid-journey would be timed too.
        j.frameMs.reserve(4'000'000);
        j.frameParts.reserve(4'000'000);
        j.frameScene.reserve(4'000'000);
        std::array<double, kParts> parts{};
        auto start = plkbench::Clock::now(), mark = start;
        bool started = false;
        std::uint8_t sceneIndex = 0;
        for (std::size_t p = 0; p < std::size(kPhases); ++p) {
            e.addFrameHook(
                kPhases[p],
                [&, p] {
                    const auto now = plkbench::Clock::now();
                    if (p == 0) {
                        // The app's own network hook ran first, its poll marking the start.
                        mark = start = frameStart->take().value_or(now);
                        started = true;
                    }
                    parts[p] = std::chrono::duration<double, std::milli>(now - mark).count();
                    mark = now;
                },
                app.scope());
        }
        e.addFrameHook(
            engine::FramePhase::render,
            [&] {
                if (!started) return; // the start-up before the first frame is not a frame
                if (mode.draw) e.render();
                const auto now = plkbench::Clock::now();
                parts[kParts - 1] = std::chrono::duration<double, std::milli>(now - mark).count();
                j.frameParts.push_back(parts);
                j.frameMs.push_back(std::chrono::duration<double, std::milli>(now - start).count());
                if (j.sceneNames.empty() || j.sceneNames[sceneIndex] != app.state().actualScene) {
                    const auto known = std::find(j.sceneNames.begin(), j.sceneNames.end(), app.state().actualScene);
                    if (known == j.sceneNames.end()) j.sceneNames.push_back(app.state().actualScene);
                    sceneIndex = static_cast<std::uint8_t>(
                        std::find(j.sceneNames.begin(), j.sceneNames.end(), app.state().actualScene) -
                        j.sceneNames.begin());
                }
                j.frameScene.push_back(sceneIndex);
                if (app.downloader().busy()) ++j.batchFrames;
                frameStart->take(); // anything the script starts between frames is not this frame's
            },
            app.scope());
        plinkora::runStartup(app);
        engine::ScriptOptions so;
        so.out = [](const std::string& line) {
            // A failed step, or a closing line that counts some.
            if (line.rfind("line ", 0) == 0 ||
                (line.find(" failed") != std::string::npos && line.find(" 0 failed") == std::string::npos))
                std::printf("  %s\n", line.c_str());
        };
        engine::ScriptRunner runner(e, app.scenes(), so);
        engine::registerPlatformCommands(runner.commands(), app.platformControls());
        engine::registerWidgetCommands(runner, app.systemUi());
        const plinkora::AppCommandDeps deps{app.state(), app.api(),       app.files(),
                                            app.http(),  &app.tcpProbe(), app.settings()};
        plinkora::registerAppCommands(runner.commands(), deps);
        plinkora::addAppDumpSections(runner, deps);
        j.passed = runner.runFile(PLK_SOURCE_DIR "/tests/e2e/entry/email/sign_in.plk").exitCode() == 0;
        app.scenes().unloadScene(app.scenes().currentSceneId());
    }
    j.wallMs = plkbench::msSince(t0);
    j.gaps = *gaps;
    return j;
}

void report(const char* what, const std::vector<Journey>& runs) {
    std::vector<double> medians, worsts, p99s, walls, batches, stalls;
    for (const Journey& j : runs) {
        medians.push_back(plkbench::median(j.frameMs));
        p99s.push_back(plkbench::percentile(j.frameMs, 0.99));
        worsts.push_back(*std::max_element(j.frameMs.begin(), j.frameMs.end()));
        walls.push_back(j.wallMs);
        batches.push_back(j.batchFrames);
        double stall = 0;
        for (const auto& g : j.gaps)
            stall = std::max(stall, g.ms);
        stalls.push_back(stall);
    }
    std::printf("%s: median of %zu journeys\n", what, runs.size());
    std::printf("  frames: %zu; frame time median %.3f ms, 99th percentile %.2f ms, worst %.2f ms (worst of all runs "
                "%.2f ms)\n",
                runs.front().frameMs.size(), plkbench::median(medians), plkbench::median(p99s),
                plkbench::median(worsts), *std::max_element(worsts.begin(), worsts.end()));
    std::printf("  journey wall time %.0f ms (its %zu frames are %.0f ms of app time, which real time paces while a "
                "reply is awaited); picture batch over %.0f frames; longest request to completion %.1f ms\n",
                plkbench::median(walls), runs.front().frameMs.size(),
                static_cast<double>(runs.front().frameMs.size()) * 1000.0 / engine::Engine::kFps,
                plkbench::median(batches), plkbench::median(stalls));
    // Where the worst frames of the first run fell.
    const Journey& first = runs.front();
    std::vector<std::size_t> order(first.frameMs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return first.frameMs[a] > first.frameMs[b]; });
    std::printf("  worst frames of the first run, and where their time went:\n");
    for (std::size_t k = 0; k < std::min<std::size_t>(8, order.size()); ++k) {
        const std::size_t f = order[k];
        std::printf("    #%zu %.2f ms on %s:", f, first.frameMs[f], first.sceneNames[first.frameScene[f]].c_str());
        for (std::size_t p = 0; p < kParts; ++p)
            std::printf(" %s %.2f", kPhaseNames[p], first.frameParts[f][p]);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    engine::setLogToStdout(false);
    plinkora::testing::DevbackendProcess backend;
    if (!backend.started()) {
        std::printf("entry_journey: %s\n", backend.error().c_str());
        return 1;
    }
    const auto scratch = std::filesystem::temp_directory_path() / ("plk-bench-journey-" + std::to_string(::getpid()));
    bool ok = true;
    for (const Mode& mode : kModes) {
        std::vector<Journey> done;
        play(backend.port(), mode, scratch); // warm-up
        for (int i = 0; i < runs; ++i) {
            done.push_back(play(backend.port(), mode, scratch));
            ok = ok && done.back().passed;
        }
        report(mode.name, done);
    }
    std::filesystem::remove_all(scratch);
    if (!ok) {
        std::printf("  FAILED: a journey's script did not pass\n");
        return 1;
    }
    return 0;
}
