// Frame costs over windows of frames, and the resident memory from the system.
#include "engine/frame_stats.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace engine {

namespace {
// Takes a copy because nth_element reorders it. For an even count the element at mid is the upper
// middle and the largest value before it is the lower one: {4, 1, 3, 2} gives upper 3, lower 2,
// result 2.5. No samples give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    if (v.size() % 2 == 1) return v[mid];
    const double upper = v[mid];
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
} // namespace

// Feeds one frame into the per-scene tallies, which are never reset here, and into the window of
// the latest kWindow frames. Returns true once per kWindow calls, when a full window of new
// samples has come in.
bool FrameStats::add(std::int64_t frame, double updateMs, double renderMs, const std::string& scene) {
    // Frames come in long runs of one scene: the last one found is tried first.
    if (lastScene_ >= scenes_.size() || scenes_[lastScene_].scene != scene) {
        lastScene_ = 0;
        while (lastScene_ < scenes_.size() && scenes_[lastScene_].scene != scene)
            ++lastScene_;
        // A scene not seen before is appended, so lastScene_ is a valid index from here on.
        if (lastScene_ == scenes_.size()) scenes_.push_back(SceneSamples{scene, {}, {}});
    }
    scenes_[lastScene_].update.add(updateMs);
    scenes_[lastScene_].render.add(renderMs);
    if (update_.size() < static_cast<std::size_t>(kWindow)) {
        update_.push_back(updateMs);
        render_.push_back(renderMs);
    } else {
        // Once the window is full, next_ points at the oldest sample, which is overwritten. Both
        // vectors share the index, so they must grow and wrap together.
        update_[next_] = updateMs;
        render_[next_] = renderMs;
    }
    next_ = (next_ + 1) % static_cast<std::size_t>(kWindow);
    lastFrame_ = frame;
    ++added_;
    return added_ % kWindow == 0;
}

FrameCostSummary FrameStats::summary() const {
    FrameCostSummary s;
    if (update_.empty()) return s;
    s.lastFrame = lastFrame_;
    // Counts back from the last frame, which holds if frame numbers are consecutive: last frame
    // 299 with 300 samples gives first frame 0.
    s.firstFrame = lastFrame_ - static_cast<std::int64_t>(update_.size()) + 1;
    s.updateMedianMs = median(update_);
    s.updateWorstMs = worst(update_);
    s.renderMedianMs = median(render_);
    s.renderWorstMs = worst(render_);
    s.residentBytes = residentMemoryBytes();
    return s;
}

void FrameStats::Tally::add(double ms) {
    const double bin = std::max(0.0, ms) / kBinMs;
    // Negative costs go to the first bin and costs past the range to the last one; worstMs still
    // keeps the exact maximum.
    bins[std::min(kBins - 1, static_cast<std::size_t>(bin))]++;
    ++count;
    worstMs = std::max(worstMs, ms);
}

// Estimates the median from the histogram by walking the bins until half the samples are covered.
// For 4 samples half is 2, so it settles on the lower middle one rather than averaging two.
double FrameStats::Tally::medianMs() const {
    if (count == 0) return 0;
    const std::int64_t half = (count + 1) / 2;
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < kBins; ++i) {
        seen += bins[i];
        // The middle of the bin stands for its samples. The cap keeps the reported median from
        // exceeding the exact worst value.
        if (seen >= half) return std::min(worstMs, (static_cast<double>(i) + 0.5) * kBinMs);
    }
    return worstMs;
}

// Scenes come out in the order they were first added. The update count serves as the frame count
// because add() feeds both tallies once per frame.
std::vector<SceneCost> FrameStats::byScene() const {
    std::vector<SceneCost> out;
    for (const SceneSamples& x : scenes_) {
        SceneCost c;
        c.scene = x.scene;
        c.frames = static_cast<int>(x.update.count);
        c.updateMedianMs = x.update.medianMs();
        c.updateWorstMs = x.update.worstMs;
        c.renderMedianMs = x.render.medianMs();
        c.renderWorstMs = x.render.worstMs;
        out.push_back(std::move(c));
    }
    return out;
}

std::string sceneStatsLine(const SceneCost& s) {
    char buf[128];
    std::snprintf(buf, sizeof buf,
                  ": %d frames; update median %.2f ms, worst %.2f ms; render median %.2f ms, worst %.2f ms", s.frames,
                  s.updateMedianMs, s.updateWorstMs, s.renderMedianMs, s.renderWorstMs);
    // The name is joined outside the fixed buffer, so a long scene name isn't cut off.
    return "[stats] scene " + (s.scene.empty() ? std::string("(none)") : s.scene) + buf;
}

std::string statsLine(const FrameCostSummary& s) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "[stats] frames %lld-%lld: update median %.2f ms, worst %.2f ms; render median %.2f ms, worst "
                  "%.2f ms; resident %.1f MB",
                  static_cast<long long>(s.firstFrame), static_cast<long long>(s.lastFrame), s.updateMedianMs,
                  s.updateWorstMs, s.renderMedianMs, s.renderWorstMs,
                  static_cast<double>(s.residentBytes) / (1024.0 * 1024.0));
    return buf;
}

std::int64_t residentMemoryBytes() {
    // statm: total and resident size, in pages.
    std::ifstream in("/proc/self/statm");
    long long total = 0, resident = 0;
    // An unreadable file gives 0, which callers can't tell from a real reading.
    if (!(in >> total >> resident)) return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::int64_t>(resident) * page : 0;
}

} // namespace engine

namespace engine {

std::int64_t peakResidentMemoryBytes() {
    // status: "VmHWM:  123456 kB", the high-water mark of the resident set.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 tests only the start of the line; the 6 below is the length of
        // that prefix.
        if (line.rfind("VmHWM:", 0) != 0) continue;
        long long kb = 0;
        if (std::sscanf(line.c_str() + 6, "%lld", &kb) == 1) return static_cast<std::int64_t>(kb) * 1024;
    }
    return 0;
}

} // namespace engine
