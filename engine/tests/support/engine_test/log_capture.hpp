// Collects the log lines written while it lives, for tests that check what was logged.
#pragma once

#include "engine/log.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

class LogCapture {
  public:
    LogCapture() : sink_(addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~LogCapture() { removeLogSink(sink_); }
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
    int sink_;
};

} // namespace engine::testing
