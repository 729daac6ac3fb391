// The campaign document parser: record members, both picture maps and the tolerant
// reading of missing or oddly typed members.
#include "app/core/campaign_store.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace plinkora {
namespace {

using nlohmann::json;

// Builds one complete campaign as JSON, wraps it in a whole document and checks what the parser
// makes of it; most tests change a member or two of that campaign and look at the single record
// that results. A picture's address holds the name given here, so a test can tell which member an
// entry came from. Each record has two picture maps, one for the campaign list and one for the
// campaign's own screens, with the campaign id at the end of every key. Missing or oddly typed
// members leave a value absent or at a default and do not reject the document.
json pic(const std::string& name) { return {{"assetretina", "http://cdn/" + name + ".png"}}; }

// A complete campaign: every list has one or two entries, every picture an address.
json fullCampaign() {
    // These names are also the keys expected in the record, with the id added. Adding one here
    // means adding it to the expected set in FullCampaignGivesExactPictureNames too.
    json assets = json::object();
    for (const char* n : {"UISharesBackground",
                          "UICodesButton",
                          "UICodesButtonPressed",
                          "UIAdsInternoButton",
                          "UIAdsInternoButtonPressed",
                          "UIEndGameGiveUp",
                          "UIEndGameGiveUpPressed",
                          "UIEndGamePlayAgain",
                          "UIEndGamePlayAgainPressed",
                          "UIGameLoadingBackground",
                          "UIGameLoadingLogo",
                          "UIGameSceneBackground",
                          "UIInAppPurchasesButton",
                          "UIInAppPurchasesButtonPressed",
                          "UILeaderboardButton",
                          "UILeaderboardButtonPressed",
                          "UIMainMenuLogo",
                          "UIMainMenuSceneLogo",
                          "UIPrizeListButton",
                          "UIPrizeListButtonPressed",
                          "UIRedeemCodesBottomImg",
                          "UIRedeemCodesButton",
                          "UIRedeemCodesButtonPressed",
                          "UIRedeemCodesTopImg",
                          "UIShareButton",
                          "UIShareButtonPressed",
                          "UIVideoAdsButton",
                          "UIVideoAdsButtonPressed",
                          "UIPlayButton",
                          "UIPlayButtonPressed",
                          "UIBarraDeEstado"})
        assets[n] = pic(n);
    // The inner list holds objects and not name and value pairs, so the JSON library builds an
    // array of two backgrounds from it.
    assets["UIGameSceneBackgroundLevel"] = {{"Fondos", {pic("f1"), pic("f2")}}};
    assets["UIGameColorBase"] = {{"UIMainGradient", {{{"red", 255}, {"green", 0}, {"blue", 51}}}}};
    // Tiles for all four statuses are present, so a test changes which pair is taken by changing
    // the status text alone.
    json buttons = json::object();
    for (const char* n :
         {"homeButton_active", "homeButtonPressed_active", "homeButton_notActive", "homeButtonPressed_notActive",
          "homeButton_ended", "homeButtonPressed_ended", "homeButton_suspended", "homeButtonPressed_suspended"})
        buttons[n] = pic(n);
    // The types are mixed to exercise the tolerant reading: the id and SharesLimit are numbers
    // sent as text, and Doors_button is "t". The second prize leaves out its description and
    // range, and GameVariables is sent although munchora does not use it.
    return {
        {"Campaign_id", "77"},
        {"Name", "Reto Galletas"},
        {"Campaign", "Active"},
        {"Game", "munchora"},
        {"Like", true},
        {"Like_button", "http://cdn/like.png"},
        {"LoadImages", false},
        {"Current_time", 1000},
        {"Ini_time", 500},
        {"End_time", 90000},
        {"Testers_cover", "http://cdn/testers.png"},
        {"BgEffect", "mask"},
        {"EndSprite", "http://cdn/end.png"},
        {"GameTexts", {{"GameText", "¡Rompe!"}, {"PwrUpEscudo", "Escudo"}, {"LegalesButtonUrl", "http://l"}}},
        {"GameVariables", {{"Vel", 3}, {"ShieldTimer", 8000}}},
        {"Prizes",
         {{{"Place", 1},
           {"Name", "Bici"},
           {"Description", "Una bici"},
           {"ImgRetina", "http://cdn/p1.png"},
           {"Range", "1-3"},
           {"Range_ini", 1},
           {"Range_end", 3},
           {"Show_range", true}},
          {{"Place", 2}, {"Name", "Gorra"}, {"ImgRetina", "http://cdn/p2.png"}}}},
        {"MainButtons", buttons},
        {"Instrucciones", {pic("i1"), pic("i2")}},
        {"Tutorial", {pic("t1")}},
        {"LoadingTexts", {{"1", "uno"}, {"2", "dos"}, {"3", "tres"}, {"4", "cuatro"}, {"5", "cinco"}}},
        {"MainAssets", assets},
        {"Objetos", {{{"assets", {pic("o11"), pic("o12")}}}, {{"assets", {pic("o21")}}}}},
        {"SharesLimitDay", 5},
        {"SharesLimit", "2"},
        {"SharesLimitCampaign", 250},
        {"SharesTimer", 600},
        {"SharesReward", 5},
        {"CodesLimit", 3},
        {"Codes_button", true},
        {"Video_button", false},
        {"Purchases_button", true},
        {"Doors_button", "t"},
        {"Shares_button", true},
        {"Social_fb",
         {{{"description", "d"}, {"share_img", "http://cdn/fb.png"}, {"titulo", "T"}, {"urllanding", "http://land"}}}},
        {"Social_tw", {{{"description", "tw"}, {"titulo", "TT"}, {"share_img", "http://cdn/tw.png"}}}},
        {"Tipo", "brand"},
        {"Segmentacion", {{"Age_fin", 40}, {"Gender", "F"}}},
    };
}

// Wraps each campaign in its own object under "Campaign", as the parser expects. The game ids mix
// numbers and text so that both readings are covered.
json documentOf(std::vector<json> campaigns) {
    // Starting from an explicit array makes an empty vector give an empty list, where a default
    // json value would be null.
    json list = json::array();
    for (auto& c : campaigns)
        list.push_back({{"Campaign", std::move(c)}});
    return {
        {"Games",
         {{"munchora", {{{"Id", 1}, {"Active", true}, {"Default_share", "http://cdn/m.png"}}}},
          {"blipdash", {{{"Id", "2"}, {"Active", false}, {"Default_share", "http://cdn/b.png"}}}},
          {"orbizoom", {{{"Id", 3}, {"Active", true}, {"Default_share", "http://cdn/o.png"}}}}}},
        {"AppSkin", {{"cover", {{"assetretina", "http://cdn/cover.png"}}}}},
        {"Campaigns", std::move(list)},
    };
}

// Runs one campaign through the whole document parser, so its position is 1. The record is
// returned by value because the store ends with this call.
CampaignRecord onlyRecord(const json& campaign) {
    auto store = buildCampaignStore(documentOf({campaign}));
    EXPECT_TRUE(store.has_value());
    EXPECT_EQ(store->campaign.size(), 1u);
    return store->campaign.at(0);
}

// Drops the addresses so that two maps can be compared by name alone, whatever their order.
std::set<std::string> keys(const ImageMap& m) {
    std::set<std::string> out;
    for (const auto& [k, v] : m)
        out.insert(k);
    return out;
}

// Compares whole sets, so a picture the parser adds fails the test just as a missing one does.
TEST(CampaignStore, FullCampaignGivesExactPictureNames) {
    CampaignRecord r = onlyRecord(fullCampaign());
    // The list's map takes only what is needed before a campaign is entered: the tile pair of its
    // status, the loading pictures and the first asset of each object.
    EXPECT_EQ(keys(r.url_image_home),
              (std::set<std::string>{"likeBtn_77", "Testers_cover_77", "HomeButton_Active_77",
                                     "HomeButtonPressed_Active_77", "UIGameLoadingBackground_77",
                                     "UIGameLoadingLogo_77", "EndSprite_77", "obj1_77", "obj2_77"}));
    // Here an object's assets are all named, by object number and then asset number: obj12_77 is
    // the second asset of object 1.
    std::set<std::string> own{"Prize1_77",     "Prize2_77",  "Instrucciones_1_77", "Instrucciones_2_77",
                              "tutorial_1_77", "fondo_1_77", "fondo_2_77",         "obj11_77",
                              "obj12_77",      "obj21_77",   "tw_image_1_77"};
    for (const char* n : {"UISharesBackground",
                          "UICodesButton",
                          "UICodesButtonPressed",
                          "UIAdsInternoButton",
                          "UIAdsInternoButtonPressed",
                          "UIEndGameGiveUp",
                          "UIEndGameGiveUpPressed",
                          "UIEndGamePlayAgain",
                          "UIEndGamePlayAgainPressed",
                          "UIGameSceneBackground",
                          "UIInAppPurchasesButton",
                          "UIInAppPurchasesButtonPressed",
                          "UILeaderboardButton",
                          "UILeaderboardButtonPressed",
                          "UIMainMenuLogo",
                          "UIMainMenuSceneLogo",
                          "UIPrizeListButton",
                          "UIPrizeListButtonPressed",
                          "UIRedeemCodesBottomImg",
                          "UIRedeemCodesButton",
                          "UIRedeemCodesButtonPressed",
                          "UIRedeemCodesTopImg",
                          "UIShareButton",
                          "UIShareButtonPressed",
                          "UIVideoAdsButton",
                          "UIVideoAdsButtonPressed",
                          "UIPlayButton",
                          "UIPlayButtonPressed",
                          "UIBarraDeEstado"})
        own.insert(std::string(n) + "_77");
    EXPECT_EQ(keys(r.url_image), own);
    // The first asset of object 1 is in both maps under different names: obj1_77 here and obj11_77
    // in url_image.
    EXPECT_EQ(r.url_image_home.at("obj1_77"), "http://cdn/o11.png");
    EXPECT_EQ(r.url_image.at("obj12_77"), "http://cdn/o12.png");
    // The Twitter share picture gets an entry; the Facebook one does not, as the exact set above
    // shows.
    EXPECT_EQ(r.url_image.at("tw_image_1_77"), "http://cdn/tw.png");
    EXPECT_EQ(r.url_image_home.at("HomeButtonPressed_Active_77"), "http://cdn/homeButtonPressed_active.png");
}

TEST(CampaignStore, FullCampaignMembers) {
    CampaignRecord r = onlyRecord(fullCampaign());
    EXPECT_EQ(r.pos, 1);
    EXPECT_EQ(r.id, "77");
    EXPECT_EQ(r.campaign_id, "77");
    EXPECT_EQ(r.name, "Reto Galletas");
    EXPECT_EQ(r.isActive, true);
    // Games are numbered from 1 in the order munchora, blipdash, orbizoom.
    EXPECT_EQ(r.indexGame, 1);
    EXPECT_EQ(r.isLoadImages, false);
    EXPECT_EQ(r.current_time, 1000);
    EXPECT_EQ(r.end_time, 90000);
    EXPECT_EQ(r.numOfBackgrounds, 2);
    EXPECT_EQ(r.game_texts.gameText, "¡Rompe!");
    EXPECT_EQ(r.game_texts.pwrUpEscudo, "Escudo");
    EXPECT_FALSE(r.game_texts.timesUpText.has_value());
    // Stops the test here if the list is short, since the lines below index into it.
    ASSERT_EQ(r.total_prizes, 2);
    EXPECT_EQ(r.prizes[0].range_init, 1);
    EXPECT_EQ(r.prizes[0].range_end, 3);
    // The range stays the JSON value that was sent, while its two ends are read as numbers. Tipo
    // and Age_fin are kept as JSON in the same way.
    EXPECT_EQ(r.prizes[0].range, json("1-3"));
    EXPECT_EQ(r.prizes[1].name, "Gorra");
    EXPECT_FALSE(r.prizes[1].description.has_value());
    // The keys "1" to "5" become places 0 to 4 of the list, and the same list is held under a
    // second name.
    EXPECT_EQ(r.loadingTxt, (std::vector<OptText>{"uno", "dos", "tres", "cuatro", "cinco"}));
    EXPECT_EQ(r.loadingTexts, r.loadingTxt);
    EXPECT_EQ(r.shareForDay, 5);
    EXPECT_EQ(r.sharesLimitDay, 5);
    EXPECT_EQ(r.shareForGame, 2); // sent as text, read as the number it holds
    EXPECT_EQ(r.sharesLimitCampaign, 250);
    EXPECT_EQ(r.sharesTimer, 600);
    EXPECT_EQ(r.isVideoButton, false);
    // Sent as "t", which this switch accepts as true.
    EXPECT_EQ(r.isDoorsButton, true);
    ASSERT_EQ(r.social_fb.size(), 1u);
    EXPECT_EQ(r.social_fb[0].shareimg, "http://cdn/fb.png");
    ASSERT_EQ(r.social_tw.size(), 1u);
    // The entry has no urllanding of its own; the member holds the address of share_img, the same
    // one stored as tw_image_1_77.
    EXPECT_EQ(r.social_tw[0].urllanding, "http://cdn/tw.png");
    EXPECT_TRUE(r.is_fb_shares);
    EXPECT_TRUE(r.is_tw_shares);
    EXPECT_EQ(r.total_instructions, 2);
    EXPECT_EQ(r.type, json("brand"));
    EXPECT_EQ(r.segmentacion.age_fin, json(40));
    EXPECT_FALSE(r.segmentacion.platform.has_value());
    // SharesTimer went to sharesTimer; shareTime starts at zero.
    EXPECT_EQ(r.shareTime, 0);
    EXPECT_FALSE(r.gameVariables.has_value()); // a munchora campaign
}

TEST(CampaignStore, GamesAndImageTable) {
    auto store = buildCampaignStore(documentOf({fullCampaign()}));
    ASSERT_TRUE(store);
    // Ids sent as numbers become text, so 1 and "2" are read alike.
    EXPECT_EQ(store->game.at("munchora").id, "1");
    EXPECT_EQ(store->game.at("blipdash").id, "2");
    EXPECT_EQ(store->game.at("blipdash").isActive, false);
    EXPECT_EQ(store->game.at("orbizoom").isActive, true);
    // Document-wide pictures have no campaign id in their names: one default share per game, and
    // one entry for the member of AppSkin.
    EXPECT_EQ(store->image, (ImageMap{{"munchora_default_share", "http://cdn/m.png"},
                                      {"blipdash_default_share", "http://cdn/b.png"},
                                      {"orbizoom_default_share", "http://cdn/o.png"},
                                      {"appSkin_cover", "http://cdn/cover.png"}}));
    EXPECT_EQ(store->total_campaigns, 1);
}

TEST(CampaignStore, TilePairFollowsStatus) {
    // Each known status picks its own pair of tiles. An unknown one such as "Borrador" gives none,
    // yet its text is kept in status.
    struct Case {
        const char* status;
        bool active;
        std::set<std::string> tiles;
    };
    for (const Case& c : std::vector<Case>{
             {"Active", true, {"HomeButton_Active_77", "HomeButtonPressed_Active_77"}},
             {"NotActive", false, {"HomeButton_NotActive_77", "HomeButtonPressed_NotActive_77"}},
             {"Ended", false, {"HomeButton_Ended_77", "HomeButtonPressed_Ended_77"}},
             {"Suspended", false, {"HomeButton_Suspended_77", "HomeButtonPressed_Suspended_77"}},
             {"Borrador", false, {}},
         }) {
        json camp = fullCampaign();
        camp["Campaign"] = c.status;
        CampaignRecord r = onlyRecord(camp);
        std::set<std::string> tiles;
        // The prefix matches both the normal and the pressed tile and skips the rest of the list's
        // map.
        for (const auto& k : keys(r.url_image_home))
            if (k.rfind("HomeButton", 0) == 0) tiles.insert(k);
        EXPECT_EQ(tiles, c.tiles) << c.status;
        EXPECT_EQ(r.isActive, c.active) << c.status;
        EXPECT_EQ(r.status, c.status);
    }
}

// Only the effect "none" suppresses the background pictures; a missing effect counts as having
// one.
TEST(CampaignStore, BackgroundsByEffect) {
    struct Case {
        const char* effect; // nullptr: member missing
        int fondoNames;
    };
    for (const Case& c : std::vector<Case>{{"none", 0}, {"mask", 3}, {"slide_up", 3}, {nullptr, 3}}) {
        json camp = fullCampaign();
        camp["MainAssets"]["UIGameSceneBackgroundLevel"]["Fondos"] = {pic("f1"), pic("f2"), pic("f3")};
        if (c.effect) {
            camp["BgEffect"] = c.effect;
        } else {
            camp.erase("BgEffect");
        }
        CampaignRecord r = onlyRecord(camp);
        int fondos = 0;
        for (const auto& k : keys(r.url_image))
            fondos += k.rfind("fondo_", 0) == 0;
        // The count follows the list even when no picture is named, so with "none" it says 3 while
        // url_image holds no fondo_ entry. It cannot be used to tell which pictures exist.
        EXPECT_EQ(r.numOfBackgrounds, 3);
        EXPECT_EQ(fondos, c.fondoNames) << (c.effect ? c.effect : "(missing)");
    }
}

// Object and asset numbers are joined with nothing between them, so two different pairs can give
// one key, and the later object overwrites the earlier.
TEST(CampaignStore, ObjectNamesCollideAndTheLaterStays) {
    json camp = fullCampaign();
    json objects = json::array();
    // Object 1 gets 11 assets and the other ten get one each, the smallest set that reaches
    // obj111. The dash in the address still tells o1-11 from o11-1.
    for (int i = 1; i <= 11; ++i) {
        json assets = json::array();
        int count = i == 1 ? 11 : 1;
        for (int j = 1; j <= count; ++j)
            assets.push_back(pic("o" + std::to_string(i) + "-" + std::to_string(j)));
        objects.push_back({{"assets", assets}});
    }
    camp["Objetos"] = objects;
    CampaignRecord r = onlyRecord(camp);
    // object 1 asset 11 and object 11 asset 1 both make obj111_
    EXPECT_EQ(r.url_image.at("obj111_77"), "http://cdn/o11-1.png");
    EXPECT_EQ(r.url_image.at("obj110_77"), "http://cdn/o1-10.png");
    EXPECT_EQ(r.url_image.at("obj101_77"), "http://cdn/o10-1.png");
    // The list's map uses the object number alone, so its names cannot collide. The same key can
    // mean different pictures in the two maps: obj11_77 is the first asset of object 11 here, but
    // that of object 1 in url_image.
    EXPECT_EQ(r.url_image_home.at("obj1_77"), "http://cdn/o1-1.png");
    EXPECT_EQ(r.url_image_home.at("obj11_77"), "http://cdn/o11-1.png");
    int homeObjects = 0;
    for (const auto& k : keys(r.url_image_home))
        homeObjects += k.rfind("obj", 0) == 0;
    EXPECT_EQ(homeObjects, 11);
}

// Both flags take true and "true"; only the doors also take "t". The number 1 is false and not
// absent, while a missing member stays absent.
TEST(CampaignStore, TolerantFlags) {
    struct Case {
        json value; // null: member missing
        OptFlag like, doors;
    };
    for (const Case& c : std::vector<Case>{{true, true, true},
                                           {"true", true, true},
                                           {"t", false, true},
                                           {false, false, false},
                                           {"false", false, false},
                                           {1, false, false},
                                           {nullptr, std::nullopt, std::nullopt}}) {
        json camp = fullCampaign();
        // Null marks the row that removes both members; no JSON null is sent.
        if (c.value.is_null()) {
            camp.erase("Like");
            camp.erase("Doors_button");
        } else {
            camp["Like"] = c.value;
            camp["Doors_button"] = c.value;
        }
        CampaignRecord r = onlyRecord(camp);
        EXPECT_EQ(r.isLike, c.like) << c.value.dump();
        EXPECT_EQ(r.isDoorsButton, c.doors) << c.value.dump();
        // The like picture's address is in every document, but it is taken only when the flag
        // reads as true.
        EXPECT_EQ(r.url_image_home.count("likeBtn_77"), c.like.value_or(false) ? 1u : 0u) << c.value.dump();
    }
}

// Whole numbers become text without decimals, so 12.0 gives "12". Text is kept as sent, leading
// zeros included, and other types give no id.
TEST(CampaignStore, CampaignIdAsText) {
    struct Case {
        json id;
        OptText text;
    };
    for (const Case& c : std::vector<Case>{{12, "12"},
                                           {12.0, "12"},
                                           {"0012", "0012"},
                                           {-3, "-3"},
                                           {true, std::nullopt},
                                           {json::object(), std::nullopt}}) {
        json camp = fullCampaign();
        camp["Campaign_id"] = c.id;
        CampaignRecord r = onlyRecord(camp);
        EXPECT_EQ(r.id, c.text) << c.id.dump();
        EXPECT_EQ(r.campaign_id, c.text) << c.id.dump();
        // Picture names end in the id, so a campaign without one gets no pictures at all, though
        // its record is still made.
        if (c.text) {
            EXPECT_EQ(r.url_image.count("UIPlayButton_" + *c.text), 1u);
        } else {
            EXPECT_TRUE(r.url_image.empty() && r.url_image_home.empty()) << c.id.dump();
        }
    }
}

// The object is sent in every row; the game decides whether it is read. An unknown game has
// neither an index nor variables.
TEST(CampaignStore, GameVariablesOnlyForOrbizoom) {
    struct Case {
        const char* game;
        std::optional<int> index;
        bool variables;
    };
    for (const Case& c : std::vector<Case>{
             {"munchora", 1, false}, {"blipdash", 2, false}, {"orbizoom", 3, true}, {"tetris", std::nullopt, false}}) {
        json camp = fullCampaign();
        camp["Game"] = c.game;
        CampaignRecord r = onlyRecord(camp);
        EXPECT_EQ(r.indexGame, c.index) << c.game;
        EXPECT_EQ(r.gameVariables.has_value(), c.variables) << c.game;
        if (r.gameVariables) {
            // Some members change name on the way in: ShieldTimer is read as timeShieldAppear. One
            // that was not sent, such as gap, stays absent.
            EXPECT_EQ(r.gameVariables->timeShieldAppear, 8000);
            EXPECT_EQ(r.gameVariables->vel, 3);
            EXPECT_FALSE(r.gameVariables->gap.has_value());
        }
    }
    // an orbizoom campaign without the object still has the member, with nothing in it
    json camp = fullCampaign();
    // So has_value() tells the game, not whether the backend sent any variables; each variable
    // must be checked on its own.
    camp["Game"] = "orbizoom";
    camp.erase("GameVariables");
    CampaignRecord r = onlyRecord(camp);
    ASSERT_TRUE(r.gameVariables);
    EXPECT_FALSE(r.gameVariables->vel.has_value());
}

// The ids 5, 3, 9 are not in order and the active campaign comes last, so sorting by id or by
// status would show here.
TEST(CampaignStore, OrderKeptWhateverTheStatus) {
    json a = fullCampaign(), b = fullCampaign(), c = fullCampaign();
    a["Campaign_id"] = "5";
    a["Campaign"] = "Ended";
    b["Campaign_id"] = "3";
    b["Campaign"] = "Suspended";
    c["Campaign_id"] = "9";
    c["Campaign"] = "Active";
    auto store = buildCampaignStore(documentOf({a, b, c}));
    ASSERT_TRUE(store);
    ASSERT_EQ(store->campaign.size(), 3u);
    EXPECT_EQ(store->total_campaigns, 3);
    // The position is the index plus one; currentRecord relies on the same counting from 1 when it
    // looks a campaign up.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store->campaign[i].pos, i + 1);
    EXPECT_EQ(store->campaign[0].id, "5");
    EXPECT_EQ(store->campaign[1].id, "3");
    EXPECT_EQ(store->campaign[2].id, "9");
}

TEST(CampaignStore, MissingMembersAreAbsent) {
    // An empty campaign, an entry without one and an entry holding text each still make a record,
    // so later campaigns keep their place.
    auto store = parseCampaignDocument(R"({"Campaigns":[{"Campaign":{}},{},{"Campaign":"x"}]})");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->total_campaigns, 3);
    // The three games are there even when the document has no Games, with their members absent, so
    // at() with a known name does not throw.
    for (const char* g : {"munchora", "blipdash", "orbizoom"}) {
        ASSERT_EQ(store->game.count(g), 1u) << g;
        EXPECT_FALSE(store->game.at(g).id.has_value());
        EXPECT_FALSE(store->game.at(g).isActive.has_value());
    }
    EXPECT_TRUE(store->image.empty());
    for (const CampaignRecord& r : store->campaign) {
        // Absent is not the same as false or zero here: a reader can tell a switch that was left
        // out from one that was turned off.
        EXPECT_FALSE(r.id || r.name || r.status || r.isActive || r.isLike || r.bgEffect || r.end_time ||
                     r.sharesTimer || r.isDoorsButton || r.indexGame);
        EXPECT_EQ(r.numOfBackgrounds, 0);
        EXPECT_EQ(r.total_prizes, 0);
        EXPECT_FALSE(r.is_fb_shares);
        // The list has five places whatever was sent, so it can be indexed without checking its
        // size; each text may still be absent.
        EXPECT_EQ(r.loadingTxt, std::vector<OptText>(5));
        EXPECT_TRUE(r.url_image.empty());
        EXPECT_TRUE(r.url_image_home.empty());
    }
    // The third entry keeps position 3 although neither entry before it held any data.
    EXPECT_EQ(store->campaign[2].pos, 3);
}

TEST(CampaignStore, PictureWithoutAddressGivesNoEntry) {
    json camp = fullCampaign();
    camp["MainAssets"]["UIPlayButton"] = json::object();            // no address
    camp["MainAssets"].erase("UIShareButton");                      // no picture
    camp["MainAssets"]["UIVideoAdsButton"] = {{"assetretina", ""}}; // an empty address is still one
    // A number is not taken as an address, unlike the ids and limits, which are read from either
    // type.
    camp["MainAssets"]["UIBarraDeEstado"] = {{"assetretina", 7}};
    // The first object has an empty list, the second has no list and the third has one picture.
    camp["Objetos"] = {{{"assets", json::array()}}, {{"other", 1}}, {{"assets", {pic("o31")}}}};
    camp["Prizes"] = {{{"Name", "sin foto"}}};
    CampaignRecord r = onlyRecord(camp);
    EXPECT_EQ(r.url_image.count("UIPlayButton_77"), 0u);
    EXPECT_EQ(r.url_image.count("UIShareButton_77"), 0u);
    EXPECT_EQ(r.url_image.at("UIVideoAdsButton_77"), "");
    EXPECT_EQ(r.url_image.count("UIBarraDeEstado_77"), 0u);
    EXPECT_EQ(r.url_image.count("Prize1_77"), 0u);
    // The prize still counts without a picture, so total_prizes does not promise a Prize1_77
    // entry.
    EXPECT_EQ(r.total_prizes, 1);
    EXPECT_EQ(r.url_image_home.count("obj1_77"), 0u);
    EXPECT_EQ(r.url_image_home.count("obj2_77"), 0u);
    // Names follow the object's place in the list, so the third stays obj3 and does not move up to
    // fill the gaps.
    EXPECT_EQ(r.url_image_home.at("obj3_77"), "http://cdn/o31.png");
}

TEST(CampaignStore, ListImageMapJoinsTableAndTileMaps) {
    json a = fullCampaign(), b = fullCampaign();
    // The second campaign needs its own id: with equal ids the shared names would merge and the
    // sum of sizes below would not hold.
    b["Campaign_id"] = "78";
    b["Campaign"] = "Ended";
    auto store = buildCampaignStore(documentOf({a, b}));
    ASSERT_TRUE(store);
    ImageMap all = listImageMap(*store);
    // Holds only while no key appears in two of the maps, because a joined map keeps one entry per
    // key.
    EXPECT_EQ(all.size(), store->image.size() + store->campaign[0].url_image_home.size() +
                              store->campaign[1].url_image_home.size());
    EXPECT_EQ(all.count("appSkin_cover"), 1u);
    EXPECT_EQ(all.count("HomeButton_Active_77"), 1u);
    EXPECT_EQ(all.count("HomeButton_Ended_78"), 1u);
    EXPECT_EQ(all.count("UIPlayButton_77"), 0u); // a campaign's own pictures wait for its loader
}

// An empty list is a valid document: the parser returns a store, and it is left to
// applyCampaignDocument to report that there are no campaigns.
TEST(CampaignStore, EmptyCampaignList) {
    json doc = documentOf({});
    auto store = buildCampaignStore(doc);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->total_campaigns, 0);
    EXPECT_TRUE(store->campaign.empty());
    EXPECT_EQ(store->game.size(), 3u);
    // Three default shares and the skin's cover, none of which depend on a campaign.
    EXPECT_EQ(store->image.size(), 4u);
}

// Only text that is one whole JSON object gives a store. Empty or cut text, lists, plain values,
// an HTML error page and an object with text after it are all refused.
TEST(CampaignStore, NotAnObjectIsRefused) {
    for (const char* text : {"", "{", "[]", "[{\"Campaigns\":[]}]", "\"Campaigns\"", "42", "null", "true",
                             "<html><body>Error</body></html>", "{\"Campaigns\":[] trailing"})
        EXPECT_FALSE(parseCampaignDocument(text).has_value()) << text;
    // The campaign list itself is not required.
    EXPECT_TRUE(parseCampaignDocument("{}").has_value());
}

// Whole values are written without decimals, and an absent number gives no text where "0" might be
// mistaken for a real value.
TEST(CampaignStore, NumbersAsBackendText) {
    struct Case {
        OptNumber n;
        std::optional<std::string> text;
    };
    for (const Case& c :
         std::vector<Case>{{10, "10"}, {0, "0"}, {2.5, "2.5"}, {-4, "-4"}, {std::nullopt, std::nullopt}})
        EXPECT_EQ(numberText(c.n), c.text);
}

// An absent member is left out of the dump and not written as null.
TEST(CampaignStore, JsonDumpLeavesOutAbsentMembers) {
    json camp = fullCampaign();
    camp.erase("Name");
    auto store = buildCampaignStore(documentOf({camp}));
    ASSERT_TRUE(store);
    json j = toJson(*store);
    // Held as const, so looking at a member cannot add it. A missing key must not be read through
    // a const value, which is why the absent name is tested with contains.
    const json& rec = j["campaign"][0];
    EXPECT_FALSE(rec.contains("name"));
    EXPECT_EQ(rec["id"], "77");
    EXPECT_EQ(rec["pos"], 1);
    // The picture maps are dumped as objects keyed by the full picture name, id included.
    EXPECT_EQ(rec["url_image"]["obj12_77"], "http://cdn/o12.png");
    EXPECT_EQ(j["total_campaigns"], 1);
    EXPECT_EQ(j["game"]["munchora"]["id"], "1");
}

} // namespace
} // namespace plinkora
