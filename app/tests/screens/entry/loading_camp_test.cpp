// The campaign loader: its phases in order with their pictures and captions, the pictures
// of a sponsored campaign, where it routes, what its failures do, and that nothing of it
// outlives it.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/screens/entry/loading_camp_scene.hpp"
#include "app/ui/scene_change.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// Runs the campaign loader from the choice of a tile to the screen it leads to, with scripted
// server replies. A test builds the app, loads campaigns, scripts the replies and sets the tile's
// context in the shared state before it enters the loader. That order matters, because the context
// helpers write into the app and one of them reads the loaded campaign list. While the loader is
// up, its step pictures and captions are sampled frame by frame. Afterwards the tests look at the
// next scene, the request counts and what the loader left in the shared state.
class LoadingCampTest : public CampaignFixture {
  protected:
    // The account, user and token documents are on disk before a test calls `makeApp`, so the app
    // is built with a signed-in player in place.
    void SetUp() override {
        storeEmailAccount(true);
        writeDoc("user", R"({"id":7})");
        writeDoc("token", R"({"token":"t-1"})");
    }
    // The player's own position is 3 and the single leaderboard row is at position 1, so a test
    // can tell which reply a value came from.
    void answerAll() {
        answerProbe();
        answer("/user/get", ScriptedReply::ok(R"({"id":7,"lives":4,"lives_campaign":2,"score":1500,"pos":3})"));
        answer("/leaderboard/get", ScriptedReply::ok(R"([{"pos":1,"score":900,"name":"Ana"}])"));
    }
    // The context a tile leaves before the loader is entered.
    void chooseCampaign(int place, const std::string& game, int index) {
        // `place` counts from 1: place 1 reads `campaign[0]`. The campaign's id is dereferenced,
        // so `loadCampaigns` must have run with a campaign at that place that has an id.
        SharedState& s = app_->state();
        s.positionTable = place;
        s.isBrand = true;
        s.campaignID = *s.json.campaign[static_cast<std::size_t>(place) - 1].id;
        s.actualGame = game;
        s.indexGame = index;
    }
    // A built-in game has no campaign record, so its id is made from the game index less one:
    // index 2 gives "1". The tile number is separate and goes to `positionTable`.
    void chooseGame(int index, const std::string& game, int tileNumber) {
        SharedState& s = app_->state();
        s.positionTable = tileNumber;
        s.isBrand = false;
        s.campaignID = std::to_string(index - 1);
        s.actualGame = game;
        s.indexGame = index;
    }
    // Null once the loader has been unloaded, which is what ends the loop in `watchSteps`.
    LoadingCampScene* loader() {
        return dynamic_cast<LoadingCampScene*>(app_->scenes().loadedScene(scene_id::loadingCamp));
    }
    // The step picture shown (0: none) and the caption, at each change, until the loader goes.
    std::vector<std::pair<int, std::string>> watchSteps(std::int64_t ms = 8000) {
        std::vector<std::pair<int, std::string>> seen;
        // Time is counted in steps of 33 ms, one frame each, so the default 8000 ms allows at most
        // 243 frames. A loader that hangs thus ends the watch instead of blocking the test.
        for (std::int64_t t = 0; t < ms && loader(); t += 33) {
            // Fetched again on each pass, because the frame run at the end of the previous pass
            // may have destroyed the loader.
            const StepLoader* s = loader()->steps();
            const std::pair<int, std::string> now{s->shownStep(), s->caption()->text()};
            // Equal neighbours are folded into one entry, so the result depends on the order of
            // the steps and not on how many frames each one lasts.
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            // The frame runs after the sample, so the state right after entering the loader is the
            // first entry.
            app_->engine().frame();
        }
        return seen;
    }
};

TEST_F(LoadingCampTest, BuiltInGameSkipsThePicturesAndOpensItsHome) {
    makeApp();
    loadCampaigns({campaign("11", "Active", "munchora")});
    answerAll();
    SharedState& s = app_->state();
    s.isDebug = true; // practice mode ends here
    // A leftover row under key 250, well away from the reply's position 1, so it would stand out
    // if the loader merged the new page into the old rows.
    s.users[250] = {250, 1, "Otra campaña"};
    chooseGame(2, "blipdash", 3);
    // Entered with a 900 ms fade, unlike the plain scene changes in the other tests.
    app_->scenes().changeScene(scene_id::loadingCamp, changeWith("fade", 900, 1));
    const auto steps = watchSteps();
    // Its first picture is 3: phase 2 passes in the frame it starts.
    EXPECT_EQ(steps, (std::vector<std::pair<int, std::string>>{{0, "Pintando puntos naranjas..."},
                                                               {3, "Puliendo puntos azules..."},
                                                               {4, "Haciendo el punto morado"},
                                                               {0, "¡Listo, ya puedes jugar!..."}}));
    EXPECT_TRUE(runUntilScene(scene_id::homeCampaign));
    EXPECT_EQ(requestCount("pictures.test"), 0u);
    EXPECT_EQ(requestCount("/user/get"), 1u);
    EXPECT_EQ(requestCount("/leaderboard/get"), 1u);
    EXPECT_FALSE(s.isDebug);
    EXPECT_EQ(s.isFinished, 0);
    // `isDoneT` is an optional. The fallback of true makes an unset value fail, so the flag must
    // really hold false.
    EXPECT_FALSE(app_->api().isDoneT.value_or(true));
    EXPECT_FALSE(app_->api().isGetUser);
    EXPECT_EQ(s.limit, 100);
    EXPECT_EQ(s.offset, 0);
    // The rows of another campaign's page are gone: only this page's stand.
    EXPECT_EQ(s.users.size(), 1u);
    // The row is keyed by its position, 1, from the leaderboard reply.
    EXPECT_EQ(s.users.count(1), 1u);
    // Taken from the `/user/get` reply; the leaderboard row would have given 1.
    EXPECT_EQ(s.userData.pos, 3);
    EXPECT_EQ(s.lives, 4);
    const auto body = requestsTo("/leaderboard/get").front().body;
    EXPECT_NE(body.find("limit=100"), std::string::npos);
    EXPECT_NE(body.find("offset=0"), std::string::npos);
    EXPECT_FALSE(app_->scenes().isLoaded(scene_id::loadingCamp));
    // The parameter equals the tile number given to `chooseGame`, 3, and not the game index, 2.
    EXPECT_EQ(app_->scenes().currentScene()->params(), (nlohmann::json{{"scene", 3}}));
}

TEST_F(LoadingCampTest, SponsoredCampaignsFetchTheirPicturesAndRouteByTheirStatus) {
    struct Case {
        const char* status;
        bool loadImages;
        const char* next;
    } cases[] = {
        {"Active", false, scene_id::homeCampaign},
        {"Active", true, scene_id::homeCampaign},
        {"Ended", false, scene_id::finalLeaderboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.loadImages ? " load" : ""));
        // A new app for each row also restarts the request count. The last row depends on that: it
        // expects no picture requests right after a row that made some.
        makeApp();
        loadCampaigns({campaign("21", c.status, "orbizoom", {{"LoadImages", c.loadImages}})});
        // With the pictures stored beforehand, a request can only come from the campaign's
        // `LoadImages` setting and not from a gap in the store.
        storeAllPictures();
        answerAll();
        // A picture fetched again that fails keeps the one stored, and counts as ended.
        answer("pictures.test", ScriptedReply::failure());
        chooseCampaign(1, "orbizoom", 3);
        app_->state().isImage = true;
        app_->scenes().changeScene(scene_id::loadingCamp);
        const auto steps = watchSteps();
        // Fatal, since the lines below index up to `steps[3]`.
        ASSERT_GE(steps.size(), 4u);
        EXPECT_EQ(steps[1], (std::pair<int, std::string>{2, "Dos"}));
        EXPECT_EQ(steps[2], (std::pair<int, std::string>{3, "Tres"}));
        EXPECT_EQ(steps[3], (std::pair<int, std::string>{4, "Cuatro"}));
        // The closing caption comes with no step picture, hence the 0. The last entry is used so
        // that extra changes in between do not matter.
        EXPECT_EQ(steps.back(), (std::pair<int, std::string>{0, "Cinco"}));
        EXPECT_TRUE(runUntilScene(c.next));
        // Every stored picture downloaded again only when the campaign asks for it.
        EXPECT_EQ(requestCount("pictures.test") > 0, c.loadImages);
        EXPECT_EQ(app_->state().isNewImages, false);
    }
}

TEST_F(LoadingCampTest, PicturesOfTheBrandLookFallBackOneByOne) {
    makeApp();
    loadCampaigns({campaign("31", "Active", "munchora")});
    answerAll();
    chooseCampaign(1, "munchora", 1);
    storePicture("UIGameLoadingBackground_31");
    storePicture("obj1_31"); // object 2 is missing; the campaign has no third or fourth
    // With `isImage` on, step 1 uses the stored `obj1_31` and the other three steps fall back to
    // the game's own pictures. With it off, step 1 falls back too although its picture is stored,
    // while the campaign's background is used in both rows.
    struct Case {
        bool isImage;
        const char* background;
        bool logo;
        std::vector<std::string> steps;
    } cases[] = {
        {true,
         "UIGameLoadingBackground_31",
         false,
         {"obj1_31", "munchora/scene/1_loading/2", "munchora/scene/1_loading/3", "munchora/scene/1_loading/4"}},
        {false,
         "UIGameLoadingBackground_31",
         false,
         {"munchora/scene/1_loading/1", "munchora/scene/1_loading/2", "munchora/scene/1_loading/3",
          "munchora/scene/1_loading/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isImage);
        // Set before the scene change, because the loader picks its pictures when it is built.
        app_->state().isImage = c.isImage;
        app_->scenes().changeScene(scene_id::loadingCamp);
        run(50);
        ASSERT_NE(loader(), nullptr);
        for (int k = 1; k <= 4; ++k) {
            ASSERT_TRUE(loader()->steps()->picture(k));
            // A substring search, so the folder in front of the picture's name does not matter.
            // `k` counts from 1 and the expected list from 0.
            EXPECT_NE(loader()->steps()->picture(k)->source().find(c.steps[static_cast<std::size_t>(k) - 1]),
                      std::string::npos)
                << k << " " << loader()->steps()->picture(k)->source();
        }
        EXPECT_EQ(named("campaign_logo") != nullptr, c.logo);
        // The background has no name to look up here, so the whole display tree is searched for an
        // image whose source contains it.
        bool background = false;
        app_->engine().visit([&](engine::DisplayObject& o, int) {
            if (auto* i = dynamic_cast<engine::Image*>(&o))
                background |= i->source().find(c.background) != std::string::npos;
        });
        EXPECT_TRUE(background);
        // Unloaded by hand so that the next row builds a new loader with its own `isImage` value.
        app_->scenes().unloadScene(scene_id::loadingCamp);
    }
    // With its logo stored, the brand look shows it.
    storePicture("UIGameLoadingLogo_31");
    app_->state().isImage = true;
    app_->scenes().changeScene(scene_id::loadingCamp);
    run(50);
    EXPECT_NE(named("campaign_logo"), nullptr);
}

TEST_F(LoadingCampTest, StepPicturesTurnSevenDegreesAFrame) {
    makeApp();
    loadCampaigns({campaign("41", "Active", "munchora")});
    chooseGame(1, "munchora", 2);
    app_->scenes().changeScene(scene_id::loadingCamp);
    run(50);
    const float before = loader()->steps()->picture(2)->rotation();
    app_->engine().runFrames(10);
    // Ten frames at 7 degrees make 70. Comparing against the earlier angle keeps the test free of
    // the angle the picture starts from.
    EXPECT_FLOAT_EQ(loader()->steps()->picture(2)->rotation() - before, 70);
}

// Failed requests end their waits through the dispatcher's own outcomes.
TEST_F(LoadingCampTest, FailuresStillLeadOnOrBack) {
    // Just the offline row turns back. Lost or unusable replies to either request still lead to
    // the game's home, so a server error does not lock the player out.
    struct Case {
        const char* what;
        bool online;
        ScriptedReply user, board;
        const char* next;
    } cases[] = {
        // Back to the startup loader, whose own probe then shows the no-connection screen.
        {"offline", false, ScriptedReply::ok("{}"), ScriptedReply::ok("null"), scene_id::offline},
        {"GET_USER lost", true, ScriptedReply::failure(), ScriptedReply::ok("null"), scene_id::homeCampaign},
        {"GET_USER without id", true, ScriptedReply::ok(R"({"lives":3})"), ScriptedReply::ok("null"),
         scene_id::homeCampaign},
        {"GET_LEADERBOARD lost", true, ScriptedReply::ok(R"({"id":0})"), ScriptedReply::failure(),
         scene_id::homeCampaign},
        {"GET_LEADERBOARD an error page", true, ScriptedReply::ok(R"({"id":0})"),
         ScriptedReply::ok("<html>oops</html>", 500), scene_id::homeCampaign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeApp();
        loadCampaigns({campaign("51", "Active", "munchora")});
        answerProbe(c.online);
        answer("/user/get", c.user);
        answer("/leaderboard/get", c.board);
        chooseGame(1, "munchora", 2);
        // A known old position, so the "-" expected below must have been written during this run.
        app_->state().userData.pos = 9;
        app_->scenes().changeScene(scene_id::loadingCamp);
        EXPECT_TRUE(runUntilScene(c.next, 10000));
        if (c.online) {
            EXPECT_EQ(app_->state().userData.pos, "-");
        }
        // Offline the probe stops the sequence before the user request goes out. The count of 1 in
        // the later rows relies on `makeApp` starting it afresh.
        EXPECT_EQ(requestCount("/user/get"), c.online ? 1u : 0u);
        EXPECT_FALSE(app_->scenes().isLoaded(scene_id::loadingCamp));
    }
}

TEST_F(LoadingCampTest, AForcedLogOutLeavesNothingOfTheLoaderRunning) {
    makeApp();
    loadCampaigns({campaign("61", "Active", "munchora")});
    answerProbe();
    // The inner quotes belong to the body: the reply is a JSON string, not an object.
    answer("/user/get", ScriptedReply::ok("\"Invalid_Token\""));
    chooseGame(1, "munchora", 2);
    app_->scenes().changeScene(scene_id::loadingCamp);
    EXPECT_TRUE(runUntilScene(scene_id::login, 10000));
    EXPECT_FALSE(app_->scenes().isLoaded(scene_id::loadingCamp));
    EXPECT_EQ(requestCount("/leaderboard/get"), 0u);
    run(2000);
    // Counted again after two more seconds, so that a timer or a wait outliving the loader would
    // be caught sending the next request.
    EXPECT_EQ(requestCount("/leaderboard/get"), 0u);
}

TEST_F(LoadingCampTest, TheAndroidBackKeyDoesNothing) {
    makeApp("Android");
    loadCampaigns({campaign("71", "Active", "munchora")});
    answerAll();
    chooseGame(1, "munchora", 2);
    app_->scenes().changeScene(scene_id::loadingCamp);
    run(100);
    // A true result means that the app handled the key, so the platform does not apply its own
    // back action. The sequence must then still reach the game's home.
    EXPECT_TRUE(app_->engine().injectPlatformEvent({engine::PlatformEvent::Type::key, "back", "up", ""}));
    EXPECT_TRUE(runUntilScene(scene_id::homeCampaign));
}

} // namespace
} // namespace plinkora::testing
