// Parsing of the program's command line; every bad value is reported in one line.
#include "engine/launch_options.hpp"

#include "engine/json_util.hpp"

#include <charconv>
#include <functional>
#include <map>

namespace engine {

namespace {
// Accepts decimal digits only, and the whole string must be used up: "12x" fails because parsing
// stops at the x. An empty string, a sign such as in "-1", and a number beyond 64 bits give
// nullopt too.
std::optional<std::uint64_t> parseUnsigned(std::string_view s) {
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Splits at the first small x, so "640x1136" gives 640 and 1136, while "1x2x3" fails because "2x3"
// is not a number. Both sides must lie from 1 to 16384, which also makes the casts to int
// lossless. On failure w and h keep their old values.
bool parseScreen(std::string_view s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    auto a = parseUnsigned(s.substr(0, x)), b = parseUnsigned(s.substr(x + 1));
    constexpr std::uint64_t kMax = 16384;
    if (!a || !b || *a == 0 || *b == 0 || *a > kMax || *b > kMax) return false;
    w = static_cast<int>(*a);
    h = static_cast<int>(*b);
    return true;
}
} // namespace

// This text is written by hand, apart from the tables in parseLaunchOptions; an option added there
// must be added here as well.
std::string launchUsage(std::string_view program) {
    std::string p(program);
    return "usage: " + p +
           " [options]\n"
           "  --headless                 run without a window, on a virtual clock\n"
           "  --script FILE              play an automation script on a virtual clock (headless, or in\n"
           "                             the window, where `screenshot` takes what the window shows)\n"
           "  --settings FILE            the settings file\n"
           "  --documents DIR            the documents folder (created when missing)\n"
           "  --resources DIR            the resource folder\n"
           "  --platform NAME            the platform name to report (\"Android\", \"iOS\", \"Mac OS X\", "
           "...)\n"
           "  --screen WxH               the screen in pixels (default 640x1136)\n"
           "  --seed N                   seed of the random generator\n"
           "  --open-url URL             launch as if opened from URL\n"
           "  --launch-notification JSON launch as if opened from a notification\n"
           "  --offline                  start with the network off (as `net offline` before launch)\n"
           "  --stats                    every 300 frames, log the median and worst frame cost (update and\n"
           "                             render) and the resident memory; `dump` carries them too\n"
           "  --help                     show this text\n";
}

// Goes through the words from left to right and stops at the first bad one, returning no options
// and a message. An empty list gives the defaults. An option given twice is stored twice, so the
// last value wins. The --help flag is only recorded, so a bad option after it is still an error.
LaunchParse parseLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions o;
    using Setter = std::function<std::optional<std::string>(const std::string&)>;
    namespace fs = std::filesystem;
    // Maps each option that takes a value to a setter, which checks the value, stores it in o and
    // returns a message only on refusal. The setters hold o by reference, so this map must be
    // rebuilt on each call and cannot be static like the flags.
    const std::map<std::string, Setter> valued = {
        {"--script",
         [&](const std::string& v) -> std::optional<std::string> {
             std::error_code ec;
             // The error_code overload does not throw, so a path that cannot be examined is
             // reported like a missing file.
             if (!fs::is_regular_file(v, ec)) return "no script file " + v;
             o.script = v;
             return std::nullopt;
         }},
        {"--settings",
         [&](const std::string& v) -> std::optional<std::string> {
             std::error_code ec;
             if (!fs::is_regular_file(v, ec)) return "no settings file " + v;
             o.settings = v;
             return std::nullopt;
         }},
        {"--documents",
         [&](const std::string& v) -> std::optional<std::string> {
             std::error_code ec;
             // Only something that exists and is not a folder is refused; a missing path is
             // accepted and stored.
             if (fs::exists(v, ec) && !fs::is_directory(v, ec)) return "--documents is not a folder: " + v;
             o.documents = v;
             return std::nullopt;
         }},
        {"--resources",
         [&](const std::string& v) -> std::optional<std::string> {
             std::error_code ec;
             if (!fs::is_directory(v, ec)) return "no resource folder " + v;
             o.resources = v;
             return std::nullopt;
         }},
        {"--platform",
         [&](const std::string& v) -> std::optional<std::string> {
             if (v.empty()) return "--platform needs a name";
             o.platform = v;
             return std::nullopt;
         }},
        {"--screen",
         [&](const std::string& v) -> std::optional<std::string> {
             if (!parseScreen(v, o.screenW, o.screenH)) return "bad --screen " + v + " (expected WxH, e.g. 640x1136)";
             return std::nullopt;
         }},
        {"--seed",
         [&](const std::string& v) -> std::optional<std::string> {
             auto s = parseUnsigned(v);
             if (!s) return "bad --seed " + v + " (expected a whole number)";
             o.seed = *s;
             return std::nullopt;
         }},
        {"--open-url",
         [&](const std::string& v) -> std::optional<std::string> {
             if (v.empty()) return "--open-url needs an address";
             o.openUrl = v;
             return std::nullopt;
         }},
        {"--launch-notification",
         [&](const std::string& v) -> std::optional<std::string> {
             auto j = decodeJson(v);
             // Valid JSON of another kind, such as an array or a number, is refused as well.
             if (!j || !j->is_object()) return "bad --launch-notification (expected a JSON object)";
             o.launchNotification = std::move(*j);
             return std::nullopt;
         }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Splits "--name=value" at the first equals sign, so later ones stay in the value:
        // "--open-url=a?b=c" gives "a?b=c". Words that do not start with two dashes are left
        // whole.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // The value has to be copied out before the next line cuts name short.
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        static const std::map<std::string, bool LaunchOptions::*> flags = {{"--headless", &LaunchOptions::headless},
                                                                           {"--help", &LaunchOptions::help},
                                                                           {"--offline", &LaunchOptions::offline},
                                                                           {"--stats", &LaunchOptions::stats}};
        if (auto flag = flags.find(name); flag != flags.end()) {
            // Refuses forms like "--headless=0", which would otherwise switch the flag on.
            if (value) return {std::nullopt, name + " takes no value"};
            o.*(flag->second) = true;
            continue;
        }
        auto it = valued.find(name);
        if (it == valued.end()) return {std::nullopt, "unknown option " + args[i] + " (see --help)"};
        // Without an equals sign the next word is the value, whatever it looks like: "--platform
        // --stats" names the platform "--stats". The increment keeps the loop from reading that
        // word again as an option. An empty value after the equals sign counts as given, so
        // "--seed=" does not take the next word.
        if (!value) {
            if (i + 1 >= args.size()) return {std::nullopt, name + " needs a value"};
            value = args[++i];
        }
        if (auto err = it->second(*value)) return {std::nullopt, *err};
    }
    return {o, {}};
}

} // namespace engine
