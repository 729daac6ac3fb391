// The side screens of the menu panel: the instructions pager's thresholds, ends, cancel and
// indicator with the fallback of a missing downloaded page; the prize list or its notice by
// look; the about screen's buttons; the sound switches and their events.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/core/sounds.hpp"
#include "app/screens/menus/instructions_scene.hpp"

#include "engine/image.hpp"
#include "engine/widgets/system_ui.hpp"

namespace plinkora::testing {
namespace {

// Enters the instructions, prizes, about and sound screens in a real App and checks what they show
// and what their taps do. SetUp loads two campaigns: the first has pages, prizes and a legal
// button, the second has an empty caption and no prizes. A test then picks a context with
// sponsored() or builtIn(), which only write the shared state, and enters a scene. That order
// matters, because the choice must be in place before the screen is built. Tests that visit a
// scene more than once unload it in between.
class SideScreensTest : public CampaignFixture {
  protected:
    void SetUp() override {
        storeEmailAccount(true);
        makeApp();
        nlohmann::json pages = nlohmann::json::array();
        // Only three pages are given although the pager has five, which leaves pages 4 and 5 to
        // the fallback pictures.
        for (int k = 1; k <= 3; ++k)
            pages.push_back({{"assetretina", "http://pictures.test/i" + std::to_string(k) + ".png"}});
        nlohmann::json prizes = nlohmann::json::array(
            {{{"Name", "Bicicleta"}, {"Description", "Rodada 26"}, {"ImgRetina", "http://pictures.test/p1.png"}},
             {{"Name", "Audífonos"}, {"Description", "Con estuche"}, {"ImgRetina", "http://pictures.test/p2.png"}}});
        // The order here gives the places that sponsored() takes: campaign 31 is place 1 and
        // campaign 32 is place 2.
        loadCampaigns({campaign("31", "Active", "blipdash",
                                {{"Instrucciones", pages},
                                 {"Prizes", prizes},
                                 {"GameTexts",
                                  {{"LegalesButtonText", "Bases del reto"},
                                   {"LegalesButtonUrl", "https://reto.test/bases.html"}}}}),
                       campaign("32", "Active", "munchora", {{"GameTexts", {{"LegalesButtonText", ""}}}})});
        // The pictures must be stored before the removal below; the other way round, the second
        // prize's picture would be back and its placeholder would never show.
        storeAllPictures();
        // The second prize's picture did not come.
        std::filesystem::remove(root_ / "docs" / "Prize2_31");
        app_->mixpanel().init();
    }
    // Places count from 1, so place 1 reads campaign[0]; a place of 0 would wrap round to a huge
    // index. The campaign must have its id and game type set, since both are dereferenced. With
    // isImage false the campaign stays selected but the screens take the game's look.
    void sponsored(int place, bool isImage = true) {
        SharedState& s = app_->state();
        const CampaignRecord& r = s.json.campaign[static_cast<std::size_t>(place) - 1];
        s.positionTable = place;
        s.isBrand = true;
        s.isImage = isImage;
        s.campaignID = *r.id;
        s.actualGame = *r.typeOfGame;
        s.indexGame = r.indexGame;
    }
    // Leaves positionTable and campaignID as they were, so after sponsored(2) campaign 32 is still
    // noted there while isBrand says that no campaign applies.
    void builtIn() {
        SharedState& s = app_->state();
        s.isBrand = false;
        s.isImage = true;
        s.actualGame = "orbizoom";
        s.indexGame = 3;
    }
    SlideView& pager() {
        // The cast is dereferenced at once, so the instructions scene must already be loaded; the
        // tests assert enter() first. The reference is good only while that scene stays loaded.
        return *dynamic_cast<InstructionsScene*>(app_->scenes().loadedScene(scene_id::instructions))->pager();
    }
    // A negative dx drags left, towards later pages. For -41 the finger goes from 160 through
    // 139.5 to 119 and is released there. The 450 ms afterwards let the pages come to rest, so
    // callers can compare exact positions.
    void swipe(float dx, engine::TouchPhase end = engine::TouchPhase::ended) {
        engine::Engine& e = app_->engine();
        const float y = e.viewHeight() / 2;
        e.injectTouch(engine::TouchPhase::began, 160, y);
        e.injectTouch(engine::TouchPhase::moved, 160 + dx / 2, y);
        e.injectTouch(engine::TouchPhase::moved, 160 + dx, y);
        e.injectTouch(end, 160 + dx, y);
        run(450);
    }
    std::string pageSource(int n) {
        // A page that is not an image gives an empty source, so a search in it fails the
        // expectation instead of crashing.
        auto* img = dynamic_cast<engine::Image*>(pager().page(n));
        return img ? img->source() : "";
    }
};

TEST_F(SideScreensTest, PagerTurnsOnlyPastFortyUnitsAndNeverPastItsEnds) {
    sponsored(1);
    ASSERT_TRUE(enter(scene_id::instructions));
    SlideView& p = pager();
    // Three downloaded pages; the game's own pictures stand in for pages 4 and 5.
    EXPECT_EQ(p.pageCount(), 5);
    // The stored name carries the page number and then the campaign id.
    EXPECT_NE(pageSource(3).find("Instrucciones_3_31"), std::string::npos);
    EXPECT_NE(pageSource(4).find("images/blipdash/scene/4_instructions/tutorial_4"), std::string::npos);
    struct Step {
        float dx;
        int page; // after the swipe
    } steps[] = {
        {40, 1},  {-40, 1},                                 // exactly 40 snaps back, either way
        {41, 1},                                            // nothing before page 1
        {-41, 2}, {-120, 3}, {-41, 4}, {-41, 5}, {-200, 5}, // nothing after page 5
        {41, 4},  {200, 3},
    };
    // The steps run on one pager, so each starts on the page where the last one ended. Length
    // beyond the threshold adds nothing: -120 goes only from 2 to 3, and 200 only from 4 to 3.
    for (const Step& s : steps) {
        swipe(s.dx);
        EXPECT_EQ(p.current(), s.page) << "after " << s.dx;
        EXPECT_EQ(p.shownMarker(), s.page);
        // The current page rests at the centre, its neighbours beyond the edges.
        EXPECT_FLOAT_EQ(p.page(s.page)->x(), p.centreX());
        if (s.page > 1) {
            EXPECT_FLOAT_EQ(p.page(s.page - 1)->x(), p.leftRestX());
        }
        if (s.page < 5) {
            EXPECT_FLOAT_EQ(p.page(s.page + 1)->x(), p.rightRestX());
        }
    }
    // A cancelled touch that dragged far still turns the page, then settles.
    swipe(-80, engine::TouchPhase::cancelled);
    // The table left the pager on page 3, so page 4 means the cancelled drag of 80 counted as one
    // turn.
    EXPECT_EQ(p.current(), 4);
    EXPECT_FLOAT_EQ(p.page(4)->x(), p.centreX());
    // While the finger moves only the neighbours follow it.
    engine::Engine& e = app_->engine();
    // The touch is injected by hand because swipe() would release it, and these positions exist
    // only while the finger is down. Moving from 200 to 170 shifts both neighbours by -30.
    e.injectTouch(engine::TouchPhase::began, 200, 300);
    e.injectTouch(engine::TouchPhase::moved, 170, 300);
    EXPECT_FLOAT_EQ(p.page(4)->x(), p.centreX());
    EXPECT_FLOAT_EQ(p.page(5)->x(), p.rightRestX() - 30);
    EXPECT_FLOAT_EQ(p.page(3)->x(), p.leftRestX() - 30);
    e.injectTouch(engine::TouchPhase::ended, 170, 300);
    // A drag of 30 is under the threshold, so page 4 stays current and its neighbour goes back to
    // its rest position.
    run(450);
    EXPECT_FLOAT_EQ(p.page(5)->x(), p.rightRestX());
}

TEST_F(SideScreensTest, AGameLookPagerShowsTheGamesOwnPages) {
    sponsored(1, false); // a campaign whose pictures are not all present: the game look
    ASSERT_TRUE(enter(scene_id::instructions));
    // Pages 1 to 3 also have downloaded pictures in this campaign, so finding the game's files
    // here shows that isImage alone switches the look.
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(pageSource(n).find("images/blipdash/scene/4_instructions/tutorial_" + std::to_string(n)),
                  std::string::npos);
}

TEST_F(SideScreensTest, PrizeListOrNoticeByLook) {
    struct Case {
        const char* what;
        // Held as a function so that the state is set inside the loop, just before the scene is
        // entered, and not while the table is built.
        std::function<void()> context;
        bool list;
    } cases[] = {
        {"brand look with prizes", [&] { sponsored(1); }, true},
        {"pictures missing", [&] { sponsored(1, false); }, false},
        {"no prizes", [&] { sponsored(2); }, false},
        {"built-in game", [&] { builtIn(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.context();
        ASSERT_TRUE(enter(scene_id::prizes));
        EXPECT_TRUE(shown("PREMIOS"));
        // Comparing with c.list checks both directions: the list must come without the notice, and
        // the notice without the list.
        EXPECT_EQ(shown("Bicicleta"), c.list);
        EXPECT_EQ(shown("Rodada 26"), c.list);
        EXPECT_EQ(shown("LO SENTIMOS, POR EL MOMENTO NO"), !c.list);
        EXPECT_EQ(shown("TENEMOS CAMPAÑAS DISPONIBLES."), !c.list);
        EXPECT_EQ(shown("ESPÉRALO PRÓXIMAMENTE..."), !c.list);
        if (c.list) {
            EXPECT_NE(dynamic_cast<engine::Image*>(named("prize_picture_1"))->source().find("Prize1_31"),
                      std::string::npos);
            // A missing prize picture shows the app's own.
            EXPECT_NE(dynamic_cast<engine::Image*>(named("prize_picture_2"))->source().find("prize_placeholder"),
                      std::string::npos);
        }
        // Without this the next case could meet the scene built for the previous context.
        app_->scenes().unloadScene(scene_id::prizes);
    }
}

TEST_F(SideScreensTest, AboutOpensTheLegalPages) {
    struct Case {
        const char* what;
        std::function<void()> context;
        // Unlike the prize list, this button depends on the campaign and its caption and not on
        // isImage, hence true for the second case.
        bool campaignButton;
    } cases[] = {
        {"brand look", [&] { sponsored(1); }, true},
        {"pictures missing: the button still shows", [&] { sponsored(1, false); }, true},
        {"an empty caption", [&] { sponsored(2); }, false},
        {"built-in game", [&] { builtIn(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.context();
        ASSERT_TRUE(enter(scene_id::about));
        EXPECT_TRUE(shown("LEGALES PLINKORA"));
        EXPECT_EQ(named("legalsBrand") != nullptr, c.campaignButton);
        ASSERT_TRUE(tapNamed(app_->engine(), "legales"));
        // back() is the latest address opened, so it has to be read after each tap and before the
        // next one.
        EXPECT_EQ(ui_->openedUrls().back(), app_->settings().legalPageUrl);
        if (c.campaignButton) {
            ASSERT_TRUE(tapNamed(app_->engine(), "legalsBrand"));
            EXPECT_EQ(ui_->openedUrls().back(), "https://reto.test/bases.html");
        }
        app_->scenes().unloadScene(scene_id::about);
    }
}

TEST_F(SideScreensTest, SwitchesFlipTheSoundSwitchesAndLastAcrossVisits) {
    builtIn();
    Sounds& sounds = app_->sounds();
    ASSERT_TRUE(enter(scene_id::sounds));
    EXPECT_TRUE(named("music_on")->visible());
    EXPECT_FALSE(named("music_off")->visible());
    // Each switch is a pair of objects of which one is visible; tapping the "on" one turns the
    // sound off.
    ASSERT_TRUE(tapNamed(app_->engine(), "music_on"));
    EXPECT_FALSE(sounds.isMusic);
    ASSERT_TRUE(tapNamed(app_->engine(), "vibration_on"));
    EXPECT_FALSE(sounds.isEffects);
    app_->scenes().unloadScene(scene_id::sounds);
    // The second visit builds the screen again, so the visible half must come from the kept switch
    // value.
    ASSERT_TRUE(enter(scene_id::sounds));
    EXPECT_TRUE(named("music_off")->visible());
    EXPECT_FALSE(named("music_on")->visible());
    ASSERT_TRUE(tapNamed(app_->engine(), "music_off"));
    EXPECT_TRUE(sounds.isMusic);
    run(100);
    // An event names the state being switched to, so tapping music_on gives "Btn Music Off". The
    // list is in tap order.
    const std::vector<std::string> want = {"Btn Music Off", "Btn Vibrates Off", "Btn Music On"};
    std::vector<std::string> got;
    // Only names that begin with "Btn " are compared, so other events sent along the way do not
    // matter.
    for (const auto& name : eventNames())
        if (name.rfind("Btn ", 0) == 0) got.push_back(name);
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace plinkora::testing
