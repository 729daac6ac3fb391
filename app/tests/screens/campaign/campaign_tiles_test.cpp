// The campaign list's tiles: their order and fields, the way on from each status and like
// gate, the context a press writes, the like page's address and the launch-URL number.
#include "app/screens/campaign/campaign_tiles.hpp"

#include "app/core/shared_state.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// The record's `id` and `campaign_id` are the same text and `isActive` follows from the status, so
// a test cannot make the two disagree by accident. A game other than "munchora" and "blipdash"
// gets index 3; a test that needs a campaign without a known game has to reset `indexGame`
// afterwards. The share limits are left unset.
CampaignRecord record(int pos, const char* id, const char* status, const char* game, bool like = false) {
    CampaignRecord r;
    r.pos = pos;
    r.id = r.campaign_id = id;
    r.name = std::string("Reto ") + id;
    r.status = status;
    r.isActive = std::string(status) == "Active";
    r.typeOfGame = game;
    r.indexGame = std::string(game) == "munchora" ? 1 : std::string(game) == "blipdash" ? 2 : 3;
    r.isLike = like;
    return r;
}

SkinTable<GameTableEntry> gameTable() { return makeStyleTables("Linux", 320).game; }

// Blipdash is in the game map but its flag is false, so two campaigns and two offered games give
// four tiles. An ended campaign keeps its tile and its place in the order.
TEST(CampaignTiles, CampaignsInDocumentOrderThenTheOfferedGames) {
    CampaignStore store;
    store.campaign = {record(1, "11", "Ended", "blipdash"), record(2, "12", "Active", "munchora")};
    store.total_campaigns = 2;
    store.game = {{"orbizoom", {"3", true}}, {"blipdash", {"2", false}}, {"munchora", {"1", true}}};
    const std::vector<Tile> tiles = buildTiles(store, gameTable());
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].name, "Reto 11");
    EXPECT_EQ(tiles[1].name, "Reto 12");
    EXPECT_EQ(tiles[2].name, "orbizoom");
    EXPECT_EQ(tiles[3].name, "munchora");
    // The numbering starts at 1 and runs on from the campaigns into the games without starting
    // over.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tiles[static_cast<std::size_t>(i)].number, i + 1);

    // `isActiveTxt` and `isActive` are separate: this ended campaign has the first set and the
    // second not. The picture names join status and id, so a change of status also changes which
    // picture is looked up.
    const Tile& ended = tiles[0];
    EXPECT_TRUE(ended.isCampaign && ended.isBrand && ended.isActiveTxt);
    EXPECT_FALSE(ended.isActive);
    EXPECT_EQ(ended.positionTable, 1);
    EXPECT_EQ(ended.normalPicture, "HomeButton_Ended_11");
    EXPECT_EQ(ended.pressedPicture, "HomeButtonPressed_Ended_11");

    const Tile& orbizoom = tiles[2];
    EXPECT_FALSE(orbizoom.isCampaign || orbizoom.isBrand || orbizoom.isActiveTxt || orbizoom.isLike);
    EXPECT_TRUE(orbizoom.isActive);
    EXPECT_EQ(orbizoom.status, "Active");
    // A built-in game's `campaignID` is its index less one, as text: orbizoom has index 3 and so
    // "2", munchora index 1 and so "0".
    EXPECT_EQ(orbizoom.campaignID, "2");
    EXPECT_EQ(orbizoom.indexGame, 3);
    EXPECT_EQ(orbizoom.positionTable, 3); // the tile's own number
    EXPECT_EQ(orbizoom.normalPicture, "images/plinkora/scene/2_home/orbizoom_normal@2x.png");
    EXPECT_EQ(tiles[3].campaignID, "0");
    EXPECT_EQ(tiles[3].positionTable, 4);
}

TEST(CampaignTiles, GamesNeedTheirEntryOfferedAsTheBooleanTrue) {
    CampaignStore store; // the store's defaults: no orbizoom entry
    // Munchora is written first here, yet blipdash is expected first, so the tiles do not follow
    // the order in which the entries are written.
    store.game = {{"munchora", {"1", true}}, {"blipdash", {"2", true}}};
    std::vector<Tile> tiles = buildTiles(store, gameTable());
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].name, "blipdash");
    EXPECT_EQ(tiles[1].name, "munchora");
    // A missing flag and a false one both leave the game out; only an explicit true offers it.
    store.game = {{"munchora", {"1", std::nullopt}}, {"blipdash", {"2", false}}};
    EXPECT_TRUE(buildTiles(store, gameTable()).empty());
    // Records past total_campaigns are no tiles.
    store.campaign = {record(1, "11", "Active", "munchora")};
    // Neither game is offered since the last assignment, so the empty list shows that the one
    // record present was left out by the count alone.
    store.total_campaigns = 0;
    EXPECT_TRUE(buildTiles(store, gameTable()).empty());
}

// Each row is one status with or without the like gate. The like picture is expected for a gated
// campaign that is active, not started or ended, while the like page opens only from an active
// one: a gated "Ended" row has the picture and still goes to `enterEnded`.
TEST(CampaignTiles, CaptionClockLikePictureAndWayOnByStatus) {
    struct Case {
        const char* status;
        bool like;
        const char* caption;
        TileCaption::Clock clock;
        bool likePicture;
        TileAction action;
    } cases[] = {
        {"Active", false, "Este reto finalizará en:", TileCaption::Clock::toEnd, false, TileAction::enterLoader},
        {"Active", true, "Este reto finalizará en:", TileCaption::Clock::toEnd, true, TileAction::likePage},
        {"NotActive", false, "Este reto comenzará en:", TileCaption::Clock::toStart, false, TileAction::none},
        {"NotActive", true, "Este reto comenzará en:", TileCaption::Clock::toStart, true, TileAction::none},
        {"Ended", false, "Este reto finalizó...", TileCaption::Clock::none, false, TileAction::enterEnded},
        // The like gate holds only while a campaign is active.
        {"Ended", true, "Este reto finalizó...", TileCaption::Clock::none, true, TileAction::enterEnded},
        {"Suspended", true, "", TileCaption::Clock::none, false, TileAction::none},
        {"Paused", true, "", TileCaption::Clock::none, false, TileAction::none},
        {"", false, "", TileCaption::Clock::none, false, TileAction::none},
    };
    // The default store adds no game tile, so the single campaign is the whole list and `tiles[0]`
    // is the row under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.like ? " gated" : ""));
        CampaignStore store;
        store.campaign = {record(1, "21", c.status, "blipdash", c.like)};
        store.total_campaigns = 1;
        const std::vector<Tile> tiles = buildTiles(store, gameTable());
        ASSERT_EQ(tiles.size(), 1u);
        const TileCaption caption = tileCaption(tiles[0].status);
        EXPECT_EQ(caption.text, c.caption);
        EXPECT_EQ(caption.clock, c.clock);
        EXPECT_EQ(tiles[0].likePicture, c.likePicture ? "likeBtn_21" : "");
        EXPECT_EQ(tileAction(tiles[0]), c.action);
        // `*c.status` is the first character, which is zero for the empty status. The expectation
        // is therefore true for each row but "Paused" and the empty one. "Suspended" counts as
        // known although it has no caption, no clock and no way on.
        EXPECT_EQ(knownStatus(c.status), std::string(c.status) != "Paused" && *c.status);
    }
}

TEST(CampaignTiles, ACampaignOfAnUnknownGameLeadsNowhere) {
    CampaignStore store;
    CampaignRecord r = record(1, "31", "Active", "munchora");
    // With its index this record would be an active one without a like gate, which leads to
    // `enterLoader`; taking the index away is what turns the action into `none`.
    r.indexGame.reset();
    store.campaign = {r};
    store.total_campaigns = 1;
    const Tile t = buildTiles(store, gameTable()).at(0);
    EXPECT_EQ(tileAction(t), TileAction::none);
    SharedState s;
    // The state starts with another game so that an overwrite would show. The press must keep both
    // game fields together, index 2 with "blipdash", and still write the campaign's id.
    s.indexGame = 2;
    s.actualGame = "blipdash";
    applyTilePress(s, t);
    EXPECT_EQ(s.indexGame, 2);
    EXPECT_EQ(s.actualGame, "blipdash");
    EXPECT_EQ(s.campaignID, "31");
}

TEST(CampaignTiles, APressWritesTheContextAndTheCampaignsShareLimitsButNotItsPlace) {
    SharedState s;
    CampaignRecord r = record(2, "42", "NotActive", "orbizoom");
    r.shareForDay = 3;
    r.shareForGame = 1;
    r.shareForCampaign = 9;
    // The first record has no share limits and the second has all three, which lets the last press
    // below show that missing limits do not clear the ones already written.
    s.json.campaign = {record(1, "41", "Active", "munchora"), r};
    s.json.total_campaigns = 2;
    s.json.game = {{"blipdash", {"2", true}}};
    // The place and the brand flag start out different from the pressed tile's. After the press
    // `isBrand` has to be true, while `positionTable` stays 1 although the tile's own place is 2.
    s.positionTable = 1;
    s.isBrand = false;
    const std::vector<Tile> tiles = buildTiles(s.json, gameTable());
    ASSERT_EQ(tiles.size(), 3u);

    applyTilePress(s, tiles[1]);
    EXPECT_EQ(s.indexGame, 3);
    EXPECT_EQ(s.actualGame, "orbizoom");
    EXPECT_EQ(s.campaignID, "42");
    EXPECT_EQ(s.isBrand, true);
    EXPECT_EQ(s.shareForDay, 3);
    EXPECT_EQ(s.shareForGame, 1);
    EXPECT_EQ(s.shareForCampaign, 9);
    EXPECT_EQ(s.positionTable, 1);
    // The reported place comes from the tile, so it is 2 here while the state still holds 1.
    // `gameId` carries the campaign's id and not the game's index.
    const nlohmann::json props = tilePressProperties(tiles[1], s);
    EXPECT_EQ(props, (nlohmann::json{{"name", "Reto 42"},
                                     {"gameId", "42"},
                                     {"isActive", false},
                                     {"isActiveTxt", true},
                                     {"positionTable", 2},
                                     {"isBrand", true},
                                     {"isLike", false},
                                     {"actualGame", "orbizoom"}}));

    // A game's tile leaves the share limits as they are; a record without limits too.
    applyTilePress(s, tiles[2]);
    EXPECT_EQ(s.indexGame, 2);
    EXPECT_EQ(s.actualGame, "blipdash");
    EXPECT_EQ(s.campaignID, "1");
    EXPECT_EQ(s.isBrand, false);
    EXPECT_EQ(s.shareForDay, 3);
    // The value 1 checked next is still the one written by the press on campaign 42, two presses
    // earlier.
    applyTilePress(s, tiles[0]);
    EXPECT_EQ(s.shareForGame, 1);
    EXPECT_EQ(s.actualGame, "munchora");
}

TEST(CampaignTiles, LikePageAddressEscapesItsValues) {
    EXPECT_EQ(likePageUrl("http://127.0.0.1:8765", "102", "7", 2),
              "http://127.0.0.1:8765/likepage/?cid=102&uid=7&num=2");
    // Unescaped, this id would add a second `uid` to the query, and everything after the `#` would
    // become a fragment that is not sent to the server.
    EXPECT_EQ(likePageUrl("https://api.example.mx", "10&uid=1#x", "7", 12),
              "https://api.example.mx/likepage/?cid=10%26uid%3D1%23x&uid=7&num=12");
    // A whole number is accepted as an integer, as text or as a float, and 7.0 has to come out as
    // "7" and not "7.0". Other text, a JSON null and an absent id give no user id.
    struct Case {
        std::optional<nlohmann::json> id;
        std::optional<std::string> want;
    } cases[] = {
        {nlohmann::json(7), "7"},
        {nlohmann::json("7"), "7"},
        {nlohmann::json(7.0), "7"},
        {nlohmann::json("siete"), std::nullopt},
        {nlohmann::json(nullptr), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(likePageUserId(c.id), c.want) << (c.id ? c.id->dump() : "absent");
}

// The number has to fill the rest of the address: a sign, a space, a slash or a query after the
// scheme makes it no tile, though a leading zero is allowed, so "02" is 2. A number too large for
// an `int` must give no tile instead of wrapping round to a valid one.
TEST(CampaignTiles, LaunchUrlNamesATileStrictlyFromOne) {
    struct Case {
        const char* url;
        std::optional<int> tile;
    } cases[] = {
        {"plinkora://2", 2},
        {"plinkora://1", 1},
        {"plinkora://9", 9},
        {"plinkora://02", 2},
        {"plinkora://10", std::nullopt},
        {"plinkora://0", std::nullopt},
        {"plinkora://", std::nullopt},
        {"plinkora://-1", std::nullopt},
        {"plinkora://+2", std::nullopt},
        {"plinkora://2/", std::nullopt},
        {"plinkora://2?x=1", std::nullopt},
        {"plinkora:// 2", std::nullopt},
        {"plinkora://2abc", std::nullopt},
        {"plinkora://99999999999999999999", std::nullopt},
        {"https://plinkora.mx/2", std::nullopt},
        {"otra://plinkora://2", std::nullopt},
        {"", std::nullopt},
    };
    // The second argument is 9 for all rows, which is why 9 is accepted and 10 is not.
    for (const Case& c : cases)
        EXPECT_EQ(launchUrlTile(c.url, 9), c.tile) << c.url;
}

} // namespace
} // namespace plinkora
