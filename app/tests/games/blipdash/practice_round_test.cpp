// The practice round: what it does otherwise than the blipdash round (one table), its end
// overlay back to the startup loader, and its analytics, kept but never sent.
#include "blipdash_fixture.hpp"

#include "app/games/blipdash/practice_end_overlay.hpp"

namespace plinkora {
namespace {

using namespace blipdash;
using testing::BlipdashFixture;
using Type = engine::PlatformEvent::Type;

// Adds a sponsored campaign and two lookups into the display tree, by which the tests tell
// campaign pictures from built-in ones and reach objects by name.
class PracticeRound : public BlipdashFixture {
  protected:
    // A sponsored campaign with all its pictures, as after a forced log-out.
    void campaignPictures() {
        // The pictures and the ticked tutorial both use campaign id 101: each file name is a key
        // followed by the id, as in obj11_101. The tutorial is ticked so that it does not stand
        // between the test and the round.
        CampaignRecord& r = sponsoredContext(GameKind::blipdash);
        r.bgEffect = "slide_up";
        r.numOfBackgrounds = 1;
        for (const char* key : {"obj11_", "obj21_", "obj31_", "obj41_", "obj51_", "obj61_", "obj71_",
                                "UIBarraDeEstado_", "EndSprite_", "UIGameSceneBackground_", "fondo_1_"})
            writePicture(std::string(key) + "101");
        tickTutorial("101");
    }
    // A null pointer or an object that is no Image gives "(none)", which contains no picture name.
    // A missing object thus shows up as a failed comparison and not as a crash.
    std::string sourceOf(const engine::DisplayObject* o) {
        const auto* image = dynamic_cast<const engine::Image*>(o);
        return image ? image->source() : std::string("(none)");
    }
    // Searches the whole tree and returns the last match in visiting order, or null. Detached
    // objects are skipped, so one left over from a scene that has gone cannot pass for a live one.
    engine::DisplayObject* named(const std::string& name) {
        engine::DisplayObject* found = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && !o.detachedFromStage()) found = &o;
        });
        return found;
    }
};

// Every point where the two rounds differ, for a sponsored campaign whose pictures are all there.
TEST_F(PracticeRound, DiffersFromTheBlipdashRoundInTheseAspectsOnly) {
    // Holds the points on which the two games are compared. The same steps run for both, and a
    // field that is equal in both rows, such as tutorialShown, marks behaviour they share.
    struct Seen {
        bool tutorialShown;
        bool actualSceneIsRound;
        bool effectRuns;
        bool campaignDot;        // a blue dot spawned outside a power
        bool campaignDotInPower; // one spawned while a flash runs
        bool campaignPowerUps;
        bool campaignNoticeColour;
        float shadowSize, shadowAlpha, shadowDx, shadowDy;
        const char* afterExplosion;
        bool shareCountReset;
    };
    struct Case {
        GameKind game;
        Seen seen;
    } cases[] = {
        {GameKind::blipdash,
         {false, true, true, true, true, true, true, 17.25f, 0.7f, 0, 0, scene_id::secondChance, false}},
        {GameKind::practice,
         {false, false, false, false, true, false, false, 17, 1, 0.01f, 0.008f, scene_id::practiceEnd, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(roundRules(c.game).gameId + std::string(c.game == GameKind::practice ? " practice" : ""));
        // Both games run in one test, so each starts from a new state. Otherwise the flags and
        // pictures of the first would carry into the second.
        fresh();
        campaignPictures();
        // A marker value: it is still there after entering if the round leaves actualScene alone,
        // as the practice round is expected to.
        state().actualScene = "before";
        state().lives = 0;
        // The campaign's third colour, 10/200/30, is compared further down with the power notice.
        // The paint holds fractions, so each channel is divided by 255 there.
        writeDoc("jsonSkin", R"({"Campaigns":[{"Campaign":{"MainAssets":{"UIGameColorBase":)"
                             R"({"UIThirdColor":[{"red":10,"green":200,"blue":30}]}}}}]})");
        // These parameters must come out unchanged on the overlay after the explosion, including
        // someKey, which the test adds just to see it passed through.
        enter(c.game, {{"isConnected", c.game != GameKind::practice},
                       {"someKey", "Conectado"},
                       {"mode", c.game != GameKind::practice}});
        const Seen& s = c.seen;
        EXPECT_EQ(bd()->tutorialShowing(), s.tutorialShown);
        EXPECT_EQ(state().actualScene == scene_id::blipdashRound, s.actualSceneIsRound);
        const auto shadow = bd()->instructions()->shadow();
        ASSERT_NE(shadow, nullptr);
        EXPECT_FLOAT_EQ(shadow->size(), s.shadowSize);
        EXPECT_FLOAT_EQ(shadow->alpha(), s.shadowAlpha);
        // The text sits at 0.5 of the width and 0.45 of the height, and the offsets are fractions
        // of the screen too. The practice shadow lies at 0.51 and 0.458, the blipdash shadow
        // exactly behind its text.
        EXPECT_FLOAT_EQ(shadow->x(), (0.5f + s.shadowDx) * W());
        EXPECT_FLOAT_EQ(shadow->y(), (0.45f + s.shadowDy) * H());
        EXPECT_EQ(shadow->fill().top, (engine::Color{0, 0, 0, 1}));
        EXPECT_EQ(bd()->instructions()->text()->fill().top, (engine::Color{1, 1, 1, 1}));
        // Player, enemies, HUD bar, background and explosion: the campaign's in both.
        EXPECT_EQ(sourceOf(bd()->player().get()).find("obj11_101") != std::string::npos, true);
        EXPECT_NE(sourceOf(named("hud_bar")).find("UIBarraDeEstado_101"), std::string::npos);
        EXPECT_NE(sourceOf(named("round_background")).find("UIGameSceneBackground_101"), std::string::npos);
        holdPlayer();
        // Looked at after the player is held, since play has begun by then. For the practice round
        // the scroller must still be idle, although the campaign names an effect.
        EXPECT_EQ(bd()->background().scrollerRunning(), s.effectRuns);
        bd()->world().setGravity(0, 0);
        const auto enemy = field().spawn(DropKind::enemy, 40, 100);
        EXPECT_NE(sourceOf(enemy.get()).find("obj31_101"), std::string::npos);
        // This dot has to be spawned before the flash is touched. The one spawned afterwards shows
        // the campaign picture in both games, so a later spawn would hide the difference.
        const auto dot = field().spawn(DropKind::plus, 40, 100);
        EXPECT_EQ(sourceOf(dot.get()).find("obj21_101") != std::string::npos, s.campaignDot);
        const auto shield = field().spawn(DropKind::shield, 100, 100);
        EXPECT_EQ(sourceOf(shield.get()).find("obj51_101") != std::string::npos, s.campaignPowerUps);
        const auto flash = field().spawn(DropKind::flash, 160, 100);
        EXPECT_EQ(sourceOf(flash.get()).find("obj61_101") != std::string::npos, s.campaignPowerUps);
        const auto half = field().spawn(DropKind::half, 220, 100);
        EXPECT_EQ(sourceOf(half.get()).find("obj71_101") != std::string::npos, s.campaignPowerUps);
        field().playerTouched(*flash);
        const auto inPower = field().spawn(DropKind::plus, 40, 100);
        EXPECT_EQ(sourceOf(inPower.get()).find("obj21_101") != std::string::npos, s.campaignDotInPower);
        // Read after the flash has been touched, when the notice for that power has its text and
        // colour.
        const engine::Paint notice = field().powerNotice().text()->fill();
        EXPECT_EQ(notice.top == (engine::Color{10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 1}), s.campaignNoticeColour)
            << notice.top.r << " " << notice.top.g;
        // Set to true beforehand so that a reset can be seen. The blipdash round must leave it
        // true, the practice round must turn it to false.
        state().shareCount = true;
        // Lifting the finger where the player stands ends the round, and the explosion then leads
        // to the overlay named in the case.
        lift(bd()->player()->x(), bd()->player()->y());
        ASSERT_TRUE(runUntilOverlay(s.afterExplosion));
        EXPECT_EQ(scenes().overlay()->params(), (engine::SceneParams{{"isConnected", c.game != GameKind::practice},
                                                                     {"someKey", "Conectado"},
                                                                     {"mode", c.game != GameKind::practice}}));
        // The share flag is checked once the round has been unloaded and the scene change has
        // settled, so a reset made on leaving is counted as well.
        scenes().unloadScene(scene());
        settle();
        EXPECT_EQ(state().shareCount, !s.shareCountReset);
    }
}

TEST_F(PracticeRound, AQuickTouchLosesAtOnceAndTerminarLeavesOnceForTheStartupLoader) {
    enterPractice();
    EXPECT_FALSE(bd()->tutorialShowing());
    EXPECT_TRUE(bd()->takesTouches());
    // No frames run between press and release, so the round ends with a score of 0. That zero must
    // reach both the analytics values and the user data.
    down(100, 200);
    lift(100, 200);
    ASSERT_TRUE(runUntilOverlay(scene_id::practiceEnd));
    EXPECT_TRUE(scenes().overlayIsModal());
    EXPECT_EQ(values()["Score"], 0);
    EXPECT_EQ(state().userData.score, 0);
    settle();
    // The overlay: its veil rises to 0.75, the title and the one button.
    const auto* veil = named("practice_end_veil");
    ASSERT_NE(veil, nullptr);
    // The veil fades in, so its alpha is checked after the fade has had 300 ms to finish.
    run(300);
    EXPECT_FLOAT_EQ(veil->alpha(), 0.75f);
    bool title = false, label = false;
    // Title and label are looked up by their text anywhere in the tree. The |= keeps a hit when
    // later objects do not match.
    app().engine().visit([&](engine::DisplayObject& o, int) {
        title |= o.text() == kPracticeEndTitle;
        label |= o.text() == kPracticeEndButton;
    });
    EXPECT_TRUE(title);
    EXPECT_TRUE(label);
    const auto* button = named(kPracticeEndButtonId);
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->contentBounds().w, 230);
    EXPECT_FLOAT_EQ(button->contentBounds().h, 50);
    // The bounds give the upper edge, and adding 25, half of the height of 50, gives the centre.
    EXPECT_NEAR(button->contentBounds().y + 25, 0.64f * H(), 0.01);
    // The back key is still the round's.
    EXPECT_TRUE(platformEvent(Type::key, "back", "up"));
    EXPECT_EQ(overlay(), scene_id::practiceEnd);
    // A resume while it is up only counts and alerts.
    platformEvent(Type::resume);
    EXPECT_EQ(counter("Resume in Game"), 1);
    ASSERT_TRUE(alert().has_value());
    app().systemUi().alerts().press("OK");
    ASSERT_TRUE(tapNamed(kPracticeEndButtonId));
    // The round and its overlay go at once; a second release finds nothing to press.
    EXPECT_FALSE(scenes().isLoaded(scene_id::practiceRound));
    EXPECT_FALSE(tapNamed(kPracticeEndButtonId));
    // Unloading happened within the tap, but the startup loader becomes the current scene only
    // after the change has settled.
    settle();
    EXPECT_EQ(scene(), scene_id::loading);
    EXPECT_FALSE(scenes().isLoaded(scene_id::practiceRound));
    EXPECT_FALSE(state().isOut);
    EXPECT_FALSE(state().resume);
    // Back in: a fresh round with a new instruction layer and a working button.
    enterPractice();
    EXPECT_EQ(field().score(), 0);
    EXPECT_TRUE(bd()->instructions()->shown());
    // The second round is played to its end too, because a button or flag left used up by the
    // first would show only on another tap.
    holdPlayer();
    lift(bd()->player()->x(), bd()->player()->y());
    ASSERT_TRUE(runUntilOverlay(scene_id::practiceEnd));
    settle();
    ASSERT_TRUE(tapNamed(kPracticeEndButtonId));
    settle();
    EXPECT_EQ(scene(), scene_id::loading);
}

TEST_F(PracticeRound, ResumingBeforeTheFirstTouchBringsTheEndOverlay) {
    enterPractice();
    platformEvent(Type::resume);
    ASSERT_TRUE(alert().has_value());
    EXPECT_EQ(alert()->text, "El que se fue a la villa, perdió su silla y tú tu juego :(");
    // Without a first touch there is no player to explode, yet the round has to reach its end
    // overlay, even with the alert still open.
    EXPECT_EQ(bd()->player(), nullptr);
    ASSERT_TRUE(runUntilOverlay(scene_id::practiceEnd));
    EXPECT_EQ(values()["Init_Game"], "");
    // Play never began, so no enemy time may be recorded and the dot timer must not be running
    // behind the overlay.
    EXPECT_FALSE(values().contains("time_enemies_destroy0"));
    EXPECT_FALSE(field().dotTimerRunning());
}

TEST_F(PracticeRound, NeverContinuedNorRestarted) {
    enterPractice();
    holdPlayer();
    lift(bd()->player()->x(), bd()->player()->y());
    ASSERT_TRUE(runUntilOverlay(scene_id::practiceEnd));
    // Both calls are made directly on the finished round. Neither may bring back a player, replace
    // the scene or count a reset, since a practice round can only be left through its overlay.
    bd()->codeGame();
    EXPECT_EQ(bd()->player(), nullptr);
    bd()->rebootScene();
    settle();
    EXPECT_EQ(scene(), scene_id::practiceRound);
    EXPECT_EQ(counter("Reset Game"), 0);
}

// Practice mode: nothing goes to the analytics service, the game values stay in the facade
// after the round and go out with the next game event once practice mode is cleared.
TEST_F(PracticeRound, AnalyticsAreKeptButNeverSentInPracticeMode) {
    enterPractice();
    holdPlayer();
    // The half power cuts the score of 15 to 7.5, a value no plain start would give, so it can be
    // recognised in the event sent later.
    field().setScore(15);
    field().playerTouched(*field().spawn(DropKind::half, 250, 100));
    platformEvent(Type::key, "back", "up");
    lift(bd()->player()->x(), bd()->player()->y());
    ASSERT_TRUE(runUntilOverlay(scene_id::practiceEnd));
    settle();
    ASSERT_TRUE(tapNamed(kPracticeEndButtonId));
    settle();
    // Checked after the round has been left, so that requests sent on the way out would be caught
    // as well.
    EXPECT_EQ(requestCount("/track"), 0u);
    EXPECT_EQ(requestCount("/engage"), 0u);
    EXPECT_FALSE(app().mixpanelClient().initialized());
    EXPECT_EQ(values()["Score"], 7.5);
    EXPECT_EQ(counter("Back Key Pressed"), 1);
    // The next real game's event carries them.
    state().isDebug = false;
    app().mixpanel().init();
    app().mixpanel().sendGameEvents();
    run(100);
    const auto sent = requestsTo("/track");
    // Must hold before sent[0] is read. Exactly one request also shows that the practice round
    // left no event queued.
    ASSERT_EQ(sent.size(), 1u);
    const auto data = testing::analyticsData(sent[0].body);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ((*data)["event"], "Playing_blipdash");
    EXPECT_EQ((*data)["properties"]["Score"], 7.5);
    EXPECT_EQ((*data)["properties"]["Back Key Pressed"], 1);
}

} // namespace
} // namespace plinkora
