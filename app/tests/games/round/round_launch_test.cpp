// `--round GAME [--campaign ID]`: the options, and the context it sets as a tile would.
#include "round_fixture.hpp"

#include "app/games/round/round_launch.hpp"

namespace plinkora {
namespace {

// Checks the command-line way into a round in two steps. takeRoundOptions splits an argument list
// into a launch, the untouched rest or an error; setRoundContext then writes a launch into the
// shared state of an App, or returns false when the campaign does not fit. The first step is
// tested on plain strings, the second on the fixture's App.
TEST(RoundLaunchOptions, TakesItsOwnAndLeavesTheRest) {
    struct Case {
        std::vector<std::string> args;
        std::optional<GameKind> game;
        std::optional<std::string> campaign;
        std::vector<std::string> rest;
        std::string error;
    } cases[] = {
        {{"--headless", "--seed", "7"}, std::nullopt, std::nullopt, {"--headless", "--seed", "7"}, ""},
        {{"--round", "orbizoom", "--headless"}, GameKind::orbizoom, std::nullopt, {"--headless"}, ""},
        {{"--round=blipdash", "--campaign=102"}, GameKind::blipdash, "102", {}, ""},
        {{"--campaign", "101", "--round", "munchora"}, GameKind::munchora, "101", {}, ""},
        {{"--round", "practice"}, std::nullopt, std::nullopt, {}, "unknown game practice for --round"},
        {{"--round"}, std::nullopt, std::nullopt, {}, "--round needs a value"},
        {{"--campaign", "101"}, std::nullopt, std::nullopt, {}, "--campaign needs --round"},
        {{"--round", "munchora", "--campaign="}, std::nullopt, std::nullopt, {}, "--campaign needs a campaign id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        const RoundLaunchParse p = takeRoundOptions(c.args);
        // Compares only the beginning, so the real message may go on after the expected words. An
        // empty expectation would match any message this way, which is why the next check compares
        // emptiness too.
        EXPECT_EQ(p.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(p.error.empty(), c.error.empty());
        if (!c.error.empty()) continue;
        EXPECT_EQ(p.rest, c.rest);
        EXPECT_EQ(p.launch.has_value(), c.game.has_value());
        // Ends the row when no launch was expected or made, before the pointer-like access below.
        if (!p.launch) continue;
        EXPECT_EQ(p.launch->game, *c.game);
        EXPECT_EQ(p.launch->campaign, c.campaign);
    }
}

using RoundLaunchContext = testing::RoundFixture;

TEST_F(RoundLaunchContext, SetsWhatATileSets) {
    // A built-in game: its game table id, not sponsored.
    ASSERT_TRUE(setRoundContext(app(), {GameKind::orbizoom, std::nullopt}));
    EXPECT_EQ(state().isBrand, false);
    // The built-in id is one less than indexGame: 3 gives "2".
    EXPECT_EQ(state().campaignID, "2");
    EXPECT_EQ(state().indexGame, 3);
    EXPECT_EQ(state().actualGame, "orbizoom");

    // The record sits at vector index 1, so its place counted from one is 2. Leaving the first
    // record blank makes an off-by-one lookup fail. The three share limits must arrive in the
    // state from this record.
    state().json.campaign.resize(2);
    CampaignRecord& r = state().json.campaign[1];
    r.campaign_id = "102";
    r.typeOfGame = "blipdash";
    r.shareForDay = 3;
    r.shareForGame = 1;
    r.shareForCampaign = 250;
    ASSERT_TRUE(setRoundContext(app(), {GameKind::blipdash, "102"}));
    EXPECT_EQ(state().isBrand, true);
    EXPECT_EQ(state().campaignID, "102");
    EXPECT_EQ(state().positionTable, 2);
    EXPECT_EQ(state().indexGame, 2);
    EXPECT_EQ(state().actualGame, "blipdash");
    EXPECT_EQ(state().shareForDay, 3);
    EXPECT_EQ(state().shareForGame, 1);
    EXPECT_EQ(state().shareForCampaign, 250);

    EXPECT_FALSE(setRoundContext(app(), {GameKind::munchora, "102"})); // binds another game
    EXPECT_FALSE(setRoundContext(app(), {GameKind::blipdash, "999"})); // not in the document
}

} // namespace
} // namespace plinkora
