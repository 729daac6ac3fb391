// The program's command line: how it is launched (window or headless, script, folders,
// platform name, screen, seed, a launch from an address or a notification).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LaunchOptions {
    bool headless = false;
    bool help = false;
    bool offline = false;                           // every request fails as a transport failure from the first frame
    bool stats = false;                             // log frame costs and resident memory every 300 frames
    std::optional<std::filesystem::path> script;    // an existing file; headless or in the window
    std::optional<std::filesystem::path> settings;  // an existing file
    std::optional<std::filesystem::path> documents; // created when missing
    std::optional<std::filesystem::path> resources; // an existing folder
    std::optional<std::string> platform;            // overrides the platform name
    int screenW = 640, screenH = 1136;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> openUrl;               // launched from this address
    std::optional<nlohmann::json> launchNotification; // launched from this notification
};

struct LaunchParse {
    std::optional<LaunchOptions> options; // set when the line is good
    std::string error;                    // one line, when it is not
};

// Parses the arguments after the program name. Options take their value as the next
// argument or after "=" (`--seed=7`); a later repeat wins.
LaunchParse parseLaunchOptions(const std::vector<std::string>& args);
// The --help text.
std::string launchUsage(std::string_view program);

} // namespace engine
