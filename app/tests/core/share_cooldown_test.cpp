// The share cooldown: both starts and their conditions, the two kinds of tick, one start
// replacing another, the label listener, and the countdown going on whoever is shown.
#include "app/core/share_cooldown.hpp"

#include "app/core/shared_state.hpp"

#include "engine/clock.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// A hand-driven clock, the timers on it, a state with two campaign records and the cooldown form
// one chain, so no countdown moves until a test calls tick(). Record 1 starts with a counter of 5
// and record 2 with 0, which gives one campaign that can start a countdown and one that cannot.
// Member order matters: timers is built from clock, and cooldown from timers, state and appScope,
// so those must exist first and be destroyed last.
class ShareCooldownTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CampaignRecord a, b;
        a.pos = 1;
        a.sharesTimer = 5;
        b.pos = 2;
        b.sharesTimer = 0;
        state.json.campaign = {a, b};
        state.json.total_campaigns = 2;
        // Positions count from 1, so this selects record a; sharesTimer() below subtracts 1 for
        // the same reason.
        state.positionTable = 1;
        state.isBrand = true;
    }
    // One second of the app's clock.
    void tick(int seconds = 1) {
        // Each second is its own advance and update, so a countdown is observed tick by tick
        // instead of in one jump of several seconds.
        for (int i = 0; i < seconds; ++i) {
            clock.advance(ShareCooldown::kTickMs);
            timers.update();
        }
    }
    double sharesTimer(int pos) {
        // A record without a counter reads as -1, which keeps "absent" apart from a counter that
        // has run down to 0.
        return state.json.campaign[static_cast<std::size_t>(pos - 1)].sharesTimer.value_or(-1);
    }

    engine::Clock clock;
    engine::Timers timers{clock};
    engine::Scope appScope;
    SharedState state;
    ShareCooldown cooldown{timers, state, appScope};
};

TEST_F(ShareCooldownTest, CampaignCounterCountsDownInTheRecordAndEndsAtZero) {
    state.shareTime = 7; // a per-share count left from before ends with it
    ASSERT_TRUE(cooldown.startCampaign());
    EXPECT_EQ(cooldown.kind(), ShareCooldown::Kind::campaign);
    ASSERT_TRUE(state.timerShare.has_value());
    // Four ticks take the counter from 5 to 1 and leave shareTime at 7; the fifth reaches 0 and
    // clears shareTime in the same tick.
    tick(4);
    EXPECT_EQ(sharesTimer(1), 1);
    EXPECT_EQ(state.shareTime, 7);
    EXPECT_TRUE(cooldown.running());
    tick();
    EXPECT_EQ(sharesTimer(1), 0);
    EXPECT_EQ(state.shareTime, 0);
    EXPECT_FALSE(cooldown.running());
    EXPECT_FALSE(state.timerShare.has_value());
    // The timer itself must be gone, not just the handle kept in the state.
    EXPECT_EQ(timers.count(), 0u);
    // A later show of the home without a new campaign document starts nothing.
    EXPECT_FALSE(cooldown.startCampaign());
    EXPECT_FALSE(state.timerShare.has_value());
}

TEST_F(ShareCooldownTest, StartConditions) {
    // The table separates the two conditions. The campaign start needs isBrand true and a counter
    // above 0. The per-share start needs isBrand true, shareForGame at 0 or below and shareTime
    // above 0, and does not need a record: position 3 has none and still starts.
    struct Case {
        const char* what;
        std::optional<bool> isBrand;
        int position;
        double shareForGame;
        int shareTime;
        bool campaign, perShare;
    } cases[] = {
        {"sponsored, counter 5, game limit used up, share time 30", true, 1, 0, 30, true, true},
        {"campaign counter 0", true, 2, 0, 30, false, true},
        {"shares left in the game", true, 2, 1, 30, false, false},
        {"game limit below 0", true, 2, -1, 30, false, true},
        {"no share time", true, 2, 0, 0, false, false},
        {"a built-in game", false, 1, 0, 30, false, false},
        {"no context", std::nullopt, 1, 0, 30, false, false},
        {"no record", true, 3, 0, 30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.isBrand = c.isBrand;
        state.positionTable = c.position;
        state.shareForGame = c.shareForGame;
        state.shareTime = c.shareTime;
        // Each start gets its own object, because in the first case both succeed and one running()
        // would otherwise answer for the other. No tick runs in the loop, so record 1 keeps its 5
        // for later cases.
        ShareCooldown fresh(timers, state, appScope);
        EXPECT_EQ(fresh.startCampaign(), c.campaign);
        EXPECT_EQ(fresh.running(), c.campaign);
        ShareCooldown other(timers, state, appScope);
        EXPECT_EQ(other.startPerShare(), c.perShare);
        EXPECT_EQ(other.running(), c.perShare);
    }
}

TEST_F(ShareCooldownTest, PerShareTicksWriteTheLabelDownToZero) {
    state.shareForGame = 0;
    state.shareTime = 3;
    std::vector<std::string> labels;
    engine::Scope overlay;
    // The listener is handed the seconds left after the decrement, so a start at 3 yields labels
    // for 2, 1 and 0 and none for 3.
    cooldown.addTickListener([&](int left) { labels.push_back(ShareCooldown::labelText(left)); }, overlay);
    ASSERT_TRUE(cooldown.startPerShare());
    tick(3);
    EXPECT_EQ(labels, (std::vector<std::string>{"SHARES RESTANTES:        2s", "SHARES RESTANTES:        1s",
                                                "SHARES RESTANTES:        0s"}));
    EXPECT_EQ(state.shareTime, 0);
    EXPECT_FALSE(cooldown.running());
    EXPECT_FALSE(state.timerShare.has_value());
    EXPECT_EQ(ShareCooldown::labelText(12), "SHARES RESTANTES:        12s");
}

TEST_F(ShareCooldownTest, AListenerWhoseOwnerEndedHearsNothing) {
    state.shareForGame = 0;
    state.shareTime = 10;
    int heard = 0;
    {
        engine::Scope overlay;
        cooldown.addTickListener([&](int) { ++heard; }, overlay);
        ASSERT_TRUE(cooldown.startPerShare());
        tick();
        EXPECT_EQ(heard, 1);
    }
    // The inner scope has ended, so these ticks reach no listener, yet the countdown goes on: 10
    // less three ticks is 7.
    tick(2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(state.shareTime, 7);
}

TEST_F(ShareCooldownTest, ACampaignStartStopsThePerShareTicksAndItsEndClearsShareTime) {
    state.shareForGame = 0;
    state.shareTime = 30;
    ASSERT_TRUE(cooldown.startPerShare());
    tick(2);
    EXPECT_EQ(state.shareTime, 28);
    ASSERT_TRUE(cooldown.startCampaign());
    // One timer is left after the second start. If the per-share timer survived, both counters
    // would drop on each tick.
    EXPECT_EQ(timers.count(), 1u);
    tick(3);
    EXPECT_EQ(state.shareTime, 28);
    EXPECT_EQ(sharesTimer(1), 2);
    // A per-share start replaces the campaign countdown in turn.
    ASSERT_TRUE(cooldown.startPerShare());
    // The stopped campaign counter keeps its 2 while shareTime resumes from 28 and falls to 27.
    tick();
    EXPECT_EQ(sharesTimer(1), 2);
    EXPECT_EQ(state.shareTime, 27);
    ASSERT_TRUE(cooldown.startCampaign());
    // The campaign resumes from the 2 in its record, not from 5, so two ticks end it and clear the
    // remaining 27.
    tick(2);
    EXPECT_EQ(state.shareTime, 0);
    EXPECT_FALSE(cooldown.running());
}

TEST_F(ShareCooldownTest, TheCampaignTickReadsWhateverIsCurrentNow) {
    ASSERT_TRUE(cooldown.startCampaign());
    tick(2);
    EXPECT_EQ(sharesTimer(1), 3);
    // The player left for a built-in game: the next tick ends the countdown.
    state.isBrand = false;
    state.shareTime = 4;
    tick();
    // The tick that ends the countdown this way takes nothing off the record: it stays at 3, while
    // shareTime goes from 4 to 0.
    EXPECT_EQ(sharesTimer(1), 3);
    EXPECT_EQ(state.shareTime, 0);
    EXPECT_FALSE(cooldown.running());

    // Another sponsored campaign with no counter of its own ends it too.
    state.isBrand = true;
    ASSERT_TRUE(cooldown.startCampaign());
    // Record 2 has a counter of 0, so the next tick finds nothing to count there and stops without
    // touching record 1.
    state.positionTable = 2;
    tick();
    EXPECT_FALSE(cooldown.running());
    EXPECT_EQ(sharesTimer(1), 3);
}

TEST_F(ShareCooldownTest, TheAppScopeEndingStopsTheTimer) {
    ASSERT_TRUE(cooldown.startCampaign());
    appScope.end();
    tick(3);
    // The counter stays at its starting 5 because the scope ended before the first tick.
    EXPECT_EQ(sharesTimer(1), 5);
}

} // namespace
} // namespace plinkora
