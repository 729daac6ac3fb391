// The app's one rule for writing a score as text, and the thousands formatter built on it.
// The text is what the backend receives as SEND_SCORE's `value` (and what its digest
// signs), so a score shown and a score sent always read the same.
#pragma once

#include <string>

namespace plinkora {

// A whole number without a decimal point ("1000", "-25", "0"); a fraction in at most 14
// significant digits, without trailing zeros ("12.5", "0.1", "7.5", "3.75").
std::string scoreText(double score);

// scoreText with "," between groups of three digits of the whole part, counted from the
// right; a leading minus sign stays in front ("1,000", "-1,000", "950", "20,004", "1,234.5").
std::string thousands(double score);

} // namespace plinkora
