// The top bars in both looks and the menu panel: what each bar carries, the panel's rows and
// close areas, the touches it takes, and that it never outlives the screen it was opened on.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/ui/campaign_look.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora::testing {
namespace {

class MenuPanelTest : public CampaignFixture {
  protected:
    void SetUp() override {
        storeEmailAccount(true);
        makeApp();
        loadCampaigns({campaign("11", "Active", "orbizoom"), campaign("12", "Ended", "blipdash")});
        storeAllPictures();
        app_->mixpanel().init(); // as the list did before any of these screens
        // The leaderboard's page load comes at once, so its indicator does not hold the touches.
        answerProbe();
        answer("/leaderboard/get", engine::ScriptedReply::ok("null"));
    }
    void sponsored(int place, const std::string& game, int index, bool isImage) {
        SharedState& s = app_->state();
        s.positionTable = place;
        s.isBrand = true;
        s.isImage = isImage;
        s.campaignID = *s.json.campaign[static_cast<std::size_t>(place) - 1].id;
        s.actualGame = game;
        s.indexGame = index;
    }
    void builtIn(const std::string& game, int index) {
        SharedState& s = app_->state();
        s.positionTable = 3;
        s.isBrand = false;
        s.actualGame = game;
        s.indexGame = index;
    }
    const engine::Paint& barFill() { return dynamic_cast<engine::RectShape*>(named("top_bar"))->fill(); }
    std::string logoSource() { return dynamic_cast<engine::Image*>(named("top_bar_logo"))->source(); }
    bool tap(const std::string& name) { return tapNamed(app_->engine(), name); }
    void tapAt(float x, float y) {
        app_->engine().injectTouch(engine::TouchPhase::began, x, y);
        app_->engine().injectTouch(engine::TouchPhase::ended, x, y);
    }
    void openPanel() {
        run(200); // a screen's load (the leaderboard's page) ends first
        ASSERT_TRUE(tap("menu_button_normal"));
        run(400);
        ASSERT_EQ(app_->scenes().overlayId(), scene_id::menu);
    }
    static engine::Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }
};

TEST_F(MenuPanelTest, BarsByScreenAndLook) {
    const ColorSet& orbizoom = app_->state().color[3];
    const ColorSet& blipdash = app_->state().color[2];
    struct Case {
        const char* what;
        const char* screen;
        std::function<void()> context;
        bool home;
        const char* left;
        engine::Color fill;
        const char* logo;
    } cases[] = {
        {"the home, brand look", scene_id::homeCampaign, [&] { sponsored(1, "orbizoom", 3, true); }, false,
         "menu_button_normal", rgb(230, 150, 40), "UIMainMenuLogo_11"},
        {"a side screen, brand look", scene_id::prizes, [&] { sponsored(1, "orbizoom", 3, true); }, true,
         "menu_button_normal", rgb(230, 150, 40), "UIMainMenuLogo_11"},
        {"a sponsored campaign without all its pictures", scene_id::leaderboard,
         [&] { sponsored(1, "orbizoom", 3, false); }, true, "menu_button_normal", toColor(orbizoom.menu),
         "images/orbizoom/overlay/1_menu/logo"},
        {"a built-in game", scene_id::about, [&] { builtIn("blipdash", 2); }, true, "menu_button_normal",
         toColor(blipdash.menu), "images/blipdash/overlay/1_menu/logo"},
        {"the final bar of a sponsored campaign without all its pictures", scene_id::finalLeaderboard,
         [&] { sponsored(2, "blipdash", 2, false); }, false, "btn_regresar_normal", rgb(230, 150, 40),
         "UIMainMenuLogo_12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.context();
        ASSERT_TRUE(enter(c.screen));
        EXPECT_EQ(named("home_button_normal") != nullptr, c.home);
        EXPECT_NE(named(c.left), nullptr);
        EXPECT_EQ(barFill().top, c.fill);
        EXPECT_NE(logoSource().find(c.logo), std::string::npos) << logoSource();
        // The bar's buttons come from the current game's folder in the brand look too.
        if (auto* b = dynamic_cast<engine::Button*>(named(c.left))) {
            EXPECT_TRUE(b->usesPictures());
        }
        app_->scenes().unloadScene(c.screen);
    }
}

TEST_F(MenuPanelTest, MenuButtonOpensThePanelAndItsCloseAreasCloseIt) {
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::leaderboard));
    openPanel();
    EXPECT_FALSE(app_->scenes().overlayIsModal());
    EXPECT_EQ(eventCount("Btn Menu"), 1u);
    for (const auto& row : {"Instrucciones", "Puntuaciones", "Premios", "Acerca de", "Sonidos"})
        EXPECT_TRUE(shown(row)) << row;
    // Where the menu button is, the panel's close button takes the press: no second panel.
    const engine::Rect m = named("menu_button_normal")->contentBounds();
    tapAt(m.x + m.w / 2, m.y + m.h / 2);
    run(400);
    EXPECT_EQ(app_->scenes().overlayId(), "");
    EXPECT_EQ(eventCount("Btn Menu"), 1u);

    // The strip under the plate closes at touch-down, before any release.
    openPanel();
    const float H = app_->engine().viewHeight();
    app_->engine().injectTouch(engine::TouchPhase::began, 160, H * 0.9f);
    run(400);
    EXPECT_EQ(app_->scenes().overlayId(), "");
    app_->engine().injectTouch(engine::TouchPhase::ended, 160, H * 0.9f);
    EXPECT_EQ(scene(), scene_id::leaderboard);
}

TEST_F(MenuPanelTest, ThePlateAndTheStripTakeTheTouchesBeneathThem) {
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    const engine::Rect play = named("training_normal")->contentBounds();
    const engine::Rect prizes = named("btn_prizelist_normal")->contentBounds();
    openPanel();
    tapAt(play.x + play.w / 2, play.y + play.h - 4); // on the plate, under the last row
    EXPECT_EQ(app_->scenes().overlayId(), scene_id::menu);
    tapAt(prizes.x + prizes.w / 2, prizes.y + prizes.h - 4); // on the close strip
    run(400);
    EXPECT_EQ(app_->scenes().overlayId(), "");
    EXPECT_EQ(eventCount("Play Game"), 0u);
    EXPECT_EQ(eventCount("Btn Main Prizes"), 0u);
    EXPECT_EQ(scene(), scene_id::homeCampaign);
}

TEST_F(MenuPanelTest, ARowClosesThePanelSendsItsEventAndOpensItsScreen) {
    struct Case {
        const char* row;
        const char* event;
        const char* screen;
    } cases[] = {
        {"instructions", "Btn Menu Instructions", scene_id::instructions},
        {"rating", "Btn Menu Leaderboard", scene_id::leaderboard},
        {"awards", "Btn Menu Prizes", scene_id::prizes},
        {"about", "Btn Menu About", scene_id::about},
        {"sounds", "Btn Menu Sounds", scene_id::sounds},
    };
    builtIn("orbizoom", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The row's screen goes first, as the app's screens leave, so the home's names are its own.
        app_->scenes().unloadScene(app_->scenes().currentSceneId());
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        openPanel();
        ASSERT_TRUE(tap(c.row));
        // Gone at once, and the event out before the next screen is shown.
        EXPECT_EQ(app_->scenes().overlay(), nullptr);
        EXPECT_EQ(eventNames().back(), c.event);
        EXPECT_TRUE(runUntilScene(c.screen));
        EXPECT_FALSE(app_->scenes().isLoaded(scene_id::homeCampaign));
        EXPECT_EQ(app_->state().actualGame, "orbizoom"); // the context is left as it is
    }
}

TEST_F(MenuPanelTest, ARowNamingTheShownScreenClosesThePanelAndStays) {
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::leaderboard));
    engine::Scene* shownScreen = app_->scenes().currentScene();
    openPanel();
    ASSERT_TRUE(tap("rating"));
    run(400);
    EXPECT_EQ(app_->scenes().overlay(), nullptr);
    EXPECT_EQ(app_->scenes().currentScene(), shownScreen);
    EXPECT_EQ(eventCount("Btn Menu Leaderboard"), 1u);
    int bars = 0;
    app_->engine().visit([&](engine::DisplayObject& o, int) { bars += o.name() == "top_bar"; });
    EXPECT_EQ(bars, 1);
    openPanel(); // still usable
}

TEST_F(MenuPanelTest, LeavingTheScreenClosesThePanel) {
    builtIn("munchora", 1);
    struct Case {
        const char* screen;
        const char* button;
        const char* next;
        const char* event;
    } cases[] = {
        {scene_id::leaderboard, "home_button_normal", scene_id::homeCampaign, "Btn Home Campaigns"},
        {scene_id::homeCampaign, "btn_regresar_normal", scene_id::loading, "Go Home Campaigns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        ASSERT_TRUE(enter(c.screen));
        openPanel();
        // The bar beside the plate stays usable while the panel is open.
        ASSERT_TRUE(tap(c.button));
        EXPECT_TRUE(runUntilScene(c.next));
        EXPECT_EQ(app_->scenes().overlay(), nullptr);
        EXPECT_EQ(eventCount(c.event), 1u);
        app_->scenes().changeScene(scene_id::home);
        run(200);
    }
    EXPECT_EQ(app_->scenes().currentScene()->params(), nlohmann::json());
}

} // namespace
} // namespace plinkora::testing
