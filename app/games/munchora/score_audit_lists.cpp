// Drawing and filling the score audit lists.
#include "app/games/munchora/score_audit_lists.hpp"

#include "app/core/shared_state.hpp"

#include "engine/random.hpp"

namespace plinkora::munchora {

// Keeps the score log in the shared state: a build empties the lists, draws the symbols and
// composes the tokens, and each scoring step then appends one entry. The build must come first,
// because a token number is looked up in the table it fills.
void emptyScoreAuditLists(SharedState& s) {
    s.preAlpha.clear();
    s.alpha.clear();
    s.ceros.clear();
    s.tableNum.clear();
    s.tableNumSco.clear();
    s.sco = 1;
}

void buildScoreAuditLists(SharedState& s, engine::Random& random) {
    emptyScoreAuditLists(s);
    for (char c = kPoolFirst; c <= kPoolLast; ++c)
        s.preAlpha.emplace_back(1, c);
    for (int i = 0; i < 8; ++i) {
        const auto at = static_cast<std::size_t>(random.range(0, static_cast<std::int64_t>(s.preAlpha.size()) - 1));
        (i < 4 ? s.alpha : s.ceros).push_back(s.preAlpha[at]);
        // Removing the drawn symbol keeps the eight distinct; the range above shrinks with the
        // pool.
        s.preAlpha.erase(s.preAlpha.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (std::size_t k = 0; k < 4; ++k)
        s.tableNum.push_back(s.alpha[k] + " " + s.ceros[k] + " " + s.ceros[k]);
    // With A, B, C, D in alpha and E first in ceros, token 1 is "A E E" and this fifth one is "B
    // C".
    s.tableNum.push_back(s.alpha[1] + " " + s.alpha[2]);
}

void addTableSco(SharedState& s, std::string_view entry) {
    // The place counts from 1: at sco 1 the entry goes to index 0 and sco becomes 2.
    const auto at = static_cast<std::size_t>(s.sco < 1 ? 0 : s.sco - 1);
    if (s.tableNumSco.size() <= at) s.tableNumSco.resize(at + 1);
    s.tableNumSco[at] = std::string(entry);
    s.sco = static_cast<int>(at) + 2;
}

void addTableSco(SharedState& s, int token) {
    // Only the round appends, always with 1 to 5, once the lists are built.
    if (token < 1 || static_cast<std::size_t>(token) > s.tableNum.size()) return;
    addTableSco(s, s.tableNum[static_cast<std::size_t>(token - 1)]);
}

} // namespace plinkora::munchora
