// The second-chance card's rules as tables: where the offer buttons go, which marker each
// shows, which lives the card counts, the share counters' badges and the rules that close
// the share offer. The overlay draws what these say.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plinkora {

struct CampaignRecord;
struct SharedState;

enum class Offer { share, video, buy, code };

struct PlacedOffer {
    Offer offer;
    float x; // of the content width
    bool operator==(const PlacedOffer&) const = default;
};

// The offers that are on, in the order share, video, buy, code, in the slots for their
// count: one at 0.5; two at 0.3 and 0.66; three at 0.22, 0.5 and 0.78; four at 0.16, 0.39,
// 0.61 and 0.84. Unsponsored play (no record) offers share, video and buy; a campaign's switch
// that is not set counts as off.
std::vector<PlacedOffer> placeOffers(const CampaignRecord* sponsoredRecord);
// Whether the offer is on the card at all.
bool offers(const std::vector<PlacedOffer>& row, Offer offer);

// The lives the card counts: `livesCampaign` when codes are on and not (purchases on with
// the doors off), else the account's `lives`.
int secondChanceLivesFigure(const SharedState& state);
// The lives line: always outside a campaign; for a campaign when its purchase offer is on or
// the doors flag is set.
bool showsLivesLine(const SharedState& state, const CampaignRecord* sponsoredRecord);

// The marker under an offer and whether the offer is used up (tinted, inactive, crossed).
struct OfferMarker {
    std::string picture; // in the card's picture folder
    bool usedUp = false;
};
OfferMarker offerMarker(Offer offer, const SharedState& state);

// The share counters' title: the seconds of the per-share cooldown while it counts.
std::string shareCountersTitle(int shareTime);

struct ShareBadge {
    std::string picture; // a resource path
    std::string count;   // "x" and the shares left
    std::string caption;
};
// The badges shown, left to right (a count of 250 or more is unlimited and shows none). With
// the game badge shown and no shares left today, `shareForGame` is first set to 0.
std::vector<ShareBadge> shareBadges(SharedState& state, const std::string& folder);

// The share offer's closing rules, for a campaign: a running cooldown (the record's
// `sharesTimer` or `shareTime`) at creation, any share limit used up at the show.
void closeShareOfferForCooldown(SharedState& state, const CampaignRecord& record);
void closeShareOfferForLimits(SharedState& state);
// Any of the three limits at 0 or less.
bool anyShareLimitUsedUp(const SharedState& state);

// A count as the card writes it: "x" and the whole number.
std::string timesCount(double value);

} // namespace plinkora
