// The base layer: scopes, the clock, the log and the seedable random generator.
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/scope.hpp"

#include "engine_test/log_capture.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using namespace engine;

TEST(Scope, EndRunsCancelsOnceLatestFirstAndDropsBoundCompletions) {
    std::vector<int> order;
    int calls = 0;
    std::function<void(int)> late;
    {
        Scope s;
        s.onEnd([&] { order.push_back(1); });
        s.onEnd([&] { order.push_back(2); });
        late = s.bind(std::function<void(int)>([&](int v) { calls += v; }));
        late(5);
        s.end();
        s.end();
        EXPECT_EQ(order, (std::vector<int>{2, 1}));
        late(7);
    }
    EXPECT_EQ(calls, 5);
    // Registering on a dead scope cancels at once, so nothing outlives it.
    Scope dead;
    dead.end();
    bool ran = false;
    dead.onEnd([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Clock, WallTimeShiftsAloneAndMonotonicNeverGoesBack) {
    Clock c;
    c.setWall(1'700'000'000.0);
    c.advance(1500);
    c.advance(-100);
    EXPECT_EQ(c.now(), 1500);
    EXPECT_DOUBLE_EQ(c.wallSeconds(), 1'700'000'001.5);
    c.shiftWall(-86400);
    EXPECT_EQ(c.now(), 1500);
    EXPECT_EQ(c.utcDate().day, 13);
    EXPECT_EQ(c.utcDate().month, 11);
}

TEST(Clock, TheWireReadingStaysRealWhileAppTimeRunsAhead) {
    const auto real = [] { return static_cast<double>(std::time(nullptr)); };
    Clock c;
    EXPECT_DOUBLE_EQ(c.wireSeconds(), c.wallSeconds()); // tests: one deterministic reading
    c.setWireFromSystem(true);
    const double wallBefore = c.wallSeconds();
    c.advance(10 * 60 * 1000); // a script's ten-minute wait, played in no time
    EXPECT_NEAR(c.wallSeconds() - wallBefore, 600, 1e-6);
    EXPECT_NEAR(c.wireSeconds(), real(), 2);
    // A change of the device clock moves what goes on the wire too.
    c.shiftWall(3600);
    EXPECT_NEAR(c.wireSeconds(), real() + 3600, 2);
    c.setWall(1'700'000'000.0); // the game's reading only
    EXPECT_NEAR(c.wireSeconds(), real(), 2);
}

TEST(Log, MissingAssetIsReportedOncePerPath) {
    std::vector<std::string> lines;
    resetMissingAssets();
    {
        engine::testing::LogCapture log(true);
        logMissingAsset("images/a.png");
        logMissingAsset("images/a.png");
        logMissingAsset("images/b.png");
        lines = log.lines;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"missing asset: images/a.png", "missing asset: images/b.png"}));
}

TEST(Random, ASeedRepeatsItsSequenceAndRangesHoldTheirBounds) {
    Random a(42), b(42), c(43);
    std::vector<double> sa, sb, sc;
    for (int i = 0; i < 8; ++i) {
        sa.push_back(a.next());
        sb.push_back(b.next());
        sc.push_back(c.next());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.seed(42);
    EXPECT_EQ(a.next(), sa[0]); // reseeding starts over

    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
        const double d = a.next();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const auto v = a.range(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        sawLo = sawLo || v == 1;
        sawHi = sawHi || v == 3;
    }
    EXPECT_TRUE(sawLo && sawHi); // both ends are reachable
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(7, 2), 7); // an empty range gives its low end
}
