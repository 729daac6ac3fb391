// The campaign's offer rules: the offer flags per look, the lives counter choice and the
// gift doors' opening condition.
#include "app/core/campaign_offers.hpp"

#include "app/core/shared_state.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Builds small records and states by hand and checks the offer rules on them, with no document or
// files involved. The record's switches and the look give the offer flags, the flags give the
// lives counter choice, and that choice picks which count is read from the shared state. The
// looks, the current record and the gift doors are read straight from the state. Switches are
// optional, and one left out acts as off.
CampaignRecord switches(std::optional<bool> purchases, std::optional<bool> doors, std::optional<bool> codes) {
    CampaignRecord r;
    r.pos = 1;
    r.isPurchaseButton = purchases;
    r.isDoorsButton = doors;
    r.isCodeButton = codes;
    return r;
}

TEST(CampaignOffers, FlagsFollowTheRecordOnlyInTheBrandLook) {
    struct Case {
        const char* what;
        bool brand;
        std::optional<bool> purchases, doors, codes;
        OfferFlags want;
    } cases[] = {
        {"brand, all on", true, true, true, true, {true, true, true}},
        {"brand, doors only", true, false, true, false, {false, true, false}},
        {"brand, codes only", true, false, false, true, {false, false, true}},
        {"brand, all off", true, false, false, false, {false, false, false}},
        {"brand, switches left out", true, std::nullopt, std::nullopt, std::nullopt, {false, false, false}},
        {"game look of a sponsored campaign", false, false, true, true, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CampaignRecord r = switches(c.purchases, c.doors, c.codes);
        EXPECT_EQ(campaignOfferFlags(c.brand, &r), c.want);
    }
    // Without a record the brand look falls back to the flags of the game look: purchases only.
    EXPECT_EQ(campaignOfferFlags(true, nullptr), (OfferFlags{true, false, false}));
}

// The flags rank: with isIAP set the other two change nothing, without it isDoors decides, and
// isCodes matters only when it stands alone.
TEST(CampaignOffers, LivesCounterChoiceByFlags) {
    struct Case {
        OfferFlags flags;
        LivesChoice want;
    } cases[] = {
        {{true, false, false}, {false, true, true}},    {{true, true, true}, {false, true, true}},
        {{true, false, true}, {false, true, true}},     {{false, true, false}, {true, true, false}},
        {{false, true, true}, {true, true, false}},     {{false, false, true}, {true, false, false}},
        {{false, false, false}, {false, false, false}},
    };
    SharedState s;
    // The two counts differ so that the result shows which one was read.
    s.lives = 4;
    s.livesCampaign = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags.isIAP << c.flags.isDoors << c.flags.isCodes);
        const LivesChoice got = livesCounterChoice(c.flags);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(livesCount(s, got), c.want.countsCampaignLives ? 9 : 4);
    }
}

TEST(CampaignOffers, LooksAndTheCurrentRecord) {
    SharedState s;
    // Both records have pos 1, yet position 2 finds the second: the lookup goes by place in the
    // list, counted from 1, and not by the record's pos.
    s.json.campaign = {switches(true, true, true), switches(false, false, false)};
    // An unset position, one past the end (3 of 2) and zero all give null, so callers must check
    // before use.
    EXPECT_EQ(currentRecord(s), nullptr);
    s.positionTable = 2;
    EXPECT_EQ(currentRecord(s), &s.json.campaign[1]);
    s.positionTable = 3;
    EXPECT_EQ(currentRecord(s), nullptr);
    s.positionTable = 0;
    EXPECT_EQ(currentRecord(s), nullptr);

    EXPECT_FALSE(isBrandLook(s));
    s.isBrand = true;
    // Being sponsored needs isBrand alone; the brand look also needs isImage to be true, and while
    // that is unset the look stays off.
    EXPECT_TRUE(isSponsored(s));
    EXPECT_FALSE(isBrandLook(s));
    s.isImage = false;
    EXPECT_FALSE(isBrandLook(s));
    s.isImage = true;
    EXPECT_TRUE(isBrandLook(s));
}

TEST(CampaignOffers, GiftDoorsOpenForASponsoredCampaignWithDoorsWhileGiftsAreEnabled) {
    // Each row after the first changes one input of the first, so a failing row points at the
    // condition that broke.
    struct Case {
        const char* what;
        std::optional<bool> isBrand;
        std::optional<bool> doors;
        bool showGifts;
        bool due;
    } cases[] = {
        {"sponsored, doors, gifts", true, true, true, true},
        {"gifts disabled", true, true, false, false},
        {"doors off", true, false, true, false},
        {"doors left out", true, std::nullopt, true, false},
        {"built-in game", false, true, true, false},
        {"no context", std::nullopt, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedState s;
        s.json.campaign = {switches(false, c.doors, false)};
        s.positionTable = 1;
        s.isBrand = c.isBrand;
        s.isImage = false; // the game look of a sponsored campaign still opens them
        s.showGifts = c.showGifts;
        EXPECT_EQ(giftDoorsDue(s), c.due);
    }
}

} // namespace
} // namespace plinkora
