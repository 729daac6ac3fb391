// The orbizoom tuning: the built-in values, a sponsored campaign's game variables read with
// the app's readers, and the values that fall back to the built-in ones.
#include "app/games/orbizoom/orbizoom_tuning.hpp"

#include "app/core/campaign_store.hpp"

#include <gtest/gtest.h>

namespace plinkora::orbizoom {
namespace {

// The record a campaign document with these game variables (and top-level members) builds.
CampaignRecord recordOf(const nlohmann::json& variables, const nlohmann::json& campaign = nlohmann::json::object()) {
    // Works on a copy, so members given by the caller, such as SharesReward, stay beside the three
    // set here. Those three win if the caller names them too.
    nlohmann::json c = campaign;
    c["Campaign_id"] = 101;
    c["Game"] = "orbizoom";
    c["GameVariables"] = variables;
    // Going through the real store builder means that the app's own readers convert the values.
    // The nested braces give an array with one object whose "Campaign" member is `c`.
    const auto store = buildCampaignStore({{"Campaigns", {{{"Campaign", c}}}}, {"total_campaigns", 1}});
    EXPECT_TRUE(store && store->campaign.size() == 1);
    // EXPECT does not stop the function, so a failed build must not be indexed; an empty record is
    // returned instead. The record is copied out because the store ends with this call.
    return store && !store->campaign.empty() ? store->campaign[0] : CampaignRecord{};
}

TEST(OrbizoomTuning, BuiltInValues) {
    // A null record stands for the built-in game, without a campaign.
    const OrbizoomTuning t = orbizoomTuning(nullptr);
    EXPECT_EQ(t.vel, 11);
    EXPECT_EQ(t.gap, 250);
    EXPECT_EQ(t.quasmo, 16);
    EXPECT_EQ(t.powerDwnDuration, 4000);
    EXPECT_EQ(t.powerUpDuration, 4000);
    EXPECT_EQ(t.groupCant, 3);
    EXPECT_EQ(t.iniTime, 1000);
    EXPECT_EQ(t.objectsCollisionRadius, 25);
    EXPECT_EQ(t.transitionTime, 100);
    EXPECT_EQ(t.playerCollisionRadius, 25);
    EXPECT_TRUE(t.gameOverExplosion);
    EXPECT_EQ(t.levelIncrease, 10000);
    EXPECT_EQ(t.timeShieldAppear, 10000);
    EXPECT_EQ(t.velIncrease, 0.5);
    EXPECT_EQ(t.sharesReward, 3);
    // The starting state is derived from the tuning: `vel` 11 gives both speed and baseSpeed,
    // `quasmo` 16 gives quasmoSpeed and `sharesReward` 3 gives the lives.
    const OrbizoomState s = OrbizoomState::fresh(t);
    EXPECT_EQ(s.speed, 11);
    EXPECT_EQ(s.baseSpeed, 11);
    EXPECT_EQ(s.quasmoSpeed, 16);
    EXPECT_EQ(s.lives, 3);
    EXPECT_EQ(s.groupCounter, 4);
    EXPECT_EQ(s.rebuildTurn, 1);
}

// Each value differs from its built-in one, so a member that is ignored or read into the wrong
// field breaks the comparison. Numbers and numeric text are mixed on purpose: "9" has to arrive as
// 9 and "6000" as 6000. TotalLives has no effect on the tuning, whose `sharesReward` of 2 comes
// from the campaign's top level and not from the game variables.
TEST(OrbizoomTuning, SponsoredValuesReplaceTheBuiltInOnesAsTheDocumentGivesThem) {
    const CampaignRecord r = recordOf({{"Vel", "9"},
                                       {"Gap", 260},
                                       {"Quasmo", 14.5},
                                       {"PowerDwnDuration", 5000},
                                       {"PowerUpDuration", "6000"},
                                       {"GroupCant", 4},
                                       {"IniTime", 1500},
                                       {"ObjectsCollisionRadius", 22},
                                       {"TransitionTime", 120},
                                       {"PlayerCollisionRadius", 28},
                                       {"GameOverExplosion", false},
                                       {"LevelIncrease", 12000},
                                       {"ShieldTimer", 8000},
                                       {"VelIncrease", 0.4},
                                       {"TotalLives", 9}},
                                      {{"SharesReward", 2}});
    const OrbizoomTuning t = orbizoomTuning(&r);
    // Starts from the built-in values and is compared as a whole, so a change to a field not named
    // below would be noticed too.
    OrbizoomTuning want;
    want.vel = 9;
    want.gap = 260;
    // Given explicitly, so it is not worked out from the speed, which would make it 9 + 5 = 14.
    want.quasmo = 14.5;
    want.powerDwnDuration = 5000;
    want.powerUpDuration = 6000;
    want.groupCant = 4;
    want.iniTime = 1500;
    want.objectsCollisionRadius = 22;
    want.transitionTime = 120;
    want.playerCollisionRadius = 28;
    want.gameOverExplosion = false;
    want.levelIncrease = 12000;
    want.timeShieldAppear = 8000;
    want.velIncrease = 0.4;
    want.sharesReward = 2;
    EXPECT_EQ(t, want);
}

// Each value is judged on its own: a bad one falls back while its neighbours are kept. Group
// counts must be whole and from 1 to 10, so 0, 2.5 and 1000000 all give 3. Periods, durations and
// radii must be above zero, but a start delay of 0 is valid and only a negative one gives 1000. A
// period that is too long is cut to a day, 86400000 ms, and does not return to 10000.
TEST(OrbizoomTuning, ValuesThatCannotDriveTheRoundFallBackToTheBuiltInOnes) {
    struct Case {
        const char* what;
        // Becomes the GameVariables member as it stands, so the first row's nullptr tests a member
        // that is present but null, and the second row an empty object.
        nlohmann::json variables;
        // Members placed beside GameVariables at the campaign's top level, where SharesReward is
        // read.
        nlohmann::json campaign;
        // Receives the whole tuning, since a row may spoil several values at once or, like the
        // missing quasmo, check one derived from another: speed 8 gives 8 + 5 = 13.
        std::function<bool(const OrbizoomTuning&)> holds;
    } cases[] = {
        {"no game variables at all", nullptr, nlohmann::json::object(),
         [](const OrbizoomTuning& t) { return t == OrbizoomTuning{}; }},
        {"absent members", nlohmann::json::object(), nlohmann::json::object(),
         [](const OrbizoomTuning& t) { return t == OrbizoomTuning{}; }},
        {"text that is no number",
         {{"Vel", "rápido"}, {"Gap", ""}, {"VelIncrease", true}},
         {},
         [](const OrbizoomTuning& t) { return t.vel == 11 && t.gap == 250 && t.velIncrease == 0.5; }},
        {"numeric text counts",
         {{"Vel", " 7.5 "}, {"GroupCant", "2"}},
         {},
         [](const OrbizoomTuning& t) { return t.vel == 7.5 && t.groupCant == 2; }},
        {"no group", {{"GroupCant", 0}}, {}, [](const OrbizoomTuning& t) { return t.groupCant == 3; }},
        {"more than ten groups",
         {{"GroupCant", 1000000}},
         {},
         [](const OrbizoomTuning& t) { return t.groupCant == 3; }},
        {"a part of a group", {{"GroupCant", 2.5}}, {}, [](const OrbizoomTuning& t) { return t.groupCant == 3; }},
        {"one and ten groups", {{"GroupCant", 10}}, {}, [](const OrbizoomTuning& t) { return t.groupCant == 10; }},
        {"periods of zero or less",
         {{"LevelIncrease", 0}, {"ShieldTimer", -5}},
         {},
         [](const OrbizoomTuning& t) { return t.levelIncrease == 10000 && t.timeShieldAppear == 10000; }},
        {"durations of zero or less",
         {{"PowerDwnDuration", 0}, {"PowerUpDuration", -1}, {"TransitionTime", 0}},
         {},
         [](const OrbizoomTuning& t) {
             // The three inputs are 0, -1 and 0, and each returns to its own default: 4000 for
             // both powers and 100 for the lane slide.
             return t.powerDwnDuration == 4000 && t.powerUpDuration == 4000 && t.transitionTime == 100;
         }},
        {"a negative start delay; none is kept",
         {{"IniTime", -1}},
         {},
         [](const OrbizoomTuning& t) { return t.iniTime == 1000; }},
        {"no start delay", {{"IniTime", 0}}, {}, [](const OrbizoomTuning& t) { return t.iniTime == 0; }},
        {"radii of zero or less",
         {{"ObjectsCollisionRadius", 0}, {"PlayerCollisionRadius", -25}},
         {},
         [](const OrbizoomTuning& t) { return t.objectsCollisionRadius == 25 && t.playerCollisionRadius == 25; }},
        {"no quasmo: the campaign's speed plus five",
         {{"Vel", 8}},
         {},
         [](const OrbizoomTuning& t) { return t.quasmo == 13; }},
        {"explosion as text",
         {{"GameOverExplosion", "false"}},
         {},
         [](const OrbizoomTuning& t) { return !t.gameOverExplosion; }},
        {"explosion as the text true",
         {{"GameOverExplosion", "true"}},
         {},
         [](const OrbizoomTuning& t) { return t.gameOverExplosion; }},
        {"explosion null",
         {{"GameOverExplosion", nullptr}},
         {},
         [](const OrbizoomTuning& t) { return t.gameOverExplosion; }},
        {"a huge period is kept within a day",
         {{"LevelIncrease", 1e300}},
         {},
         [](const OrbizoomTuning& t) { return t.levelIncrease == 24LL * 3600 * 1000; }},
        {"no sharesReward", nlohmann::json::object(), nlohmann::json::object(),
         [](const OrbizoomTuning& t) { return t.sharesReward == 3; }},
        {"a sharesReward of 0 is kept",
         nlohmann::json::object(),
         {{"SharesReward", 0}},
         [](const OrbizoomTuning& t) { return t.sharesReward == 0; }},
        {"sharesReward as text",
         nlohmann::json::object(),
         {{"SharesReward", "4"}},
         [](const OrbizoomTuning& t) { return t.sharesReward == 4; }},
    };
    for (const Case& c : cases) {
        // A failed predicate reports only that it was false, so the row's name is needed to find
        // the case.
        SCOPED_TRACE(c.what);
        // A row's `{}` makes a null JSON value and not an empty object, so it is replaced before
        // the record is built.
        const CampaignRecord r = recordOf(c.variables, c.campaign.is_object() ? c.campaign : nlohmann::json::object());
        EXPECT_TRUE(c.holds(orbizoomTuning(&r)));
    }
}

} // namespace
} // namespace plinkora::orbizoom
