// The campaign list's tiles and the rules of a press.
#include "app/screens/campaign/campaign_tiles.hpp"

#include "app/core/shared_state.hpp"

#include "engine/crypto.hpp"
#include "engine/json_util.hpp"

#include <array>

namespace plinkora {
namespace {

// Turns the campaign store into the list's tiles and settles what a press on one of them does.
// buildTiles copies what the later steps need into each Tile, so tileAction picks the way on from
// the tile alone. applyTilePress writes the shared context and finds the campaign's record again
// through positionTable. It has to run before tilePressProperties if the event is to report the
// pressed tile's game, because actualGame is read from the shared state. gameIdOf is the common
// test for a game the app knows.
constexpr std::string_view kScheme = "plinkora://";

// The built-in games in the list's order, by skin index.
constexpr std::array<int, 3> kGameOrder{kSkinOrbizoom, kSkinBlipdash, kSkinMunchora};

} // namespace

bool knownStatus(std::string_view s) {
    return s == campaign_status::active || s == campaign_status::notActive || s == campaign_status::ended ||
           s == campaign_status::suspended;
}

// Suspended and unknown statuses fall through to an empty caption with no clock.
TileCaption tileCaption(std::string_view status) {
    if (status == campaign_status::active) return {"Este reto finalizará en:", TileCaption::Clock::toEnd};
    if (status == campaign_status::notActive) return {"Este reto comenzará en:", TileCaption::Clock::toStart};
    if (status == campaign_status::ended) return {"Este reto finalizó...", TileCaption::Clock::none};
    return {};
}

// An empty optional equals none of the indices, so an absent index and an unknown one both give
// nothing.
std::optional<std::string> gameIdOf(std::optional<int> indexGame) {
    if (indexGame == kSkinMunchora) return "munchora";
    if (indexGame == kSkinBlipdash) return "blipdash";
    if (indexGame == kSkinOrbizoom) return "orbizoom";
    return std::nullopt;
}

std::vector<Tile> buildTiles(const CampaignStore& store, const SkinTable<GameTableEntry>& games) {
    std::vector<Tile> tiles;
    // The smaller count keeps the index inside the records: a total of 5 with 3 records gives 3
    // tiles. A negative total would turn into a huge size in the cast, so it counts as 0.
    const std::size_t campaigns = std::min<std::size_t>(
        store.campaign.size(), store.total_campaigns > 0 ? static_cast<std::size_t>(store.total_campaigns) : 0);
    for (std::size_t k = 0; k < campaigns; ++k) {
        const CampaignRecord& r = store.campaign[k];
        Tile t;
        t.number = static_cast<int>(tiles.size()) + 1;
        t.isCampaign = true;
        t.name = r.name.value_or("");
        t.campaignID = r.campaign_id.value_or("");
        t.indexGame = r.indexGame;
        t.isActive = r.isActive.value_or(false);
        t.isActiveTxt = true;
        t.status = r.status.value_or("");
        t.isLike = r.isLike.value_or(false);
        t.positionTable = r.pos;
        t.isBrand = true;
        // The status is part of the picture's name, so a campaign "c1" has one pair per status,
        // such as "HomeButton_Active_c1" and "HomeButton_Ended_c1".
        const std::string suffix = t.status + "_" + t.campaignID;
        t.normalPicture = "HomeButton_" + suffix;
        t.pressedPicture = "HomeButtonPressed_" + suffix;
        const bool likeShown = t.status == campaign_status::active || t.status == campaign_status::notActive ||
                               t.status == campaign_status::ended;
        if (t.isLike && likeShown) t.likePicture = "likeBtn_" + t.campaignID;
        tiles.push_back(std::move(t));
    }
    for (int g : kGameOrder) {
        const std::string id = gameIdOf(g).value_or("");
        const auto entry = store.game.find(id);
        // A skipped game takes no number. After two campaigns and with blipdash off, orbizoom is 3
        // and munchora 4.
        if (entry == store.game.end() || entry->second.isActive != true) continue;
        const GameTableEntry& game = games[g];
        Tile t;
        t.number = static_cast<int>(tiles.size()) + 1;
        t.name = game.name;
        t.campaignID = game.campaignID;
        t.indexGame = g;
        t.isActive = true;
        t.status = std::string(campaign_status::active);
        // Here the place is the tile's own number and points at no record, which is why
        // applyTilePress tests isCampaign before using it.
        t.positionTable = t.number;
        t.normalPicture = game.home_button_normal;
        t.pressedPicture = game.home_button_pressed;
        tiles.push_back(std::move(t));
    }
    return tiles;
}

// The order of the tests matters: an unknown game stops everything, then isActive outranks the
// status, and the like gate counts for active tiles alone.
TileAction tileAction(const Tile& t) {
    // A campaign of a game this app does not have cannot be played.
    if (!gameIdOf(t.indexGame)) return TileAction::none;
    if (t.isActive) return t.isLike ? TileAction::likePage : TileAction::enterLoader;
    if (t.status == campaign_status::ended) return TileAction::enterEnded;
    return TileAction::none;
}

void applyTilePress(SharedState& s, const Tile& t) {
    if (t.indexGame) s.indexGame = t.indexGame;
    s.campaignID = t.campaignID;
    s.isBrand = t.isBrand;
    if (auto game = gameIdOf(t.indexGame)) s.actualGame = *game;
    // The place counts from 1. Testing it against 1 first keeps a zero or negative place from
    // becoming a huge index in the cast.
    if (!t.isCampaign || t.positionTable < 1 || static_cast<std::size_t>(t.positionTable) > s.json.campaign.size())
        return;
    // A limit the record leaves out keeps the value it had.
    const CampaignRecord& r = s.json.campaign[static_cast<std::size_t>(t.positionTable) - 1];
    if (r.shareForDay) s.shareForDay = *r.shareForDay;
    if (r.shareForCampaign) s.shareForCampaign = *r.shareForCampaign;
    if (r.shareForGame) s.shareForGame = *r.shareForGame;
}

nlohmann::json tilePressProperties(const Tile& t, const SharedState& s) {
    return {{"name", t.name},
            {"gameId", t.campaignID},
            {"isActive", t.isActive},
            {"isActiveTxt", t.isActiveTxt},
            {"positionTable", t.positionTable},
            {"isBrand", t.isBrand},
            {"isLike", t.isLike},
            {"actualGame", s.actualGame.value_or("")}};
}

std::string likePageUrl(std::string_view api, std::string_view campaignID, std::string_view userId, int num) {
    using engine::crypto::escapeQueryValue;
    return std::string(api) + "/likepage/?cid=" + escapeQueryValue(campaignID) + "&uid=" + escapeQueryValue(userId) +
           "&num=" + std::to_string(num);
}

std::optional<std::string> likePageUserId(const std::optional<nlohmann::json>& id) {
    if (!id) return std::nullopt;
    const std::optional<double> n = engine::readNumber(&*id);
    if (!n) return std::nullopt;
    return engine::numberText(*n);
}

std::optional<int> launchUrlTile(std::string_view url, int tileCount) {
    // The scheme is searched for anywhere but cut off at a fixed length. If it stands later in the
    // address, its last slash lands in the cut text and fails the digit test below.
    if (url.find(kScheme) == std::string_view::npos || url.size() <= kScheme.size()) return std::nullopt;
    const std::string_view digits = url.substr(kScheme.size());
    // Nine digits reach 999999999 at most, which a 32-bit int holds, so the sum below cannot
    // overflow.
    if (digits.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "27", n goes from 0 to 2 and then to 2 * 10 + 7 = 27. Leading zeros change nothing,
        // so "02" is 2.
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > tileCount) return std::nullopt;
    return n;
}

} // namespace plinkora
