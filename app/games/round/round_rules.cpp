// The round frame's tables.
#include "app/games/round/round_rules.hpp"

#include "app/core/scene_ids.hpp"
#include "app/core/shared_state.hpp"

#include <array>

namespace plinkora {

namespace {

// kind, scene, game, actualScene, analytics, resume, back key, tutorial, backdrop, code offer, reset counter
constexpr std::array<RoundRules, 4> kRules = {{
    {GameKind::munchora, scene_id::munchoraRound, "munchora", true, true, true, true, true, true, true, "Reset Game"},
    {GameKind::blipdash, scene_id::blipdashRound, "blipdash", true, false, true, true, true, true, false, "Reset Game"},
    {GameKind::orbizoom, scene_id::orbizoomRound, "orbizoom", true, false, false, false, true, false, false,
     "Reset Game orbizoom"},
    {GameKind::practice, scene_id::practiceRound, "blipdash", false, false, true, true, false, false, false, nullptr},
}};

bool on(const std::optional<bool>& flag) { return flag.value_or(false); }

// positionTable counts from 1, and an absent or out-of-range position gives null: with three
// records, 3 gives the last one and 4 gives null. The result points into the list, so it must not
// be kept across a change of it.
const CampaignRecord* currentRecord(const SharedState& s) {
    const auto& list = s.json.campaign;
    if (!s.positionTable || *s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(*s.positionTable - 1)];
}

} // namespace

// Indexes by the enum's value, so the rows of kRules must stay in the order of GameKind.
const RoundRules& roundRules(GameKind kind) { return kRules[static_cast<std::size_t>(kind)]; }

std::optional<GameKind> gameKindOfId(std::string_view gameId) {
    if (gameId == "munchora") return GameKind::munchora;
    if (gameId == "blipdash") return GameKind::blipdash;
    if (gameId == "orbizoom") return GameKind::orbizoom;
    return std::nullopt;
}

std::optional<GameKind> gameKindOfIndex(int indexGame) {
    switch (indexGame) {
    case 1: return GameKind::munchora;
    case 2: return GameKind::blipdash;
    case 3: return GameKind::orbizoom;
    default: return std::nullopt;
    }
}

// An empty optional equals neither number, so it falls through to orbizoom.
const char* roundIdOfIndexGame(std::optional<int> indexGame) {
    if (indexGame == 1) return scene_id::munchoraRound;
    if (indexGame == 2) return scene_id::blipdashRound;
    return scene_id::orbizoomRound;
}

const char* endOverlayId(EndOverlay overlay) {
    switch (overlay) {
    case EndOverlay::finalGameOver: return scene_id::finalGameOver;
    case EndOverlay::countLife: return scene_id::useALife;
    case EndOverlay::shareAndBuy: return scene_id::secondChance;
    }
    return scene_id::secondChance;
}

ChooserFacts chooserFacts(const SharedState& s) {
    ChooserFacts f;
    f.isOut = s.isOut;
    f.isBrand = on(s.isBrand);
    f.lives = s.lives;
    f.livesCampaign = s.livesCampaign;
    f.isDoors = s.isDoors;
    f.buyCount = s.buyCount;
    // Without a current record both button flags stay false.
    if (const CampaignRecord* r = currentRecord(s)) {
        f.isPurchaseButton = on(r->isPurchaseButton);
        f.isCodeButton = on(r->isCodeButton);
    }
    return f;
}

EndOverlay chooseEndOverlay(GameKind game, const ChooserFacts& f) {
    // Comes before the lives, so a round marked out gets the final overlay however many are left.
    if (f.isOut) return EndOverlay::finalGameOver;
    bool lifeStep = false;
    if (f.isBrand) {
        // Take a sponsored round with no lives, two campaign lives, isDoors false and isCodeButton
        // true: munchora gets countLife, blipdash gets shareAndBuy. Ordinary lives count in a
        // sponsored round only with the purchase button.
        const bool campaignLivesOffer =
            f.isDoors || (roundRules(game).codeOfferCountsForCampaignLives && f.isCodeButton);
        lifeStep = (f.lives > 0 && f.isPurchaseButton) || (f.livesCampaign > 0 && campaignLivesOffer);
    } else {
        lifeStep = f.lives > 0;
    }
    // Once buyCount is set the life step is closed, even with lives left.
    if (lifeStep && !f.buyCount) return EndOverlay::countLife;
    return EndOverlay::shareAndBuy;
}

// Narrows by early returns: the first two fields are reset for every game, the next group for all
// but orbizoom's continue, and the rest for munchora only. Where a new field is placed decides
// which games reset it.
void applyRoundReset(SharedState& s, GameKind game, bool removedForContinue) {
    s.isOut = false;
    s.codeNum = 0;
    // Orbizoom's continue keeps the game's allowances; every other removal ends the game.
    if (game == GameKind::orbizoom && removedForContinue) return;
    s.shareNum = 0;
    s.buyCount = false;
    s.buyNum = 0;
    s.adsCount = false;
    s.resume = false;
    // A blipdash removal leaves shareCount as it is.
    if (game != GameKind::blipdash) s.shareCount = false;
    if (game != GameKind::munchora) return;
    s.userData.score = 0;
    s.total.stars = 5;
    s.timePlay = s.initTime;
    s.timeLost = 0;
    s.timeGamePlay = 0;
    s.timeGamePlay2 = 0;
    s.preAlpha.clear();
    s.alpha.clear();
    s.ceros.clear();
    s.tableNum.clear();
    s.tableNumSco.clear();
    s.sco = 1;
}

// From 0, the first two calls bring buyNum to 1 and 2; the third sets buyCount and puts buyNum
// back to 0. With buyCount already set, buyNum stops at 2 and nothing more changes.
void advanceContinueCounter(int& buyNum, bool& buyCount) {
    if (buyNum == 2 && !buyCount) {
        buyCount = true;
        buyNum = 0;
    } else if (buyNum <= 1) {
        ++buyNum;
    }
}

} // namespace plinkora
