// The campaign pictures of the local backend's document fetched by the app's picture
// downloader inside the app's own frame loop: the window backend (SDL's dummy video
// driver) drawing the login chooser every frame, frames paced at 30 per second as on a
// device. Counts the frames from the start of the batch to its end against the bound of
// one frame per picture plus three; also the longest frame and the slowest picture.
// Median of several batches, every picture fetched again each time.
#include "support/local_backend.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_store.hpp"
#include "app/core/image_downloader.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/shared_state.hpp"
#include "app/screens/register_scenes.hpp"

#include "engine/log.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kRuns = 7;
constexpr auto kFrame = std::chrono::microseconds(33333);

struct Run {
    int frames = 0;
    double ms = 0;
    double longestFrameMs = 0;
    double slowestPictureMs = 0; // from its start to its completion on the frame thread
    bool complete = false;
};

Run fetchBatch(plinkora::App& app, const plinkora::ImageMap& map, std::vector<plkbench::TimedTransport::Gap>& gaps) {
    for (const auto& [name, address] : map)
        app.files().documents().remove(name);
    plinkora::SharedState& state = app.state();
    state.isNewImages = true;
    state.isDownloadImages = false;
    gaps.clear();
    Run run;
    const auto t0 = plkbench::Clock::now();
    app.downloader().loadImages(map);
    auto next = t0;
    while (!state.isDownloadImages && plkbench::msSince(t0) < 60000) {
        std::this_thread::sleep_until(next);
        next += kFrame;
        const auto f0 = plkbench::Clock::now();
        app.engine().frame();
        run.longestFrameMs = std::max(run.longestFrameMs, plkbench::msSince(f0));
        ++run.frames;
    }
    run.ms = plkbench::msSince(t0);
    run.complete = state.isDownloadImages && state.isImage;
    for (const auto& g : gaps)
        run.slowestPictureMs = std::max(run.slowestPictureMs, g.ms);
    return run;
}

} // namespace

int main() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogToStdout(false);
    plinkora::testing::DevbackendProcess backend;
    if (!backend.started()) {
        std::printf("picture_batch: %s\n", backend.error().c_str());
        return 1;
    }
    const auto scratch = std::filesystem::temp_directory_path() / ("plk-bench-batch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "documents");
    auto gaps = std::make_shared<std::vector<plkbench::TimedTransport::Gap>>();
    std::vector<double> frames, ms, longest, slowest;
    bool ok = true;
    int n = 0;
    {
        plinkora::AppOptions o;
        o.engine.headless = false;
        o.engine.screenW = 640;
        o.engine.screenH = 1136;
        o.engine.resourceDir = PLK_RESOURCE_DIR;
        o.engine.documentsDir = scratch / "documents";
        o.engine.windowTitle = "bench";
        o.fakePlatform = true;
        o.transport = std::make_unique<plkbench::TimedTransport>(gaps);
        plinkora::App app(plkbench::settingsFor(backend.port(), scratch), std::move(o));
        plinkora::registerScenes(app);
        app.scenes().changeScene(plinkora::scene_id::login);
        for (int i = 0; i < 60; ++i)
            app.engine().frame();

        // The document as the startup loader gets it.
        engine::Scope scope;
        std::optional<engine::HttpResponse> reply;
        engine::HttpRequest get;
        get.url = backend.base() + "/backend/json?email=beto.ramos@example.com";
        app.http().request(get, scope, [&](const engine::HttpResponse& r) { reply = r; });
        const auto t0 = plkbench::Clock::now();
        while (!reply && plkbench::msSince(t0) < 10000)
            app.engine().frame();
        const auto store = reply ? plinkora::parseCampaignDocument(reply->response) : std::nullopt;
        if (!store) {
            std::printf("picture_batch: no campaign document from the local backend\n");
            return 1;
        }
        const plinkora::ImageMap map = plinkora::listImageMap(*store);
        n = static_cast<int>(map.size());

        fetchBatch(app, map, *gaps); // warm-up: connections, page cache
        for (int i = 0; i < kRuns; ++i) {
            const Run r = fetchBatch(app, map, *gaps);
            ok = ok && r.complete;
            frames.push_back(r.frames);
            ms.push_back(r.ms);
            longest.push_back(r.longestFrameMs);
            slowest.push_back(r.slowestPictureMs);
        }
        app.scenes().unloadScene(app.scenes().currentSceneId());
    }
    std::filesystem::remove_all(scratch);

    const double mf = plkbench::median(frames);
    std::printf("picture_batch: %d pictures from the local backend in the app's frame loop (login chooser drawn, "
                "30 frames per second); median of %d batches\n",
                n, kRuns);
    std::printf("  frames from start to end: %.0f (min %.0f, max %.0f); bound %d (one per picture + 3)\n", mf,
                *std::min_element(frames.begin(), frames.end()), *std::max_element(frames.begin(), frames.end()),
                n + 3);
    std::printf("  wall time: %.0f ms; longest frame: %.2f ms; slowest picture from its start to its completion: "
                "%.1f ms (%.1f frames)\n",
                plkbench::median(ms), plkbench::median(longest), plkbench::median(slowest),
                plkbench::median(slowest) / (1000.0 / 30));
    std::printf("  ratio frames / pictures: %.3f\n", mf / n);
    if (!ok) {
        std::printf("  FAILED: a batch did not end with every picture stored\n");
        return 1;
    }
    return 0;
}
