// The plinkora program: reads the command line and the settings file, builds the App and
// runs its start-up, then opens the window or, in the automation mode, plays the script
// and exits with its result.
#include "app/core/app.hpp"
#include "app/core/app_commands.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/settings.hpp"
#include "app/core/startup.hpp"
#include "app/games/round/round_launch.hpp"
#include "app/screens/register_scenes.hpp"

#include "engine/files.hpp"
#include "engine/http.hpp"
#include "engine/interrupt.hpp"
#include "engine/launch_options.hpp"
#include "engine/log.hpp"
#include "engine/platform/automation_commands.hpp"
#include "engine/script_runner.hpp"
#include "engine/widgets/system_ui.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

std::filesystem::path defaultDocuments() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "plinkora";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/plinkora";
    return std::filesystem::current_path() / "documents";
}

// The resource folder beside the program (<build>/app/plinkora → <build>/resources), so a
// moved build tree keeps its resources; else the one this build wrote.
std::filesystem::path defaultResources() {
    std::error_code ec;
    const std::filesystem::path program = engine::programFolder();
    if (!program.empty()) {
        for (const auto& candidate : {program / "resources", program.parent_path() / "resources"}) {
            if (std::filesystem::is_regular_file(candidate / "settings.json", ec)) return candidate;
        }
    }
    return PLK_RESOURCE_DIR;
}

bool isClosingLine(const std::string& line) {
    static const std::regex closing(R"(\d+ passed, \d+ failed)");
    return std::regex_match(line, closing);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The app's own options first; the engine reads the rest.
    const plinkora::RoundLaunchParse round = plinkora::takeRoundOptions(args);
    if (!round.error.empty()) {
        std::fprintf(stderr, "plinkora: %s\n", round.error.c_str());
        return 2;
    }
    const engine::LaunchParse parsed = engine::parseLaunchOptions(round.rest);
    if (!parsed.options) {
        std::fprintf(stderr, "plinkora: %s\n", parsed.error.c_str());
        return 2;
    }
    const engine::LaunchOptions& opt = *parsed.options;
    if (opt.help) {
        std::fputs((engine::launchUsage("plinkora") + plinkora::roundLaunchUsage()).c_str(), stdout);
        return 0;
    }

    plinkora::AppOptions app;
    engine::EngineConfig& cfg = app.engine;
    cfg.headless = opt.headless;
    cfg.screenW = opt.screenW;
    cfg.screenH = opt.screenH;
    cfg.resourceDir = opt.resources.value_or(defaultResources());
    cfg.documentsDir = opt.documents.value_or(defaultDocuments());
    if (opt.seed) cfg.seed = *opt.seed;
    cfg.windowTitle = "Plinkora";
    // Requests carry the real time, and a script's app time never outruns a reply.
    cfg.wireTimeFromSystem = true;
    cfg.scripted = opt.script.has_value();
    cfg.paceToRealTime = opt.headless || cfg.scripted;
    cfg.prepareScenes = true;
    cfg.frameStats = opt.stats;
    app.platform = opt.platform;
    app.launchNotification = opt.launchNotification;
    app.launchUrl = opt.openUrl;

    std::error_code ec;
    std::filesystem::create_directories(cfg.documentsDir, ec);
    if (ec) {
        std::fprintf(stderr, "plinkora: cannot create the documents folder %s\n", cfg.documentsDir.c_str());
        return 2;
    }
    // The settings of the build: the file given, else the one beside the resources.
    const plinkora::SettingsResult settings =
        plinkora::loadSettingsFile(opt.settings.value_or(cfg.resourceDir / "settings.json"));
    if (!settings) {
        std::fprintf(stderr, "plinkora: %s\n", settings.error.c_str());
        return 2;
    }

    // The closing line of a script is printed last, after the App and its scenes are gone,
    // so a reader of the output finds the result on its last line.
    int exitCode = 0;
    std::string closing;
    {
        plinkora::App plk(*settings.settings, std::move(app));
        if (!plk.ok()) {
            std::fprintf(stderr, "plinkora: the display could not be started\n");
            return 1;
        }
        plinkora::registerScenes(plk);
        // A headless run has no window to close: SIGTERM and SIGINT end it, with its closing line.
        if (opt.headless) engine::catchInterruptSignals();
        if (opt.offline) {
            plk.http().setOffline(true);
            plk.tcpProbe().setOffline(true);
        }
        // Only where it came from: the rest of an address may carry a token.
        if (plk.launchUrl()) engine::logLine("launched from " + engine::schemeAndHost(*plk.launchUrl()));
        if (opt.launchNotification) engine::logLine("launched from a notification");
        if (round.launch) plinkora::registerRoundLaunch(plk, *round.launch);
        plinkora::runStartup(plk, round.launch ? plinkora::kRoundLaunchScene : plinkora::scene_id::loading);

        if (opt.script) {
            engine::ScriptOptions so;
            so.out = [&closing](const std::string& line) {
                if (isClosingLine(line))
                    closing = line;
                else
                    engine::logLine(line);
            };
            engine::ScriptRunner runner(plk.engine(), plk.scenes(), so);
            engine::registerPlatformCommands(runner.commands(), plk.platformControls());
            engine::registerWidgetCommands(runner, plk.systemUi());
            plinkora::AppCommandDeps deps{plk.state(), plk.api(),       plk.files(),
                                          plk.http(),  &plk.tcpProbe(), plk.settings()};
            deps.sounds = &plk.sounds();
            plinkora::registerAppCommands(runner.commands(), deps);
            plinkora::addAppDumpSections(runner, deps);
            exitCode = runner.runFile(*opt.script).exitCode();
        } else {
            plk.engine().run();
        }
    }
    if (!closing.empty()) engine::logLine(closing);
    // Ended from outside: never a success, whatever had passed so far.
    if (const int signal = engine::interruptSignal()) return 128 + signal;
    return exitCode;
}
