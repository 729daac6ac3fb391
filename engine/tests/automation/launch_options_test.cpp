// The program's command line: every option's value, and a one-line error for anything bad.
#include "engine/launch_options.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks parseLaunchOptions from both sides: a good line yields an options object with its values
// in the fields, a bad one yields no options and an exact error text. TempFiles gives each test
// real files in a temporary folder, because some path options are checked against the disk. Its
// p() only joins a name to that folder, so it also serves for paths that do not exist.
struct TempFiles {
    engine::testing::TempFolder dir{"plk-launch-options"};
    TempFiles() {
        fs::create_directories(dir / "res");
        std::ofstream(dir / "a.plk") << "wait 1\n";
        std::ofstream(dir / "s.json") << "{}\n";
    }
    std::string p(const char* name) const { return (dir / name).string(); }
};

TEST(LaunchOptions, GoodLinesSetEveryOption) {
    TempFiles t;
    // Both spellings are covered here: --settings carries its value after "=", the others take the
    // next argument. "docs" is never created, so a documents folder that does not exist yet has to
    // be accepted.
    auto r = parseLaunchOptions({"--headless", "--script", t.p("a.plk"), "--settings=" + t.p("s.json"), "--documents",
                                 t.p("docs"), "--resources", t.p("res"), "--platform", "Mac OS X", "--screen",
                                 "750x1334", "--seed", "42", "--open-url", "plinkora://3", "--launch-notification",
                                 R"({"alert":"hola"})", "--offline"});
    // Stops the test here on a refused line, since the next line dereferences the options.
    ASSERT_TRUE(r.options) << r.error;
    const LaunchOptions& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.script, fs::path(t.p("a.plk")));
    EXPECT_EQ(o.settings, fs::path(t.p("s.json")));
    EXPECT_EQ(o.documents, fs::path(t.p("docs")));
    EXPECT_EQ(o.resources, fs::path(t.p("res")));
    EXPECT_EQ(o.platform, "Mac OS X");
    EXPECT_EQ(o.screenW, 750);
    EXPECT_EQ(o.screenH, 1334);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.openUrl, "plinkora://3");
    ASSERT_TRUE(o.launchNotification);
    EXPECT_EQ((*o.launchNotification)["alert"], "hola");
    EXPECT_TRUE(o.offline);
    EXPECT_FALSE(o.stats);
    EXPECT_TRUE(parseLaunchOptions({"--headless", "--stats"}).options->stats);
    // A script may also play in the window.
    auto w = parseLaunchOptions({"--script", t.p("a.plk")});
    ASSERT_TRUE(w.options) << w.error;
    EXPECT_FALSE(w.options->headless);
    EXPECT_EQ(w.options->script, fs::path(t.p("a.plk")));

    // An empty line is a good one and shows the defaults: a 640 x 1136 screen and every checked
    // switch off.
    auto d = parseLaunchOptions({});
    ASSERT_TRUE(d.options);
    EXPECT_EQ(d.options->screenW, 640);
    EXPECT_EQ(d.options->screenH, 1136);
    EXPECT_FALSE(d.options->headless);
    EXPECT_FALSE(d.options->offline);
    EXPECT_FALSE(d.options->stats);
    EXPECT_TRUE(parseLaunchOptions({"--help", "--frobnicate=no"}).error.size() > 0); // unknown still refused
    EXPECT_TRUE(parseLaunchOptions({"--help"}).options->help);
}

TEST(LaunchOptions, BadLinesGiveOneLineErrors) {
    TempFiles t;
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Numbers must be used up whole, so "7x" fails although it starts with a digit, and both
    // screen sides must be above zero. a.plk exists but is a file, which makes it the wrong kind
    // of path for the two folder options.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
        {{"-h"}, "unknown option -h (see --help)"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "bad --seed -1 (expected a whole number)"},
        {{"--seed", "7x"}, "bad --seed 7x (expected a whole number)"},
        {{"--screen", "640"}, "bad --screen 640 (expected WxH, e.g. 640x1136)"},
        {{"--screen", "0x1136"}, "bad --screen 0x1136 (expected WxH, e.g. 640x1136)"},
        {{"--screen", "640x-5"}, "bad --screen 640x-5 (expected WxH, e.g. 640x1136)"},
        {{"--headless", "--script", t.p("missing.plk")}, "no script file " + t.p("missing.plk")},
        {{"--settings", t.p("none.json")}, "no settings file " + t.p("none.json")},
        {{"--resources", t.p("a.plk")}, "no resource folder " + t.p("a.plk")},
        {{"--documents", t.p("a.plk")}, "--documents is not a folder: " + t.p("a.plk")},
        {{"--launch-notification", "{oops"}, "bad --launch-notification (expected a JSON object)"},
        {{"--launch-notification", "[1]"}, "bad --launch-notification (expected a JSON object)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--offline=1"}, "--offline takes no value"},
        {{"--stats=1"}, "--stats takes no value"},
        {{"--platform", ""}, "--platform needs a name"},
    };
    for (const auto& c : cases) {
        // Each case has at least one argument, so front() is valid; the second is added only where
        // there is one.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        auto r = parseLaunchOptions(c.args);
        EXPECT_FALSE(r.options);
        // The whole text is compared, so rewording an error in the parser means changing the table
        // too.
        EXPECT_EQ(r.error, c.error);
    }
}

} // namespace
