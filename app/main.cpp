// The plinkora program: reads the command line, starts the engine (window or headless)
// and the first scene, and in the automation mode plays the script and exits with its result.
#include "engine/engine.hpp"
#include "engine/launch_options.hpp"
#include "engine/log.hpp"
#include "engine/scenes.hpp"
#include "engine/script_runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kFirstScene = "script/scene/loading";

// TEMPORARY: stands in for the startup loader until the app's start-up is built.
class PlaceholderLoading : public engine::Scene {
  protected:
    void create(const engine::SceneEvent&) override {
        engine::logLine(std::string(kFirstScene) + " is a placeholder (the start-up is not built yet)");
        engine::TextOptions t;
        t.text = "Placeholder: " + std::string(kFirstScene);
        t.size = 14;
        t.wrapWidth = 280;
        t.align = engine::TextAlign::center;
        auto label = engine().newText(&view(), t, engine().contentWidth() / 2, engine().contentHeight() / 2);
        if (label) label->setName("placeholder_label");
    }
};

std::filesystem::path defaultDocuments() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "plinkora";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/plinkora";
    return std::filesystem::current_path() / "documents";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const engine::LaunchParse parsed = engine::parseLaunchOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "plinkora: %s\n", parsed.error.c_str());
        return 2;
    }
    const engine::LaunchOptions& opt = *parsed.options;
    if (opt.help) {
        std::fputs(engine::launchUsage("plinkora").c_str(), stdout);
        return 0;
    }

    engine::EngineConfig cfg;
    cfg.headless = opt.headless;
    cfg.screenW = opt.screenW;
    cfg.screenH = opt.screenH;
    cfg.resourceDir = opt.resources.value_or(PLK_RESOURCE_DIR);
    cfg.documentsDir = opt.documents.value_or(defaultDocuments());
    if (opt.seed) cfg.seed = *opt.seed;
    cfg.windowTitle = "Plinkora";
    std::error_code ec;
    std::filesystem::create_directories(cfg.documentsDir, ec);
    if (ec) {
        std::fprintf(stderr, "plinkora: cannot create the documents folder %s\n", cfg.documentsDir.c_str());
        return 2;
    }

    engine::Engine eng(cfg);
    if (!eng.ok()) {
        std::fprintf(stderr, "plinkora: the display could not be started\n");
        return 1;
    }
    engine::SceneManager scenes(eng);
    scenes.registerScene(kFirstScene, [] { return std::make_unique<PlaceholderLoading>(); });
    if (opt.openUrl) engine::logLine("launched from " + *opt.openUrl);
    if (opt.launchNotification) engine::logLine("launched from a notification");
    scenes.gotoScene(kFirstScene);

    if (opt.script) {
        engine::ScriptRunner runner(eng, scenes);
        return runner.runFile(*opt.script).exitCode();
    }
    eng.run();
    return 0;
}
