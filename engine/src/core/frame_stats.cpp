// Frame costs over windows of frames, and the resident memory from the system.
#include "engine/frame_stats.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {

namespace {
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

bool FrameStats::add(std::int64_t frame, double updateMs, double renderMs) {
    if (update_.size() < static_cast<std::size_t>(kWindow)) {
        update_.push_back(updateMs);
        render_.push_back(renderMs);
    } else {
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
    s.firstFrame = lastFrame_ - static_cast<std::int64_t>(update_.size()) + 1;
    s.updateMedianMs = median(update_);
    s.updateWorstMs = worst(update_);
    s.renderMedianMs = median(render_);
    s.renderWorstMs = worst(render_);
    s.residentBytes = residentMemoryBytes();
    return s;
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
    if (!(in >> total >> resident)) return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::int64_t>(resident) * page : 0;
}

} // namespace engine
