// The frame-time readout: medians and worsts over windows of 300 frames, its log line, and
// an engine that measures (and, headless, draws) every frame only when asked to.
#include "engine/engine.hpp"
#include "engine/frame_stats.hpp"
#include "engine/scope.hpp"

#include "engine_test/log_capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

namespace {

using engine::FrameStats;

TEST(FrameStats, MedianAndWorstOfTheLastWindow) {
    FrameStats s;
    EXPECT_TRUE(s.empty());
    // Four frames so far: the summary covers what there is; an even count takes the middle pair.
    std::int64_t frame = 0;
    for (double ms : {4.0, 1.0, 3.0, 2.0})
        EXPECT_FALSE(s.add(++frame, ms, ms * 10));
    auto sum = s.summary();
    EXPECT_EQ(sum.firstFrame, 1);
    EXPECT_EQ(sum.lastFrame, 4);
    EXPECT_DOUBLE_EQ(sum.updateMedianMs, 2.5);
    EXPECT_DOUBLE_EQ(sum.updateWorstMs, 4.0);
    EXPECT_DOUBLE_EQ(sum.renderMedianMs, 25.0);
    EXPECT_DOUBLE_EQ(sum.renderWorstMs, 40.0);
    EXPECT_GT(sum.residentBytes, 0);

    // The window fills at frame 300 and slides on: an old spike leaves it.
    bool filled = false;
    for (std::int64_t f = 5; f <= 300; ++f)
        filled = s.add(f, 1.0, 1.0);
    EXPECT_TRUE(filled);
    for (std::int64_t f = 301; f <= 599; ++f)
        EXPECT_FALSE(s.add(f, f == 450 ? 9.0 : 1.0, 1.0)) << f;
    EXPECT_TRUE(s.add(600, 1.0, 1.0));
    sum = s.summary();
    EXPECT_EQ(sum.firstFrame, 301);
    EXPECT_EQ(sum.lastFrame, 600);
    EXPECT_EQ(sum.frames(), FrameStats::kWindow);
    EXPECT_DOUBLE_EQ(sum.updateMedianMs, 1.0);
    EXPECT_DOUBLE_EQ(sum.updateWorstMs, 9.0);
    EXPECT_DOUBLE_EQ(sum.renderWorstMs, 1.0);
}

TEST(FrameStats, TheLogLineNamesItsFramesFiguresAndMemory) {
    engine::FrameCostSummary s;
    s.firstFrame = 301;
    s.lastFrame = 600;
    s.updateMedianMs = 0.412;
    s.updateWorstMs = 2.3;
    s.renderMedianMs = 1.104;
    s.renderWorstMs = 3.02;
    s.residentBytes = 91 * 1024 * 1024 + 400 * 1024;
    EXPECT_EQ(engine::statsLine(s), "[stats] frames 301-600: update median 0.41 ms, worst 2.30 ms; render median "
                                    "1.10 ms, worst 3.02 ms; resident 91.4 MB");
}

TEST(FrameStats, CostsByScene) {
    FrameStats s;
    std::int64_t frame = 0;
    // The list, a round with a spike, the list again: one entry a scene, in order of first showing.
    for (double ms : {1.0, 1.0, 3.0})
        s.add(++frame, ms, 2 * ms, "script/scene/home");
    for (double ms : {0.5, 0.52, 40.0, 0.5})
        s.add(++frame, ms, 1.0, "script/scene/game/munchora/game");
    s.add(++frame, 1.0, 2.0, "script/scene/home");
    s.add(++frame, 250.0, 2.0, "script/scene/home"); // past the last bin: the worst stays exact
    const auto scenes = s.byScene();
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].scene, "script/scene/home");
    EXPECT_EQ(scenes[0].frames, 5);
    EXPECT_NEAR(scenes[0].updateMedianMs, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(scenes[0].updateWorstMs, 250.0);
    EXPECT_NEAR(scenes[0].renderMedianMs, 2.0, 0.01);
    EXPECT_DOUBLE_EQ(scenes[0].renderWorstMs, 6.0);
    EXPECT_EQ(scenes[1].frames, 4);
    EXPECT_NEAR(scenes[1].updateMedianMs, 0.5, 0.01);
    EXPECT_DOUBLE_EQ(scenes[1].updateWorstMs, 40.0);
    engine::SceneCost c{"script/scene/game/munchora/game", 4, 0.504, 40, 1.0, 1.0};
    EXPECT_EQ(engine::sceneStatsLine(c), "[stats] scene script/scene/game/munchora/game: 4 frames; update "
                                         "median 0.50 ms, worst 40.00 ms; render median 1.00 ms, worst 1.00 ms");
    EXPECT_GE(engine::peakResidentMemoryBytes(), engine::residentMemoryBytes() / 2);
    EXPECT_GT(engine::peakResidentMemoryBytes(), 0);
}

TEST(FrameStats, AnEngineMeasuresEveryFrameOnlyWhenAsked) {
    engine::testing::LogCapture log(true);
    engine::Scope owner;
    engine::EngineConfig config;
    config.headless = true;
    config.frameStats = true;
    engine::Engine e(config);
    int renderHooks = 0;
    e.setFrameStatsScene([] { return std::string("a scene"); });
    // A slow listener is update cost; the render hooks are render cost.
    e.addFrameListener([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }, owner);
    e.addFrameHook(
        engine::FramePhase::render, [&] { ++renderHooks; }, owner);
    e.runFrames(FrameStats::kWindow * 2);
    ASSERT_NE(e.frameStats(), nullptr);
    const auto sum = e.frameStats()->summary();
    EXPECT_GE(sum.updateMedianMs, 2.0);
    EXPECT_GT(sum.renderMedianMs, 0.0); // headless frames are drawn while measured
    EXPECT_EQ(renderHooks, FrameStats::kWindow * 2);
    const std::regex line(R"(\[stats\] frames (1-300|301-600): update median [0-9.]+ ms, worst [0-9.]+ ms; )"
                          R"(render median [0-9.]+ ms, worst [0-9.]+ ms; resident [0-9.]+ MB)");
    int lines = 0;
    for (const auto& l : log.lines)
        lines += std::regex_match(l, line) ? 1 : 0;
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(e.frameStats()->byScene().size(), 1u);
    EXPECT_EQ(e.frameStats()->byScene()[0].frames, FrameStats::kWindow * 2);
    e.logFrameStatsByScene();
    EXPECT_EQ(log.countContaining("[stats] scene a scene: 600 frames;"), 1);
    EXPECT_EQ(log.countContaining("[stats] peak resident "), 1);

    engine::Engine plain(engine::EngineConfig{});
    plain.runFrames(FrameStats::kWindow);
    EXPECT_EQ(plain.frameStats(), nullptr);
    plain.logFrameStatsByScene();
    EXPECT_EQ(log.countContaining("[stats]"), 4);
}

} // namespace
