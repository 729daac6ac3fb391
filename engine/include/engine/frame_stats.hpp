// The frame-time readout (`--stats`): what each frame cost, split into the update (network,
// input, timers, transitions, listeners, physics) and the render (drawing the tree; the wait
// for the display's refresh is not a cost and is left out), summed up over windows of 300
// frames as the median and the worst, with the process's resident memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct FrameCostSummary {
    std::int64_t firstFrame = 0, lastFrame = 0; // the frames summed up (1-based, inclusive)
    double updateMedianMs = 0, updateWorstMs = 0;
    double renderMedianMs = 0, renderWorstMs = 0;
    std::int64_t residentBytes = 0;
    int frames() const { return static_cast<int>(lastFrame - firstFrame + 1); }
};

// What the frames cost while one scene was up, over the whole run.
struct SceneCost {
    std::string scene;
    int frames = 0;
    double updateMedianMs = 0, updateWorstMs = 0;
    double renderMedianMs = 0, renderWorstMs = 0;
};

class FrameStats {
  public:
    static constexpr int kWindow = 300;

    // Adds frame `frame`'s costs, counted also to `scene` (the scene up during the frame);
    // true when it completes a window of kWindow frames.
    bool add(std::int64_t frame, double updateMs, double renderMs, const std::string& scene = {});
    // Every scene that had frames, in the order each first came up.
    std::vector<SceneCost> byScene() const;
    // The last kWindow frames (fewer before the first window is full); nothing before the first frame.
    bool empty() const { return update_.empty(); }
    FrameCostSummary summary() const;

  private:
    std::vector<double> update_, render_; // rings of the last kWindow frames
    std::size_t next_ = 0;
    std::int64_t lastFrame_ = 0;
    std::int64_t added_ = 0;
    // A scene's frames are counted into bins of 10 µs (the last one takes the rest), so a long
    // run costs no more memory than a short one: the median is good to 10 µs, the worst exact.
    struct Tally {
        static constexpr double kBinMs = 0.01;
        static constexpr std::size_t kBins = 10000;
        std::vector<std::uint32_t> bins = std::vector<std::uint32_t>(kBins, 0);
        std::int64_t count = 0;
        double worstMs = 0;
        void add(double ms);
        double medianMs() const;
    };
    struct SceneSamples {
        std::string scene;
        Tally update, render;
    };
    std::vector<SceneSamples> scenes_;
    std::size_t lastScene_ = 0;
};

// "[stats] frames 301-600: update median 0.41 ms, worst 2.30 ms; render median 1.10 ms,
// worst 3.02 ms; resident 91.4 MB"
std::string statsLine(const FrameCostSummary& s);

// "[stats] scene script/scene/home: 412 frames; update median 0.08 ms, worst 0.31 ms; render
// median 1.20 ms, worst 2.95 ms"
std::string sceneStatsLine(const SceneCost& s);

// The process's resident memory in bytes (0 where the system does not say).
std::int64_t residentMemoryBytes();
// The most resident memory the process has had so far, in bytes (0 where the system does not say).
std::int64_t peakResidentMemoryBytes();

} // namespace engine
