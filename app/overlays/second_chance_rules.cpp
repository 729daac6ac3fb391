// The second-chance card's rules.
#include "app/overlays/second_chance_rules.hpp"

#include "app/core/campaign_store.hpp"
#include "app/core/shared_state.hpp"

#include <array>
#include <cmath>

namespace plinkora {

namespace {

// Turns a campaign record and the shared state into positions, picture names, texts and yes-or-no
// answers, without drawing anything. Where a record is taken by pointer, null stands for play
// outside a campaign. The badge builder can zero the game's share count, and the two closing rules
// can set shareCount to true but never back to false; the other functions leave the state as it
// is.
constexpr double kUnlimited = 250; // a count at or above it is not shown

// Slots by the number of buttons on the row.
const std::vector<float>& slotsFor(std::size_t n) {
    // Indexed by button count, so n must be 0 to 4: there is no bounds check. A fifth kind of
    // offer needs another row here as well as a larger array.
    static const std::array<std::vector<float>, 5> slots = {{
        {},
        {0.5f},
        {0.3f, 0.66f},
        {0.22f, 0.5f, 0.78f},
        {0.16f, 0.39f, 0.61f, 0.84f},
    }};
    return slots[n];
}

bool on(const OptFlag& f) { return f.value_or(false); }

} // namespace

// Switching an offer off moves the others as well, because slots depend on the final count: with
// video off and the rest on, share, buy and code land at 0.22, 0.5 and 0.78.
std::vector<PlacedOffer> placeOffers(const CampaignRecord* r) {
    std::vector<Offer> row;
    if (!r) {
        row = {Offer::share, Offer::video, Offer::buy};
    } else {
        if (on(r->isSharesButton)) row.push_back(Offer::share);
        if (on(r->isVideoButton)) row.push_back(Offer::video);
        if (on(r->isPurchaseButton)) row.push_back(Offer::buy);
        if (on(r->isCodeButton)) row.push_back(Offer::code);
    }
    std::vector<PlacedOffer> out;
    const auto& slots = slotsFor(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        out.push_back({row[i], slots[i]});
    return out;
}

bool offers(const std::vector<PlacedOffer>& row, Offer offer) {
    for (const PlacedOffer& p : row)
        if (p.offer == offer) return true;
    return false;
}

int secondChanceLivesFigure(const SharedState& s) {
    // With codes on, purchases alone select the account's lives, while purchases together with
    // doors go back to livesCampaign. With codes off the other two flags do not matter.
    if (s.isCodes && !(s.isIAP && !s.isDoors)) return s.livesCampaign;
    return s.lives;
}

bool showsLivesLine(const SharedState& s, const CampaignRecord* r) {
    if (!r) return true;
    return on(r->isPurchaseButton) || s.isDoors;
}

OfferMarker offerMarker(Offer offer, const SharedState& s) {
    switch (offer) {
    case Offer::share: return s.shareCount ? OfferMarker{"heart_off@2x.png", true} : OfferMarker{"heart_on@2x.png"};
    case Offer::video: return s.adsCount ? OfferMarker{"heart_off@2x.png", true} : OfferMarker{"heart_on@2x.png"};
    case Offer::code:
        return s.codeCount.value_or(false) ? OfferMarker{"heart_off@2x.png", true} : OfferMarker{"heart_on@2x.png"};
    case Offer::buy:
        // Tested before buyNum, so a closed buy offer shows the empty heart however many purchases
        // were counted.
        if (s.buyCount) return {"heart0@2x.png", true};
        // The continues left: three, two or one hearts.
        return {s.buyNum <= 0 ? "heart3@2x.png" : s.buyNum == 1 ? "heart2@2x.png" : "heart1@2x.png"};
    }
    return {};
}

std::string shareCountersTitle(int shareTime) {
    if (shareTime <= 0) return "SHARES RESTANTES:";
    return "SHARES RESTANTES:        " + std::to_string(shareTime) + "s";
}

std::string timesCount(double value) {
    const double whole = std::trunc(value);
    // The size limit keeps the cast within long long. 3.0 gives "x3", while 2.5 goes on to the
    // text path below.
    if (whole == value && std::fabs(value) < 1e15) return "x" + std::to_string(static_cast<long long>(whole));
    std::string text = std::to_string(value);
    // std::to_string writes six decimals, so 2.5 arrives as "2.500000" and leaves as "2.5". The
    // decimal point stops the loop before it can eat zeros of the whole part.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return "x" + text;
}

std::vector<ShareBadge> shareBadges(SharedState& s, const std::string& folder) {
    std::vector<ShareBadge> out;
    // The campaign badge's picture is blipdash's in every game.
    if (s.shareForCampaign && *s.shareForCampaign < kUnlimited)
        out.push_back({"images/blipdash/overlay/4_game_over_share_and_buy/campana@2x.png",
                       timesCount(*s.shareForCampaign), "Por campaña"});
    if (s.shareForDay < kUnlimited) out.push_back({folder + "dia@2x.png", timesCount(s.shareForDay), "Por día"});
    if (s.shareForGame < kUnlimited) {
        // This changes the shared state, not just the badge: with no shares left today, a game
        // count of 2 is stored as 0 and shown as "x0".
        if (s.shareForDay <= 0) s.shareForGame = 0;
        out.push_back({folder + "partida@2x.png", timesCount(s.shareForGame), "Por juego"});
    }
    return out;
}

void closeShareOfferForCooldown(SharedState& s, const CampaignRecord& r) {
    if (r.sharesTimer.value_or(0) > 0 || s.shareTime > 0) s.shareCount = true;
}

bool anyShareLimitUsedUp(const SharedState& s) {
    // A campaign limit that is not set never counts as used up; the day and game counts are always
    // tested.
    return s.shareForDay <= 0 || s.shareForGame <= 0 || (s.shareForCampaign && *s.shareForCampaign <= 0);
}

void closeShareOfferForLimits(SharedState& s) {
    if (anyShareLimitUsedUp(s)) s.shareCount = true;
}

} // namespace plinkora
