// Collects the log lines written while it lives, for tests that check what was logged;
// a quiet one also keeps them off the console meanwhile.
#pragma once

#include "engine/log.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

class LogCapture {
  public:
    explicit LogCapture(bool quiet = false)
        : quiet_(quiet), sink_(addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {
        if (quiet_) setLogToStdout(false);
    }
    ~LogCapture() {
        removeLogSink(sink_);
        if (quiet_) setLogToStdout(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines equal to `text`.
    int count(std::string_view text) const {
        int n = 0;
        for (const auto& l : lines)
            n += l == text ? 1 : 0;
        return n;
    }
    // Lines holding `text`.
    int countContaining(std::string_view text) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // Every line, one per row.
    std::string joined() const {
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        return all;
    }

    std::vector<std::string> lines;

  private:
    bool quiet_;
    int sink_;
};

} // namespace engine::testing
