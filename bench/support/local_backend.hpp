// What the benchmark programs that run the app share: the local backend as a child
// process, the app's settings pointed at it, and a transport that times every request.
#pragma once

#include "app/core/settings.hpp"
#include "app/tests/support/devbackend_process.hpp"
#include "frame_stats.hpp"

#include "engine/http.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace plkbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The built settings with every local address moved to the backend's port.
inline plinkora::Settings settingsFor(int port, const std::filesystem::path& scratch) {
    std::ifstream in(std::filesystem::path(PLK_RESOURCE_DIR) / "settings.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::string from = "127.0.0.1:8765", to = "127.0.0.1:" + std::to_string(port);
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    const auto file = scratch / "settings.json";
    std::ofstream(file) << text;
    auto loaded = plinkora::loadSettingsFile(file);
    if (!loaded) std::fprintf(stderr, "settings: %s\n", loaded.error.c_str());
    return loaded.settings.value_or(plinkora::Settings{});
}

// Passes everything to curl and keeps, per request, the time from its start to the
// moment its completion reached the frame thread.
class TimedTransport final : public engine::Transport {
  public:
    struct Gap {
        std::string url;
        double ms = 0;
    };
    // Where the app's frame begins, for a caller that times frames: the poll of the frame's
    // network phase, less the time spent starting transfers since the last call to take().
    struct FrameStart {
        std::optional<Clock::time_point> poll;
        Clock::duration starting{};
        std::optional<Clock::time_point> take() {
            auto at = poll;
            if (at) *at -= starting;
            poll.reset();
            starting = {};
            return at;
        }
    };
    explicit TimedTransport(std::shared_ptr<std::vector<Gap>> gaps, std::shared_ptr<FrameStart> frameStart = nullptr)
        : inner_(engine::makeCurlTransport()), gaps_(std::move(gaps)), frameStart_(std::move(frameStart)) {}
    void start(engine::HttpRequest request, engine::HttpCallback done) override {
        const auto t0 = Clock::now();
        std::string url = request.url;
        inner_->start(std::move(request),
                      [gaps = gaps_, t0, url = std::move(url), done = std::move(done)](const engine::HttpResponse& r) {
                          gaps->push_back({url, msSince(t0)});
                          if (done) done(r);
                      });
        if (frameStart_ && !frameStart_->poll) frameStart_->starting += Clock::now() - t0;
    }
    void poll() override {
        if (frameStart_ && !frameStart_->poll) frameStart_->poll = Clock::now();
        inner_->poll();
    }
    void advance() override { inner_->advance(); }
    std::size_t pending() const override { return inner_->pending(); }
    std::size_t unanswered() override { return inner_->unanswered(); }

  private:
    std::unique_ptr<engine::Transport> inner_;
    std::shared_ptr<std::vector<Gap>> gaps_;
    std::shared_ptr<FrameStart> frameStart_;
};

} // namespace plkbench
