// Reads the score audit lists a SEND_SCORE carries and replays the scoring log they hold, as
// the real backend compares it with the score sent. Written into the request log only: the
// reply never depends on it.
#pragma once

#include "oauth_verifier.hpp"

#include <nlohmann/json.hpp>

namespace devbackend {

// {"form": "ok" | "empty" | what is wrong, "alphabeth", "ceros", "tableNum", "tableNumSco" (the
// lists as read), and with a well-formed log "replay" (the score it adds up to) and "matches"
// (whether that is the `value` sent)}.
nlohmann::json replayScoreAudit(const FormPairs& form);

} // namespace devbackend
