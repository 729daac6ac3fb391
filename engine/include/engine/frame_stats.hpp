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

class FrameStats {
  public:
    static constexpr int kWindow = 300;

    // Adds frame `frame`'s costs; true when it completes a window of kWindow frames.
    bool add(std::int64_t frame, double updateMs, double renderMs);
    // The last kWindow frames (fewer before the first window is full); nothing before the first frame.
    bool empty() const { return update_.empty(); }
    FrameCostSummary summary() const;

  private:
    std::vector<double> update_, render_; // rings of the last kWindow frames
    std::size_t next_ = 0;
    std::int64_t lastFrame_ = 0;
    std::int64_t added_ = 0;
};

// "[stats] frames 301-600: update median 0.41 ms, worst 2.30 ms; render median 1.10 ms,
// worst 3.02 ms; resident 91.4 MB"
std::string statsLine(const FrameCostSummary& s);

// The process's resident memory in bytes (0 where the system does not say).
std::int64_t residentMemoryBytes();

} // namespace engine
