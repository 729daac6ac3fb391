// The campaign's offer rules that several screens and overlays share: which look is
// current, the offer flags the campaign home sets when it is created, which lives count a
// screen shows, and when the home opens the gift doors.
#pragma once

#include "app/core/campaign_store.hpp"

namespace plinkora {

struct SharedState;

// The current campaign record (`positionTable`, counted from 1), or null.
const CampaignRecord* currentRecord(const SharedState& state);
CampaignRecord* currentRecord(SharedState& state);

// The brand look: a sponsored campaign is current and every picture of its last download
// is present (`isBrand` and `isImage`).
bool isBrandLook(const SharedState& state);
// A sponsored campaign is current (`isBrand` alone).
bool isSponsored(const SharedState& state);

struct OfferFlags {
    bool isIAP = true, isDoors = false, isCodes = false;
    bool operator==(const OfferFlags&) const = default;
};
// Rule (a): in the brand look the record's purchase, doors and code switches (a switch the
// document leaves out is off); else purchases on, doors and codes off.
OfferFlags campaignOfferFlags(bool brandLook, const CampaignRecord* record);

// Rule (b), the lives counter choice: what the lives figure counts and what the lives line
// shows.
struct LivesChoice {
    bool countsCampaignLives = false; // `livesCampaign`, else `lives`
    bool livesLine = false;           // the line with the figure
    bool shopButton = false;          // "Obtén tiempo"
    bool operator==(const LivesChoice&) const = default;
};
LivesChoice livesCounterChoice(const OfferFlags& flags);
// The count the choice reads from the record (each count is 0 when unset).
int livesCount(const SharedState& state, const LivesChoice& choice);

// The campaign home opens the gift doors over itself: a sponsored campaign is current, its
// record has the doors offer on and the backend reports gifts as enabled. Whether a gift
// record exists is the caller's second question.
bool giftDoorsDue(const SharedState& state);

} // namespace plinkora
