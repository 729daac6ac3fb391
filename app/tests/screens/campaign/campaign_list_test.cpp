// The campaign list as a player meets it: the tiles in order with their captions, clocks,
// like pictures and built-in looks, the header, what a release on each kind of tile does,
// the like page, and the app's address lifting a like gate.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/screens/campaign/campaign_list_scene.hpp"

namespace plinkora::testing {
namespace {

// Supplies a five-campaign list and a tap that scrolls first. Each test builds the app, loads
// campaigns, stores pictures if it needs them, and only then enters the home scene, since the
// tiles are built from what is loaded by that point.
class CampaignListTest : public CampaignFixture {
  protected:
    // Looks the scene up on each call, so it has to be called while the home scene is loaded. A
    // test that enters the scene again gets the new list and not a stale pointer.
    CampaignListScene& list() {
        auto* s = dynamic_cast<CampaignListScene*>(app_->scenes().loadedScene(scene_id::home));
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // The five statuses (one none of the four), two of them behind a like gate.
    void loadFive() {
        // Like comes both as the string "true" and as a JSON boolean, and both must count as a
        // gate. Campaign 13 starts three days and one minute after 1000, which gives its clock 03,
        // 00 and 01. The games' flags decide which plain game tiles follow: blipdash is off and
        // gets none, although campaign 11 still plays it.
        loadCampaigns({campaign("11", "Ended", "blipdash", {{"Like", "true"}}),
                       campaign("12", "Active", "munchora", {{"Like", true}}),
                       campaign("13", "NotActive", "orbizoom", {{"Ini_time", 1000 + 3 * 86400 + 60}}),
                       campaign("14", "Suspended", "orbizoom", {{"Like", "true"}}),
                       campaign("15", "Paused", "munchora")},
                      {{"munchora", true}, {"blipdash", false}, {"orbizoom", true}});
    }
    bool tap(const std::string& name) {
        // The seven tiles are taller together than the view, so a tile low in the list has to be
        // scrolled to before a touch can reach it.
        bringIntoView(name);
        return tapNamed(app_->engine(), name);
    }
};

TEST_F(CampaignListTest, TilesCaptionsClocksAndLikePictures) {
    makeApp();
    loadFive();
    storeAllPictures();
    ASSERT_TRUE(enter(scene_id::home));
    const std::vector<Tile>& tiles = list().tiles();
    std::vector<std::string> names;
    for (const Tile& t : tiles)
        names.push_back(t.name);
    // Campaigns keep the order they were loaded in. The enabled games follow with orbizoom before
    // munchora, which is not the order in which their flags were given.
    EXPECT_EQ(names, (std::vector<std::string>{"Reto 11", "Reto 12", "Reto 13", "Reto 14", "Reto 15", "orbizoom",
                                               "munchora"}));
    for (const char* button : {"HomeButton_Ended_11", "HomeButton_Active_12", "HomeButton_NotActive_13",
                               "HomeButton_Suspended_14", "HomeButton_Paused_15", "orbizoom_normal", "munchora_normal"})
        EXPECT_NE(named(button), nullptr) << button;
    // The gate is drawn over the ended and the active tile, never over a suspended one.
    EXPECT_NE(named("like_1"), nullptr);
    EXPECT_NE(named("like_2"), nullptr);
    EXPECT_EQ(named("like_4"), nullptr);
    // Counts captions over the whole display tree, since the labels are found by their text. The
    // active, the not yet started and the ended tile give one each; the suspended and the paused
    // one give none of the three.
    int finaliza = 0, comienza = 0, finalizo = 0;
    app_->engine().visit([&](engine::DisplayObject& o, int) {
        finaliza += o.text() == "Este reto finalizará en:";
        comienza += o.text() == "Este reto comenzará en:";
        finalizo += o.text() == "Este reto finalizó...";
    });
    EXPECT_EQ(finaliza, 1);
    EXPECT_EQ(comienza, 1);
    EXPECT_EQ(finalizo, 1);
    // The state keeps the parts of the last clock built: tile 3's, three days and a minute.
    EXPECT_EQ(app_->state().days, "03");
    EXPECT_EQ(app_->state().hours, "00");
    EXPECT_EQ(app_->state().mins, "01");
    // 300 units for each of the seven tiles on top of a fixed 800, which makes 2900.
    EXPECT_FLOAT_EQ(list().list()->scrollHeight(), 800 + 300 * 7);
    EXPECT_EQ(app_->state().actualScene, scene_id::home);
    EXPECT_EQ(eventCount("Home Campaigns"), 1u);
}

TEST_F(CampaignListTest, MissingPicturesGiveTheAppsOwnTileWithTheNameAndItStillPresses) {
    makeApp();
    loadCampaigns({campaign("21", "Active", "blipdash", {{"Name", "Burbujas Fest"}, {"Like", true}}),
                   campaign("22", "Paused", "blipdash", {{"Name", "Reto Raro"}})});
    ASSERT_TRUE(enter(scene_id::home)); // no picture stored at all
    auto* tile = dynamic_cast<engine::Button*>(named("HomeButton_Active_21"));
    ASSERT_NE(tile, nullptr);
    // The built-in look is still made of pictures, the app's own, with the campaign's name drawn
    // as text because no stored picture carries it.
    EXPECT_TRUE(tile->usesPictures());
    EXPECT_TRUE(shown("Burbujas Fest"));
    EXPECT_TRUE(shown("Reto Raro"));
    auto* like = dynamic_cast<engine::Image*>(named("like_1"));
    ASSERT_NE(like, nullptr);
    EXPECT_NE(like->source().find("like_veil"), std::string::npos);
    // The like page needs a stored user id; without one the tap below would open nothing.
    writeDoc("user", R"({"id":7})");
    // The gate is still up, so this tap opens the like page and stays on the list. After the
    // address for tile 1 has lifted it, the same tap goes on to the loading scene.
    ASSERT_TRUE(tap("HomeButton_Active_21"));
    EXPECT_EQ(ui_->openedUrls().size(), 1u);
    ASSERT_TRUE(app_->scenes().currentSceneId() == scene_id::home);
    ASSERT_TRUE(list().onOpenUrl("plinkora://1"));
    ASSERT_TRUE(tap("HomeButton_Active_21"));
    EXPECT_TRUE(runUntilScene(scene_id::loadingCamp));
}

TEST_F(CampaignListTest, HeaderNameCutOnACharacterAndProfilePictures) {
    // Names are cut to eight bytes without splitting a character. In "Fernandá" the á takes bytes
    // 8 and 9 in UTF-8, so the cut falls back to the seven bytes of "Fernand". "Ana María" loses
    // its í in the same way and shows "Ana Mar".
    struct Case {
        const char* what;
        const char* profile; // nullptr: no userdata
        const char* shown;
        const char* picture;
    } cases[] = {
        {"e-mail account, 8 bytes", R"({"first_name":"Fernanda","id":"1"})", "Fernanda", "cookie1-1"},
        {"9 bytes lose the last", R"({"first_name":"Guadalupe","id":"1"})", "Guadalup", "cookie1-1"},
        {"an accent across the cut", R"({"first_name":"Fernandá","id":"1"})", "Fernand", "cookie1-1"},
        {"name when first_name is missing", R"({"name":"Ana María","id":"1"})", "Ana Mar", "cookie1-1"},
        {"Facebook account without its picture", R"({"first_name":"Luz","last_name":"Paz","id":"99"})", "Luz",
         "cookie1-1"},
        {"no profile", nullptr, "No_name", "Icon-xhdpi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row wrote, otherwise the row without a profile would read an
        // old one.
        std::filesystem::remove(root_ / "docs" / "userdata.txt");
        if (c.profile) writeDoc("userdata", c.profile);
        makeApp();
        loadCampaigns({});
        ASSERT_TRUE(enter(scene_id::home));
        auto* name = named("player_name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), c.shown);
        auto* picture = dynamic_cast<engine::Image*>(named("profile_picture"));
        ASSERT_NE(picture, nullptr);
        // Looks for the file name inside the source, so the folder in front of it does not matter.
        EXPECT_NE(picture->source().find(c.picture), std::string::npos) << picture->source();
        EXPECT_TRUE(shown("Juega y gana con tu juego favorito"));
    }
    // A Facebook account with its picture stored shows it.
    writeDoc("userdata", R"({"first_name":"Luz","last_name":"Paz","id":"99"})");
    // The file name joins first name, last name and id: Luz, Paz and 99.
    storePicture("LuzPaz99.png");
    makeApp();
    loadCampaigns({});
    ASSERT_TRUE(enter(scene_id::home));
    auto* picture = dynamic_cast<engine::Image*>(named("profile_picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->source().find("LuzPaz99.png"), std::string::npos);
    EXPECT_EQ(app_->state().userData.lastName, "Paz");
    EXPECT_EQ(app_->state().userData.id, "99");
}

// Each kind of tile: what the release writes, the event, and the way on.
TEST_F(CampaignListTest, ReleaseOfEachTile) {
    struct Case {
        const char* tile;
        const char* next; // the scene after the release
        // The tile's place in the list, counted from 1. It is set only by a release that leads on
        // to the loading scene, so the ended campaign gives 1 and the two games give 6 and 7,
        // while the others leave it empty.
        std::optional<int> positionTable;
        int indexGame;
        const char* actualGame;
        const char* campaignID;
        // True for a campaign's tile and false for a plain game's, which also decides whether the
        // share limits are copied.
        bool isBrand;
        bool likePage;
    } cases[] = {
        {"HomeButton_Ended_11", scene_id::loadingCamp, 1, 2, "blipdash", "11", true, false},
        {"HomeButton_Active_12", scene_id::home, std::nullopt, 1, "munchora", "12", true, true},
        {"HomeButton_NotActive_13", scene_id::home, std::nullopt, 3, "orbizoom", "13", true, false},
        {"HomeButton_Suspended_14", scene_id::home, std::nullopt, 3, "orbizoom", "14", true, false},
        {"HomeButton_Paused_15", scene_id::home, std::nullopt, 1, "munchora", "15", true, false},
        {"orbizoom_normal", scene_id::loadingCamp, 6, 3, "orbizoom", "2", false, false},
        {"munchora_normal", scene_id::loadingCamp, 7, 1, "munchora", "0", false, false},
    };
    // This id must come back as uid in the like page's address.
    writeDoc("user", R"({"id":1002})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        makeApp();
        loadFive();
        storeAllPictures();
        SharedState& s = app_->state();
        // A marker that differs from the campaigns' own limit of 5, so the check below can tell a
        // copied value from an untouched one.
        s.shareForDay = 42;
        ASSERT_TRUE(enter(scene_id::home));
        ASSERT_TRUE(tap(c.tile));
        // Where the next scene is home this holds at once, since the list is already showing. The
        // isLoaded check at the end of the pass confirms that the list was kept.
        EXPECT_TRUE(runUntilScene(c.next));
        EXPECT_EQ(s.positionTable, c.positionTable);
        EXPECT_EQ(s.indexGame, c.indexGame);
        EXPECT_EQ(s.actualGame, c.actualGame);
        EXPECT_EQ(s.campaignID, c.campaignID);
        EXPECT_EQ(s.isBrand, c.isBrand);
        // A campaign's press copies its share limits; a game's leaves them.
        EXPECT_EQ(s.shareForDay, c.isBrand ? 5 : 42);
        EXPECT_EQ(s.shareForGame, c.isBrand ? 1 : s.shareForGame);
        // Only the gated active tile opens a page. The address carries the campaign's id, the
        // stored user id and the tile's place, here 12, 1002 and 2.
        EXPECT_EQ(ui_->openedUrls(),
                  c.likePage ? std::vector<std::string>{"http://127.0.0.1:8765/likepage/?cid=12&uid=1002&num=2"}
                             : std::vector<std::string>{});
        ASSERT_EQ(eventCount("Campaign Button Pressed"), 1u);
        const nlohmann::json props = events().back().second;
        EXPECT_EQ(props["gameId"], c.campaignID);
        EXPECT_EQ(props["actualGame"], c.actualGame);
        EXPECT_EQ(props["isBrand"], c.isBrand);
        EXPECT_EQ(props["isActiveTxt"], c.isBrand);
        // Rows without an expected place compare the property with itself, which still requires
        // the event to carry a value that reads as an int.
        EXPECT_EQ(props["positionTable"], c.positionTable.value_or(props["positionTable"].get<int>()));
        // The list goes as it is left; nothing of it stays loaded.
        EXPECT_EQ(app_->scenes().isLoaded(scene_id::home), std::string(c.next) == scene_id::home);
    }
}

// No user document is written here, so the address would lack its uid. The press must then leave a
// log line and stay on the list without opening a page.
TEST_F(CampaignListTest, LikePageNeedsTheBackendUserId) {
    makeApp();
    loadFive();
    storeAllPictures();
    ASSERT_TRUE(enter(scene_id::home));
    // Created just before the tap, so the count covers the press and not the start of the app.
    LogCapture log;
    ASSERT_TRUE(tap("HomeButton_Active_12"));
    EXPECT_TRUE(ui_->openedUrls().empty());
    EXPECT_EQ(log.count("like page: no backend user id stored, not opened"), 1);
    EXPECT_EQ(scene(), scene_id::home);
}

TEST_F(CampaignListTest, TheAppsAddressLiftsAGateWhileTheListIsShown) {
    // The number after the scheme names a tile, and a leading zero is accepted. Tile 4 has no gate
    // to lift; 0 and 8 lie outside the seven tiles; trailing letters, a missing number, a minus
    // sign and another scheme are ignored.
    struct Case {
        const char* url;
        int lifted; // the tile whose like picture goes; 0 for none
    } cases[] = {
        {"plinkora://2", 2},  {"plinkora://02", 2},         {"plinkora://1", 1},  {"plinkora://4", 0},
        {"plinkora://0", 0},  {"plinkora://8", 0},          {"plinkora://2x", 0}, {"plinkora://", 0},
        {"plinkora://-2", 0}, {"https://plinkora.mx/2", 0},
    };
    // Lets the presses on a gate that is still closed open the like page, so the count of opened
    // addresses can tell the two outcomes apart.
    writeDoc("user", R"({"id":1002})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        makeApp();
        loadFive();
        storeAllPictures();
        ASSERT_TRUE(enter(scene_id::home));
        // Sent in as a platform event and not by calling the scene, so the route from the engine
        // to the list is tested as well.
        app_->engine().injectPlatformEvent({engine::PlatformEvent::Type::openUrl, "", "", c.url});
        // A lifted gate is hidden, not removed, so both pictures must still be found whichever
        // address was sent.
        ASSERT_TRUE(named("like_1") && named("like_2"));
        EXPECT_EQ(named("like_1")->visible(), c.lifted != 1);
        EXPECT_EQ(named("like_2")->visible(), c.lifted != 2);
        // Tile 2 is pressed in every pass. Only its own address lets the press through to the
        // loading scene; after any other, tile 1's included, the like page opens and the list
        // stays.
        ASSERT_TRUE(tap("HomeButton_Active_12"));
        EXPECT_TRUE(runUntilScene(c.lifted == 2 ? scene_id::loadingCamp : scene_id::home));
        EXPECT_EQ(ui_->openedUrls().size(), c.lifted == 2 ? 0u : 1u);
    }
    // The record keeps its gate: the next list shows it again.
    EXPECT_EQ(app_->state().json.campaign[1].isLike, true);
    ASSERT_TRUE(enter(scene_id::home));
    EXPECT_TRUE(named("like_2")->visible());
}

TEST_F(CampaignListTest, AMoveOfMoreThanTenUnitsScrollsInsteadOfPressing) {
    makeApp();
    loadFive();
    storeAllPictures();
    // The two sides of the limit: a move of exactly 10 units still counts as a press, and 11 makes
    // it a scroll.
    for (const float move : {10.0f, 11.0f}) {
        SCOPED_TRACE(move);
        ASSERT_TRUE(enter(scene_id::home));
        engine::Engine& e = app_->engine();
        const engine::Rect r = named("HomeButton_Active_12")->contentBounds();
        // The touch starts in the middle of the tile and moves only upwards, so the distance along
        // the scrolling axis is the one thing that differs between the passes.
        const float x = r.x + r.w / 2, y = r.y + r.h / 2;
        e.injectTouch(engine::TouchPhase::began, x, y);
        e.injectTouch(engine::TouchPhase::moved, x, y - move);
        e.injectTouch(engine::TouchPhase::ended, x, y - move);
        run(100);
        // One event for the 10-unit move and none for the 11-unit one. The app is built anew
        // between the passes, so the first event is not counted in the second.
        EXPECT_EQ(eventCount("Campaign Button Pressed"), move <= 10 ? 1u : 0u);
        if (move <= 10) {
            app_->scenes().changeScene(scene_id::loading); // leave, so the next pass builds a new list
            run(100);
            makeApp();
            loadFive();
        }
    }
}

} // namespace
} // namespace plinkora::testing
