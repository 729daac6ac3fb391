// The round frame's tables: the game-over chooser, the per-game reset with the orbizoom
// mend, the continue counter and RoundParams as scene parameters.
#include "app/core/shared_state.hpp"
#include "app/games/round/round_params.hpp"
#include "app/games/round/round_rules.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Tests the round's decisions on plain values, without an App or engine. A SharedState is turned
// into facts by chooserFacts, and chooseEndOverlay picks the overlay from them. For the reset,
// dirtyState fills a record, applyRoundReset clears part of it and expectReset compares the
// outcome with a second dirty record. The continue counter links the two halves: it sets buyCount,
// which the chooser reads and the reset may clear. Id lookups and the scene form of RoundParams
// are checked on their own.
constexpr GameKind M = GameKind::munchora, B = GameKind::blipdash, O = GameKind::orbizoom;
constexpr EndOverlay FINAL = EndOverlay::finalGameOver, LIFE = EndOverlay::countLife, SECOND = EndOverlay::shareAndBuy;

// The rows are ordered by precedence. Having left the app wins over everything, then used-up
// continues rule out the life step. A built-in game then needs a life; a sponsored one needs
// account lives with purchases on, or campaign lives with a suitable offer.
TEST(GameOverChooser, OneTableOverEveryFactAndGame) {
    struct Case {
        const char* what;
        ChooserFacts f;
        // One expectation per game, because the games can differ on the same facts: with campaign
        // lives and only the code offer, munchora gets LIFE while blipdash and orbizoom get
        // SECOND.
        EndOverlay munchora, blipdash, orbizoom;
    } cases[] = {
        // isOut, isBrand, lives, livesCampaign, purchase, code, doors, buyCount
        {"left the app, lives to spare", {true, false, 3, 0, false, false, false, false}, FINAL, FINAL, FINAL},
        {"left the app, sponsored", {true, true, 3, 3, true, true, true, false}, FINAL, FINAL, FINAL},
        {"built-in, a life", {false, false, 1, 0, false, false, false, false}, LIFE, LIFE, LIFE},
        {"built-in, no life", {false, false, 0, 5, true, true, true, false}, SECOND, SECOND, SECOND},
        {"built-in, lives but continues used", {false, false, 3, 0, false, false, false, true}, SECOND, SECOND, SECOND},
        {"sponsored, lives and purchases on", {false, true, 2, 0, true, false, false, false}, LIFE, LIFE, LIFE},
        {"sponsored, lives but purchases off", {false, true, 2, 0, false, false, false, false}, SECOND, SECOND, SECOND},
        {"sponsored, campaign lives and doors on", {false, true, 0, 2, false, false, true, false}, LIFE, LIFE, LIFE},
        {"sponsored, campaign lives, only the code offer",
         {false, true, 0, 2, false, true, false, false},
         LIFE,
         SECOND,
         SECOND},
        {"sponsored, code offer but no campaign lives",
         {false, true, 0, 0, false, true, true, false},
         SECOND,
         SECOND,
         SECOND},
        {"sponsored, account lives do not count for doors",
         {false, true, 3, 0, false, true, true, false},
         SECOND,
         SECOND,
         SECOND},
        {"sponsored, life step but continues used",
         {false, true, 3, 3, true, true, true, true},
         SECOND,
         SECOND,
         SECOND},
        {"sponsored, nothing on", {false, true, 3, 3, false, false, false, false}, SECOND, SECOND, SECOND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseEndOverlay(M, c.f), c.munchora);
        EXPECT_EQ(chooseEndOverlay(B, c.f), c.blipdash);
        EXPECT_EQ(chooseEndOverlay(O, c.f), c.orbizoom);
    }
}

TEST(GameOverChooser, ReadsTheCurrentCampaignRecordByItsPlaceFromOne) {
    SharedState s;
    s.isBrand = true;
    // Stays at 2 throughout, so a change of result below comes from the record that positionTable
    // selects and not from the lives.
    s.livesCampaign = 2;
    s.json.campaign.resize(2);
    s.json.campaign[1].isCodeButton = true;
    s.positionTable = 2;
    EXPECT_TRUE(chooserFacts(s).isCodeButton);
    EXPECT_EQ(chooseEndOverlay(M, chooserFacts(s)), LIFE);
    s.positionTable = 1; // a record whose offers are absent counts them off
    EXPECT_FALSE(chooserFacts(s).isCodeButton);
    EXPECT_EQ(chooseEndOverlay(M, chooserFacts(s)), SECOND);
    s.positionTable = 3; // past the list: no record, no offers
    EXPECT_EQ(chooseEndOverlay(M, chooserFacts(s)), SECOND);
    // No place at all behaves like a place past the list: there are no offers, so the campaign
    // lives cannot be used.
    s.positionTable.reset();
    EXPECT_EQ(chooseEndOverlay(M, chooserFacts(s)), SECOND);
}

// Gives the fields values that differ from what a reset writes, so a cleared field and a kept one
// cannot be confused. Stars are 1 where the reset gives 5, sco is 7 where it gives 1, and timePlay
// is 75 where it gives 60.
SharedState dirtyState() {
    SharedState s;
    s.isOut = true;
    s.codeNum = 2;
    s.shareNum = 3;
    s.buyCount = true;
    s.buyNum = 2;
    s.adsCount = true;
    s.shareCount = true;
    s.resume = true;
    s.codeCount = true;
    s.var = 5;
    s.shareReward = true;
    s.userData.score = 1234;
    s.total.stars = 1;
    s.initTime = 60;
    s.timePlay = 75;
    s.timeLost = 3.5;
    s.timeGamePlay = 9;
    s.timeGamePlay2 = 8;
    s.alpha = {"a"};
    s.preAlpha = {"p"};
    s.ceros = {"c"};
    s.tableNum = {"t"};
    s.tableNumSco = {"ts"};
    s.sco = 7;
    return s;
}

// True means the field must be back at its start value, false that it must keep its dirty one.
// `buy` covers buyCount and buyNum together, and munchoraTotals covers the score, stars, times and
// tables as one group.
struct ResetRow {
    bool isOut, codeNum, shareNum, buy, adsCount, shareCount, resume, munchoraTotals;
};

void expectReset(const SharedState& s, const ResetRow& r) {
    // A second dirty record supplies the expected value of whatever was not reset, so those
    // numbers are written in one place.
    const SharedState d = dirtyState();
    EXPECT_EQ(s.isOut, r.isOut ? false : d.isOut);
    EXPECT_EQ(s.codeNum, r.codeNum ? 0 : d.codeNum);
    EXPECT_EQ(s.shareNum, r.shareNum ? 0 : d.shareNum);
    EXPECT_EQ(s.buyCount, r.buy ? false : d.buyCount);
    EXPECT_EQ(s.buyNum, r.buy ? 0 : d.buyNum);
    EXPECT_EQ(s.adsCount, r.adsCount ? false : d.adsCount);
    EXPECT_EQ(s.shareCount, r.shareCount ? false : d.shareCount);
    EXPECT_EQ(s.resume, r.resume ? false : d.resume);
    if (r.munchoraTotals) {
        EXPECT_EQ(s.userData.score, 0);
        EXPECT_EQ(s.total.stars, 5);
        // Equal to the initTime of the dirty record, not zero. Stars and sco have non-zero start
        // values as well.
        EXPECT_EQ(s.timePlay, 60);
        EXPECT_EQ(s.timeLost, 0);
        EXPECT_EQ(s.timeGamePlay, 0);
        EXPECT_EQ(s.timeGamePlay2, 0);
        EXPECT_TRUE(s.alpha.empty() && s.preAlpha.empty() && s.ceros.empty() && s.tableNum.empty() &&
                    s.tableNumSco.empty());
        EXPECT_EQ(s.sco, 1);
    } else {
        // Five fields of the group are sampled to show that another game leaves munchora's totals
        // alone.
        EXPECT_EQ(s.userData.score, d.userData.score);
        EXPECT_EQ(s.total.stars, d.total.stars);
        EXPECT_EQ(s.timePlay, d.timePlay);
        EXPECT_EQ(s.alpha, d.alpha);
        EXPECT_EQ(s.sco, d.sco);
    }
    // No round puts back the code allowance, the pending grant or the share reward.
    EXPECT_EQ(s.codeCount, d.codeCount);
    EXPECT_EQ(s.var, d.var);
    EXPECT_EQ(s.shareReward, d.shareReward);
}

TEST(RoundReset, PerGameTableWithTheOrbizoomMend) {
    struct Case {
        const char* what;
        GameKind game;
        // The two orbizoom rows differ only in this flag. With true the buy, share and resume
        // fields survive the removal, since the same game goes on in a new scene; with false they
        // are cleared. isOut, codeNum and shareNum... go by the row.
        bool removedForContinue;
        ResetRow row;
    } cases[] = {
        {"munchora", M, false, {true, true, true, true, true, true, true, true}},
        {"blipdash keeps shareCount", B, false, {true, true, true, true, true, false, true, false}},
        {"practice", GameKind::practice, false, {true, true, true, true, true, true, true, false}},
        {"orbizoom removed to continue", O, true, {true, true, false, false, false, false, false, false}},
        // The mend: any other removal ends the game, so its allowances go back.
        {"orbizoom removed at play again, give up or log-out",
         O,
         false,
         {true, true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dirty record per row, so that one game's reset cannot hide what the next one
        // misses.
        SharedState s = dirtyState();
        applyRoundReset(s, c.game, c.removedForContinue);
        expectReset(s, c.row);
    }
}

TEST(RoundReset, ThreeOrbizoomContinuesThenMunchoraOffersTheLifeAgain) {
    SharedState s;
    s.lives = 3;
    // Three continues by life in one orbizoom game, each a removal to continue.
    for (int i = 0; i < 3; ++i) {
        // buyNum goes 0, 1, 2 and back to 0, and the third step sets buyCount. The count adds up
        // only because a removal to continue leaves both fields alone.
        advanceContinueCounter(s.buyNum, s.buyCount);
        applyRoundReset(s, O, true);
    }
    ASSERT_TRUE(s.buyCount);
    EXPECT_EQ(chooseEndOverlay(O, chooserFacts(s)), SECOND);
    applyRoundReset(s, O, false); // play again or give up
    // The lives are still 3, so a buyCount left over from orbizoom would be the one thing sending
    // munchora to SECOND.
    EXPECT_EQ(chooseEndOverlay(M, chooserFacts(s)), LIFE);
}

// While the way is open, the third step wraps the number to 0 and sets the flag: 2 false becomes 0
// true. Once closed, the flag stays set and the number stops at 2, so 2 true remains 2 true.
TEST(ContinueCounter, ThirdContinueClosesTheWay) {
    struct Case {
        int buyNum;
        bool buyCount;
        int wantNum;
        bool wantCount;
    } cases[] = {
        {0, false, 1, false}, {1, false, 2, false}, {2, false, 0, true},
        {0, true, 1, true},   {1, true, 2, true},   {2, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buyNum) + (c.buyCount ? " true" : " false"));
        int n = c.buyNum;
        bool b = c.buyCount;
        advanceContinueCounter(n, b);
        EXPECT_EQ(n, c.wantNum);
        EXPECT_EQ(b, c.wantCount);
    }
}

TEST(RoundRulesTable, IdsAndIndices) {
    EXPECT_EQ(gameKindOfId("munchora"), M);
    EXPECT_EQ(gameKindOfId("orbizoom"), O);
    // Practice has no id of its own; its rules carry "blipdash", so an id alone cannot lead back
    // to practice.
    EXPECT_EQ(gameKindOfId("practice"), std::nullopt);
    EXPECT_EQ(gameKindOfIndex(2), B);
    EXPECT_EQ(gameKindOfIndex(4), std::nullopt);
    EXPECT_STREQ(roundIdOfIndexGame(1), "script/scene/game/munchora/game");
    EXPECT_STREQ(roundIdOfIndexGame(2), "script/scene/game/blipdash/game");
    // The scene lookup falls back to orbizoom for an unknown or absent index, whereas
    // gameKindOfIndex answers nullopt for one it does not know.
    EXPECT_STREQ(roundIdOfIndexGame(7), "script/scene/game/orbizoom/game");
    EXPECT_STREQ(roundIdOfIndexGame(std::nullopt), "script/scene/game/orbizoom/game");
    EXPECT_STREQ(roundRules(GameKind::practice).gameId, "blipdash");
    // May be null, so code that counts resets has to test it first.
    EXPECT_EQ(roundRules(GameKind::practice).resetCounter, nullptr);
    EXPECT_STREQ(roundRules(O).resetCounter, "Reset Game orbizoom");
}

TEST(RoundParamsScene, AbsentMembersStayAbsent) {
    const RoundParams hop = RoundParams::fromScene({{"isConnected", true}, {"someKey", "Conectado"}});
    EXPECT_TRUE(hop.isConnected);
    EXPECT_EQ(hop.mode, std::nullopt);
    // An unset optional must leave no key behind, because a receiver tells an absent mode from a
    // false one.
    EXPECT_EQ(hop.toScene(), (engine::SceneParams{{"isConnected", true}, {"someKey", "Conectado"}}));

    RoundParams re;
    re.isConnected = true;
    re.mode = false;
    re.game = "orbizoom";
    re.isCode = true;
    re.score = 2450;
    // The round trip is compared in scene form. The false `mode` matters here: it has to come back
    // as false and not be dropped as if unset.
    EXPECT_EQ(RoundParams::fromScene(re.toScene()).toScene(), re.toScene());

    // Members of the wrong type, or no object at all, count as absent.
    const RoundParams odd = RoundParams::fromScene({{"isConnected", "true"}, {"mode", 1}, {"score", "9"}});
    EXPECT_FALSE(odd.isConnected);
    EXPECT_EQ(odd.mode, std::nullopt);
    EXPECT_EQ(odd.score, std::nullopt);
    // Even without an object, someKey gets its default text.
    EXPECT_EQ(RoundParams::fromScene(nullptr).someKey, "Conectado");
}

} // namespace
} // namespace plinkora
