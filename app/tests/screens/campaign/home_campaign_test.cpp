// The campaign home: its offer flags and lives line by look, what every show sends and
// starts, the share cooldown going on after the home is left, the lives refresh, the
// player's strip, the gift doors' rule, the play button and the exit dialog.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/screens/campaign/home_campaign_scene.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/widgets/system_ui.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// A test calls `make` first, then `sponsored` or `builtIn` to choose what is current, and enters
// the home last. The home is built from that state, so fields set after `enter` come too late for
// what it reads while it is built.
class HomeCampaignTest : public CampaignFixture {
  protected:
    void SetUp() override {
        storeEmailAccount(true);
        writeDoc("user", R"({"id":7})");
        writeDoc("token", R"({"token":"t-1"})");
    }
    // Tests with a table call this once per row, so each row starts from a new app and state set
    // for an earlier row does not carry over. A null `platform` takes the fixture's default.
    App& make(std::vector<nlohmann::json> campaigns, const char* platform = nullptr) {
        App& app = platform ? makeApp(platform) : makeApp();
        loadCampaigns(campaigns);
        storeAllPictures();
        app.mixpanel().init();
        return app;
    }
    // `place` counts from 1 and picks the record at `place - 1`, so the campaigns must be loaded
    // already, the place must lie within them and the record must have an id. `isImage` false
    // gives the game look although the campaign is still a sponsored one.
    void sponsored(int place, const std::string& game, int index, bool isImage = true) {
        SharedState& s = app_->state();
        s.positionTable = place;
        s.isBrand = true;
        s.isImage = isImage;
        s.campaignID = *s.json.campaign[static_cast<std::size_t>(place) - 1].id;
        s.actualGame = game;
        s.indexGame = index;
    }
    // The campaign id follows the same rule as a game's tile, index less one: munchora with index
    // 1 gets "0". The loaded campaign stays in the store, but `isBrand` is false, so the home must
    // not apply its offers.
    void builtIn(const std::string& game, int index) {
        SharedState& s = app_->state();
        s.positionTable = 4;
        s.isBrand = false;
        s.isImage = true;
        s.campaignID = std::to_string(index - 1);
        s.actualGame = game;
        s.indexGame = index;
    }
    // The result is null when the home is not loaded, so call it only while the home is shown.
    HomeCampaignScene* home() {
        return dynamic_cast<HomeCampaignScene*>(app_->scenes().loadedScene(scene_id::homeCampaign));
    }
    // A missing lives line reads as the empty string, which lets the case tables write "" for it.
    std::string livesText() {
        auto* t = named("lives_figure");
        return t ? t->text() : "";
    }
    static nlohmann::json offers(bool purchases, bool doors, bool codes) {
        return {{"Purchases_button", purchases}, {"Doors_button", doors}, {"Codes_button", codes}};
    }
};

// The campaign's own offers count only when it is sponsored and has all its pictures; in the two
// other looks purchases are on and doors and codes are off, whatever the offers say. The lives
// line then follows the flags: purchases show `lives`, doors without purchases show
// `livesCampaign`, and neither shows no line at all.
TEST_F(HomeCampaignTest, OfferFlagsAndLivesLineByLook) {
    struct Case {
        const char* what;
        nlohmann::json offers;
        bool sponsored, isImage;
        bool isIAP, isDoors, isCodes;
        const char* lives; // "" for no lives line
        bool getTime;
        bool countdown;
    } cases[] = {
        {"brand, all offers", offers(true, true, true), true, true, true, true, true, "x4", true, true},
        {"brand, doors only", offers(false, true, false), true, true, false, true, false, "x9", false, true},
        {"brand, codes only", offers(false, false, true), true, true, false, false, true, "", false, true},
        {"brand, none", offers(false, false, false), true, true, false, false, false, "", false, true},
        {"sponsored without all its pictures", offers(false, true, true), true, false, true, false, false, "x4", true,
         false},
        {"a built-in game", offers(false, true, true), false, true, true, false, false, "x4", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make({campaign("11", "Active", "munchora", c.offers)});
        SharedState& s = app_->state();
        // The two counts differ so that the text tells which one was read: "x4" is `lives` and
        // "x9" is `livesCampaign`.
        s.lives = 4;
        s.livesCampaign = 9;
        if (c.sponsored)
            sponsored(1, "munchora", 1, c.isImage);
        else
            builtIn("munchora", 1);
        ASSERT_TRUE(enter(scene_id::homeCampaign, changeWith("fade", 800, 3)));
        EXPECT_EQ(s.isIAP, c.isIAP);
        EXPECT_EQ(s.isDoors, c.isDoors);
        EXPECT_EQ(s.isCodes, c.isCodes);
        EXPECT_EQ(livesText(), c.lives);
        // In each row this button goes with `isIAP`, while the three countdown texts go with the
        // brand look.
        EXPECT_EQ(shown("Obtén tiempo"), c.getTime);
        EXPECT_EQ(shown("EL RETO TERMINA EN:"), c.countdown);
        // The text depends on the fixture's clock and the campaign's end lying 2 days, 5 hours and
        // 7 minutes apart; changing either in the fixture breaks this line.
        EXPECT_EQ(shown("02 DÍAS 05 HORAS Y 07 MIN.*"), c.countdown);
        EXPECT_EQ(shown("*HORA DE LA CIUDAD DE MÉXICO."), c.countdown);
        // The play button of the brand look is the campaign's own.
        EXPECT_EQ(named("UIPlayButton_11") != nullptr, c.sponsored && c.isImage);
        // The two play buttons exclude each other, so this condition is the exact opposite of the
        // one before it.
        EXPECT_EQ(named("training_normal") != nullptr, !(c.sponsored && c.isImage));
        EXPECT_EQ(eventCount("Home Game"), 1u);
    }
}

// The cooldown loses one a second from 5: 3 after two seconds, 1 after two more on the other
// screen, 0 a second later. It belongs to the app and not to the home scene, which is why it
// survives the change. Time spent in the change counts too, so a slow one would upset the exact
// values.
TEST_F(HomeCampaignTest, EveryShowReportsThePlayerAndStartsTheCampaignCooldown) {
    make({campaign("21", "Active", "blipdash", {{"SharesTimer", 5}})});
    // The leaderboard's page comes at once, so its indicator leaves the home button free.
    answerProbe();
    answer("/leaderboard/get", ScriptedReply::ok("null"));
    // The cooldown starts only for a sponsored campaign that is current, so this must come before
    // the home is entered.
    sponsored(1, "blipdash", 2);
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    ASSERT_EQ(requestCount("/score/addtoleaderboard"), 1u);
    // The counter as it stood before this show's start.
    EXPECT_NE(requestsTo("/score/addtoleaderboard")[0].body.find("sharesTimer=5&"), std::string::npos);
    EXPECT_TRUE(app_->shareCooldown().running());
    run(2000);
    EXPECT_EQ(app_->state().json.campaign[0].sharesTimer, 3);

    // It goes on counting while another screen is shown, and ends there.
    ASSERT_TRUE(tapNamed(app_->engine(), "UILeaderboardButton_21") ||
                tapNamed(app_->engine(), "btn_leaderboards_normal"));
    EXPECT_TRUE(runUntilScene(scene_id::leaderboard));
    EXPECT_FALSE(app_->scenes().isLoaded(scene_id::homeCampaign));
    EXPECT_EQ(eventCount("Btn Main Leaderboard"), 1u);
    run(2000);
    EXPECT_EQ(app_->state().json.campaign[0].sharesTimer, 1);
    run(1000);
    EXPECT_EQ(app_->state().json.campaign[0].sharesTimer, 0);
    // At zero the timer handle is given up as well as the counter stopped.
    EXPECT_FALSE(app_->state().timerShare.has_value());

    // Back through the bar's home button: reported again with 0, and nothing starts.
    run(100);
    ASSERT_TRUE(tapNamed(app_->engine(), "home_button_normal"));
    EXPECT_TRUE(runUntilScene(scene_id::homeCampaign));
    // The total is two because the leaderboard visit in between sent no report of its own; the
    // second one belongs to the home's second show.
    ASSERT_EQ(requestCount("/score/addtoleaderboard"), 2u);
    EXPECT_NE(requestsTo("/score/addtoleaderboard")[1].body.find("sharesTimer=0&"), std::string::npos);
    EXPECT_FALSE(app_->shareCooldown().running());
}

// The loaded campaign has a cooldown of 5 waiting, so it is the built-in game being current, and
// not a missing value, that keeps it from starting.
TEST_F(HomeCampaignTest, ABuiltInGameStartsNoCooldownAndStillReportsThePlayer) {
    make({campaign("31", "Active", "munchora", {{"SharesTimer", 5}})});
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    EXPECT_EQ(requestCount("/score/addtoleaderboard"), 1u);
    EXPECT_FALSE(app_->shareCooldown().running());
}

// The home takes `actual_lifes` into account at each update and sets it back to 0, so a pack is
// counted once. For the lives figure, 4 and the packs of 3 and 5 make 12. For the campaign figure
// the count handed to `update` replaces the old one, and 9 + 6 makes 15.
TEST_F(HomeCampaignTest, UpdateCountsEveryPackGrantedSinceTheHomeWasBuilt) {
    struct Case {
        const char* what;
        nlohmann::json offers;
        const char* before;
        const char* after;
    } cases[] = {
        // Two packs bought in one visit of the shop both count.
        {"the figure counts lives", offers(true, true, true), "x4", "x12"},
        {"the figure counts campaign lives", offers(false, true, false), "x9", "x15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make({campaign("41", "Active", "orbizoom", c.offers)});
        SharedState& s = app_->state();
        s.lives = 4;
        s.livesCampaign = 9;
        ApiClient& api = app_->api();
        api.actual_lifes = 6; // granted before: already in the count read at create
        sponsored(1, "orbizoom", 3);
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        EXPECT_EQ(livesText(), c.before);
        // The 6 left over from before must be cleared while the home is built; otherwise the first
        // update would add it and show x18 instead of x12.
        EXPECT_EQ(api.actual_lifes, 0);
        for (const int pack : {3, 5}) {
            api.lifes = pack;
            // The number of requests before the post is the index the new one will get, so it has
            // to be read first.
            const std::size_t at = transport_->requests().size();
            api.requestPOST(api::PLUS_LIFE);
            // The expected 15 relies on both replies being built from 9. No frame runs inside this
            // loop, so the first reply has not yet changed `livesCampaign` when the second is
            // written.
            transport_->complete(at, ScriptedReply::ok(std::to_string(s.livesCampaign + 6)));
        }
        // A request that grants nothing adds nothing.
        api.lifes = 10;
        // The failed request asks for 10, so counting it by mistake would show x22 in the first
        // case.
        const std::size_t failed = transport_->requests().size();
        api.requestPOST(api::PLUS_LIFE);
        transport_->complete(failed, ScriptedReply::failure());
        run(50);
        home()->update(nlohmann::json(s.livesCampaign));
        EXPECT_EQ(livesText(), c.after);
        EXPECT_EQ(api.actual_lifes, 0);
        // Closing the shop without buying leaves the figure as it is.
        home()->update(nlohmann::json());
        EXPECT_EQ(livesText(), c.after);
    }
}

// Places 1 to 3 become medals whether they arrive as a number or as text, such as "3"; 4 and "-"
// are written out. Scores get a comma at every third digit from the right, so 999 has none and
// 1234567 reads "1,234,567".
TEST_F(HomeCampaignTest, PlayerStripPositionAndBestScore) {
    struct Case {
        nlohmann::json pos;
        double score;
        const char* medal; // "" for a text
        const char* text;
        const char* best;
    } cases[] = {
        {1, 0, "medal_golden", "", "0"},          {2, 999, "medal_silver", "", "999"},
        {"3", 1000, "medal_bronze", "", "1,000"}, {4, 1234567, "", "4", "1,234,567"},
        {"-", 20004, "", "-", "20,004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos.dump());
        make({campaign("51", "Active", "munchora")});
        builtIn("munchora", 1);
        app_->state().userData.pos = c.pos;
        app_->state().userData.score = c.score;
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        bool medal = false;
        // The walk covers the whole display tree because the medal is recognised by its picture's
        // source. The test of `*c.medal` is needed: searching for an empty string succeeds in any
        // source, so without it every image would count as a medal.
        app_->engine().visit([&](engine::DisplayObject& o, int) {
            if (auto* i = dynamic_cast<engine::Image*>(&o); i && *c.medal)
                medal |= i->source().find(c.medal) != std::string::npos;
        });
        EXPECT_EQ(medal, *c.medal != 0);
        if (*c.text) {
            EXPECT_TRUE(shown(c.text));
        }
        EXPECT_EQ(named("best_score")->text(), c.best);
        EXPECT_EQ(named("player_name")->text(), "Ana");
        EXPECT_TRUE(shown("Posición"));
        EXPECT_TRUE(shown("Mejor puntuación"));
    }
    // Without a profile: its picture, and "-" for both values.
    std::filesystem::remove(root_ / "docs" / "userdata.txt");
    make({campaign("51", "Active", "munchora")});
    builtIn("munchora", 1);
    app_->state().userData.pos = 2;
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    EXPECT_EQ(named("player_name")->text(), "No_name");
    EXPECT_EQ(named("best_score")->text(), "-");
    EXPECT_NE(dynamic_cast<engine::Image*>(named("profile_picture"))->source().find("Icon-xhdpi"), std::string::npos);
}

// All four conditions are needed: gifts enabled, a sponsored campaign, its doors switched on and a
// gift record. The doors switch may be the boolean true or the text "t". Missing pictures do not
// matter here, unlike for the offer flags, so the game look of a sponsored campaign opens the
// doors too.
TEST_F(HomeCampaignTest, GiftDoorsOpenForASponsoredCampaignWithDoorsAndARecord) {
    const nlohmann::json record = {{"doors_isVideo", true}, {"primerPremio", 1}, {"segundoPremio", 2}, {"id", "61"}};
    struct Case {
        const char* what;
        nlohmann::json doors;
        bool withRecord;
        bool showGifts;
        bool sponsored, isImage;
        bool opens;
    } cases[] = {
        {"doors on, gifts enabled", true, true, true, true, true, true},
        {"the doors text \"t\"", "t", true, true, true, true, true},
        {"the game look of a sponsored campaign", true, true, true, true, false, true},
        {"gifts not enabled", true, true, false, true, true, false},
        {"doors off", false, true, true, true, true, false},
        {"no gift record", true, false, true, true, true, false},
        {"a built-in game", true, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json extra = {{"Doors_button", c.doors}};
        // Without a record the key is left out altogether instead of being set to null.
        if (c.withRecord) extra["GiftDoors"] = record;
        make({campaign("61", "Active", "munchora", extra)});
        if (c.sponsored)
            sponsored(1, "munchora", 1, c.isImage);
        else
            builtIn("munchora", 1);
        app_->state().showGifts = c.showGifts;
        // The capture starts after the app is set up and before the home is entered, so the count
        // below covers the home's own messages.
        LogCapture log;
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        run(500);
        EXPECT_EQ(app_->scenes().overlayId(), c.opens ? scene_id::giftDoors : "");
        if (c.opens) {
            EXPECT_TRUE(app_->scenes().overlayIsModal());
        }
        // The message is expected only where the record is the one thing missing; rows that stay
        // closed for another reason must not log it.
        EXPECT_EQ(log.count("gift doors: the campaign has no gift record, not opened"), c.withRecord ? 0 : 1);
    }
}

// The test never calls `update` itself, so the figure going from 2 to 5 shows that closing the
// shop refreshes the home. The pack is added straight to `actual_lifes`, which keeps the store and
// the backend out of it.
TEST_F(HomeCampaignTest, TheLifeShopAndTheDoorsRefreshTheFigureWhenTheyClose) {
    make({campaign("71", "Active", "munchora", offers(true, false, false))});
    SharedState& s = app_->state();
    s.lives = 2;
    sponsored(1, "munchora", 1);
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    ASSERT_TRUE(tapNamed(app_->engine(), "btn_buylives_normal"));
    run(500);
    EXPECT_EQ(app_->scenes().overlayId(), scene_id::lifeShop);
    EXPECT_TRUE(app_->scenes().overlayIsModal());
    EXPECT_EQ(eventCount("Btn Main Lifes"), 1u);
    app_->api().actual_lifes = 3;           // a pack granted while the shop was up
    ASSERT_TRUE(ui_->alerts().press("OK")); // the store's notice: no store on this desktop
    // The notice has to be answered first, since it is still up over the shop.
    ASSERT_TRUE(tapNamed(app_->engine(), "shop_back"));
    run(500);
    EXPECT_EQ(app_->scenes().overlay(), nullptr);
    EXPECT_EQ(livesText(), "x5");
}

TEST_F(HomeCampaignTest, PlayEntersTheRoundOfTheCurrentGame) {
    struct Case {
        bool sponsored;
        int index;
        const char* game;
        const char* round;
        const char* event;
    } cases[] = {
        {true, 3, "orbizoom", scene_id::orbizoomRound, "Play Campaign"},
        {false, 2, "blipdash", scene_id::blipdashRound, "Play Game"},
        {false, 1, "munchora", scene_id::munchoraRound, "Play Game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        make({campaign("81", "Active", c.game)});
        if (c.sponsored)
            sponsored(1, c.game, c.index);
        else
            builtIn(c.game, c.index);
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        // In the brand look the button is named after the campaign's id; a built-in game has the
        // common training button.
        ASSERT_TRUE(tapNamed(app_->engine(), c.sponsored ? "UIPlayButton_81" : "training_normal"));
        EXPECT_TRUE(runUntilScene(c.round));
        EXPECT_FALSE(app_->scenes().isLoaded(scene_id::homeCampaign));
        // The round gets the same parameters for a sponsored campaign and a built-in game; which
        // of them is played has to come from the shared state.
        EXPECT_EQ(app_->scenes().currentScene()->params(),
                  (nlohmann::json{{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}));
        // The count is asserted before `events().back()` is read, and that read also requires the
        // play event to be the last one sent.
        ASSERT_EQ(eventCount(c.event), 1u);
        if (c.sponsored) {
            EXPECT_EQ(events().back().second["campaignId"], "81");
        }
        if (c.sponsored) {
            EXPECT_EQ(events().back().second["game"], c.game);
        }
    }
}

// The dialog answers the key's release and not its press: "down" is left unhandled and "up" is
// taken. The first button only closes the dialog, so the next release must raise it again, and
// only the second button asks for the exit.
TEST_F(HomeCampaignTest, TheAndroidBackKeyAsksBeforeLeavingTheApp) {
    make({campaign("91", "Active", "munchora")}, "Android");
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    engine::Engine& e = app_->engine();
    EXPECT_FALSE(e.injectPlatformEvent({engine::PlatformEvent::Type::key, "back", "down", ""}));
    EXPECT_TRUE(e.injectPlatformEvent({engine::PlatformEvent::Type::key, "back", "up", ""}));
    auto up = ui_->alerts().current();
    // `up` is empty when no dialog is showing, so this has to stop the test before the fields are
    // read.
    ASSERT_TRUE(up);
    EXPECT_EQ(up->title, "Plinkora");
    EXPECT_EQ(up->text, "Ya te vas? O.o ");
    EXPECT_EQ(up->buttons, (std::vector<std::string>{"Bueno , una partida más", "Si"}));
    ASSERT_TRUE(ui_->alerts().press("Bueno , una partida más"));
    EXPECT_FALSE(ui_->exitRequested());
    EXPECT_EQ(scene(), scene_id::homeCampaign);
    EXPECT_TRUE(e.injectPlatformEvent({engine::PlatformEvent::Type::key, "back", "up", ""}));
    ASSERT_TRUE(ui_->alerts().press("Si"));
    EXPECT_TRUE(ui_->exitRequested());

    // Elsewhere than Android the key is not the home's.
    make({campaign("91", "Active", "munchora")});
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    // A false result means that nothing took the key, so the platform's own handling still
    // applies.
    EXPECT_FALSE(app_->engine().injectPlatformEvent({engine::PlatformEvent::Type::key, "back", "up", ""}));
}

} // namespace
} // namespace plinkora::testing
