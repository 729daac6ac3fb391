// The score audit lists: the draw, the tokens and the scoring log.
#include "app/games/munchora/score_audit_lists.hpp"

#include "app/core/shared_state.hpp"

#include "engine/random.hpp"

#include <gtest/gtest.h>

#include <set>

namespace plinkora::munchora {
namespace {

// Checks how the audit lists are drawn, filled and emptied, working directly on a shared state
// without a round. The build must come first, since each scored event copies one of the tokens it
// made, or a bomb mark, into the log. Emptying puts the counter back to 1, not 0.
TEST(ScoreAuditLists, EightDistinctSymbolsFromThePoolAndTheFiveTokens) {
    SharedState s;
    engine::Random random(42);
    buildScoreAuditLists(s, random);
    ASSERT_EQ(s.alpha.size(), 4u);
    ASSERT_EQ(s.ceros.size(), 4u);
    std::set<std::string> drawn(s.alpha.begin(), s.alpha.end());
    drawn.insert(s.ceros.begin(), s.ceros.end());
    // A set drops duplicates, so eight members prove that no symbol was drawn twice, within a list
    // or across both.
    EXPECT_EQ(drawn.size(), 8u);
    for (const std::string& sym : drawn) {
        ASSERT_EQ(sym.size(), 1u);
        EXPECT_GE(sym[0], kPoolFirst);
        EXPECT_LE(sym[0], kPoolLast);
        EXPECT_NE(sym[0], ' ');
        EXPECT_NE(sym[0], '!');
    }
    // What was not drawn stays here, so the drawn eight and the rest make up the whole pool.
    EXPECT_EQ(s.preAlpha.size(), static_cast<std::size_t>(kPoolLast - kPoolFirst + 1 - 8));
    for (const std::string& left : s.preAlpha)
        EXPECT_EQ(drawn.count(left), 0u);
    ASSERT_EQ(s.tableNum.size(), 5u);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(s.tableNum[k], s.alpha[k] + " " + s.ceros[k] + " " + s.ceros[k]);
    EXPECT_EQ(s.tableNum[4], s.alpha[1] + " " + s.alpha[2]);
    EXPECT_TRUE(s.tableNumSco.empty());
    EXPECT_EQ(s.sco, 1);

    // Another seed draws other symbols.
    SharedState other;
    engine::Random random2(7);
    buildScoreAuditLists(other, random2);
    EXPECT_NE(other.alpha, s.alpha);
}

TEST(ScoreAuditLists, EntriesInOrderThenEmptied) {
    SharedState s;
    engine::Random random(1);
    buildScoreAuditLists(s, random);
    addTableSco(s, 3);
    addTableSco(s, kMissToken);
    addTableSco(s, kBombEntry);
    addTableSco(s, 1);
    // Cookie kinds count from 1 and tokens from 0, so kind 3 logs the token at index 2.
    EXPECT_EQ(s.tableNumSco, (std::vector<std::string>{s.tableNum[2], s.tableNum[4], "m", s.tableNum[0]}));
    EXPECT_EQ(s.sco, 5);

    emptyScoreAuditLists(s);
    EXPECT_TRUE(s.alpha.empty() && s.ceros.empty() && s.preAlpha.empty() && s.tableNum.empty() &&
                s.tableNumSco.empty());
    EXPECT_EQ(s.sco, 1);
}

} // namespace
} // namespace plinkora::munchora
