// Console log, one line per event. Tests and the automation mode install a sink to
// read what was printed; `missing asset:` lines are printed once per path.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

// Prints one line to stdout and to every installed sink.
void logLine(std::string_view line);
// Logs "missing asset: PATH" the first time PATH is reported in this process.
void logMissingAsset(std::string_view path);
// Forgets which assets were reported (for tests).
void resetMissingAssets();

// Installs a sink; the returned id removes it.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Silences stdout (sinks still receive lines); for benchmarks and noisy tests.
void setLogToStdout(bool enabled);

} // namespace engine
