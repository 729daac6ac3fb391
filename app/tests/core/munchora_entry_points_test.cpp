// The munchora entry points reach the round only while it is up.
#include "app/core/munchora_entry_points.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace plinkora {
namespace {

TEST(MunchoraEntryPoints, CallsReachTheRoundOnlyWhileItsScopeLives) {
    MunchoraEntryPoints ep;
    int ends = 0, gameOvers = 0, touches = 0;
    EXPECT_FALSE(ep.onObjectTouch({})); // no round yet: nothing happens
    ep.endTime();
    {
        engine::Scope round;
        ep.attach(round,
                  {[&] { ++ends; }, [&] { ++gameOvers; }, [&](const engine::TouchEvent&) { return ++touches, true; }});
        EXPECT_TRUE(ep.attached());
        ep.endTime();
        ep.gotoGameOver();
        EXPECT_TRUE(ep.onObjectTouch({}));
        round.end(); // destroyed before anyone cleared the entry points
        ep.endTime();
        ep.gotoGameOver();
        EXPECT_FALSE(ep.onObjectTouch({}));
        EXPECT_FALSE(ep.attached());
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(touches, 1);

    engine::Scope next;
    ep.attach(next, {[&] { ++ends; }, {}, {}});
    ep.detach();
    ep.endTime();
    EXPECT_EQ(ends, 1);
}

// A call that removes the round (and so detaches) finishes safely.
TEST(MunchoraEntryPoints, CallMayDetachItself) {
    MunchoraEntryPoints ep;
    engine::Scope round;
    int calls = 0;
    ep.attach(round, {{},
                      [&] {
                          ++calls;
                          ep.detach();
                      },
                      {}});
    ep.gotoGameOver();
    ep.gotoGameOver();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace plinkora
