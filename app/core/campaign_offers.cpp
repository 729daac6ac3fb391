// Offer rules of the current campaign.
#include "app/core/campaign_offers.hpp"

#include "app/core/shared_state.hpp"

namespace plinkora {

// The position counts from 1, so with three records 1 to 3 give indices 0 to 2, while unset, 0 or
// 4 gives null. Testing for below 1 first keeps a negative number from wrapping in the cast.
const CampaignRecord* currentRecord(const SharedState& s) {
    if (!s.positionTable || *s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > s.json.campaign.size())
        return nullptr;
    return &s.json.campaign[static_cast<std::size_t>(*s.positionTable) - 1];
}

CampaignRecord* currentRecord(SharedState& s) {
    // The cast is legal because `s` itself is not const here, and it keeps the range check in one
    // place.
    return const_cast<CampaignRecord*>(currentRecord(static_cast<const SharedState&>(s)));
}

bool isSponsored(const SharedState& s) { return s.isBrand.value_or(false); }

bool isBrandLook(const SharedState& s) { return isSponsored(s) && s.isImage.value_or(false); }

OfferFlags campaignOfferFlags(bool brandLook, const CampaignRecord* r) {
    if (!brandLook || !r) return {};
    return {r->isPurchaseButton.value_or(false), r->isDoorsButton.value_or(false), r->isCodeButton.value_or(false)};
}

LivesChoice livesCounterChoice(const OfferFlags& f) {
    LivesChoice c;
    // With codes alone on, campaign lives are counted but `livesLine` stays false.
    c.countsCampaignLives = !f.isIAP && (f.isDoors || f.isCodes);
    c.livesLine = f.isIAP || f.isDoors;
    c.shopButton = f.isIAP;
    return c;
}

int livesCount(const SharedState& s, const LivesChoice& c) { return c.countsCampaignLives ? s.livesCampaign : s.lives; }

bool giftDoorsDue(const SharedState& s) {
    const CampaignRecord* r = currentRecord(s);
    // The store reads the doors switch as true for true, "t" and "true" alone.
    return isSponsored(s) && r && r->isDoorsButton == true && s.showGifts;
}

} // namespace plinkora
