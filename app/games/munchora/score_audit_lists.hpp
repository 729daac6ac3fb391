// The ScoreAuditLists: the munchora round's log of its scoring steps, written as tokens of
// randomly drawn symbols, sent with every score so the backend can replay the score.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Random;
}

namespace plinkora {
struct SharedState;
}

namespace plinkora::munchora {

// The symbol pool: printable, contiguous, without the blank and "!" that separate the
// tokens and the entries of the lists as they are sent.
inline constexpr char kPoolFirst = 'A';
inline constexpr char kPoolLast = 'Z';
// The entry of a bomb, which halves the score.
inline constexpr std::string_view kBombEntry = "m";
// Token 5: a miss that took 25 points.
inline constexpr int kMissToken = 5;

// Empties the lists and draws them afresh: eight distinct symbols from the pool (the first
// four into `alpha`, the next four into `ceros`, the rest left in `preAlpha`), then the five
// tokens of `tableNum`; `sco` back to 1.
void buildScoreAuditLists(SharedState& state, engine::Random& random);
// Every list empty, `sco` 1.
void emptyScoreAuditLists(SharedState& state);
// Appends token `token` (1 to 5) of `tableNum`, or the bomb entry, at place `sco`.
void addTableSco(SharedState& state, int token);
void addTableSco(SharedState& state, std::string_view entry);

} // namespace plinkora::munchora
