// What the campaign list is made of and what a press on it does, apart from the drawing:
// the tiles in their order with the fields each carries, the context a press writes, the
// way on by status and like gate, the like page's address and the launch-URL number.
#pragma once

#include "app/core/campaign_store.hpp"
#include "app/core/styles.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

struct SharedState;

namespace campaign_status {
inline constexpr std::string_view active = "Active";
inline constexpr std::string_view notActive = "NotActive";
inline constexpr std::string_view ended = "Ended";
inline constexpr std::string_view suspended = "Suspended";
} // namespace campaign_status

// One tile of the list, with the fields the press and its analytics event read.
struct Tile {
    int number = 0;          // counted from 1 in the order the tiles are added
    bool isCampaign = false; // a sponsored campaign's tile, else a built-in game's
    std::string name;
    std::string campaignID;
    std::optional<int> indexGame; // absent for a campaign of a game the app does not have
    bool isActive = false;
    bool isActiveTxt = false;
    std::string status;
    bool isLike = false;
    int positionTable = 0; // the campaign record's place, or the tile's own number
    bool isBrand = false;
    // Pictures: a campaign's are document names (they may be missing), a game's are
    // resource names.
    std::string normalPicture, pressedPicture;
    std::string likePicture; // empty when no like picture is drawn
};

// Whether the status is one of the four a campaign can have.
bool knownStatus(std::string_view status);
// What stands under a campaign tile: its caption ("" for none) and whether a clock follows,
// counting to which of the record's times.
struct TileCaption {
    std::string text;
    enum class Clock { none, toEnd, toStart } clock = Clock::none;
};
TileCaption tileCaption(std::string_view status);

// The campaign tiles 1 to `total_campaigns`, then orbizoom, blipdash and munchora, each
// game only while its entry in the store is offered (`isActive` exactly true).
std::vector<Tile> buildTiles(const CampaignStore& store, const SkinTable<GameTableEntry>& games);

// The way on from a released tile.
enum class TileAction {
    likePage,    // an active campaign behind its like gate: the like page, the list stays
    enterLoader, // active (every built-in game): the campaign loader, faded in
    enterEnded,  // ended: the campaign loader, at once
    none,        // not started, suspended, unknown status or unknown game: nothing more
};
TileAction tileAction(const Tile& tile);

// What every release writes, whatever the way on: `indexGame`, `campaignID`, `isBrand`,
// `actualGame` and, for a campaign, its three share limits. `positionTable` is written
// only by the way into the campaign loader.
void applyTilePress(SharedState& state, const Tile& tile);

// The properties of "Campaign Button Pressed".
nlohmann::json tilePressProperties(const Tile& tile, const SharedState& state);

// The game id of a skin index ("munchora", "blipdash", "orbizoom"), or nothing.
std::optional<std::string> gameIdOf(std::optional<int> indexGame);

// The backend's like page for a campaign: API + "/likepage/?cid=" + id + "&uid=" + user id
// + "&num=" + place, each value escaped where it would change the query's meaning.
std::string likePageUrl(std::string_view api, std::string_view campaignID, std::string_view userId, int num);
// The backend user id of the `user` document's `id`, as a number's text; nothing when
// the document has none.
std::optional<std::string> likePageUserId(const std::optional<nlohmann::json>& id);

// The tile number an address of the app's scheme names ("plinkora://2" is 2): digits only
// after the scheme, 1 to `tileCount`; nothing for any other address.
std::optional<int> launchUrlTile(std::string_view url, int tileCount);

} // namespace plinkora
