// The tutorial gate (its document, its fades, its pictures) and the sponsored backdrops
// (the mask's layers and slide, the slide_up wrap).
#include "round_fixture.hpp"

#include "app/games/round/sponsored_background.hpp"
#include "app/games/round/tutorial_gate.hpp"

#include "engine/widgets/switch.hpp"

#include <cmath>
#include <set>

namespace plinkora {
namespace {

using testing::RoundFixture;

class Gate : public RoundFixture {
  protected:
    engine::Switch* checkbox() {
        engine::Switch* found = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == kTutorialCheckboxId && !o.detachedFromStage()) found = dynamic_cast<engine::Switch*>(&o);
        });
        return found;
    }
    engine::DisplayObject* named(const std::string& name) {
        engine::DisplayObject* found = nullptr;
        app().engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && !o.detachedFromStage()) found = &o;
        });
        return found;
    }
};

TEST_F(Gate, DocumentDecidesWhetherTheTutorialShows) {
    struct Case {
        const char* what;
        std::optional<std::string> doc;
        bool shows;
    } cases[] = {
        {"absent", std::nullopt, true},
        {"empty", "", true},
        {"false", "false", true},
        {"true", "true", false},
        {"true with a newline", "true\n", true},
        {"TRUE", "TRUE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        builtInContext(GameKind::munchora);
        if (c.doc) writeDoc("tutorial_0", *c.doc);
        enter(GameKind::munchora);
        EXPECT_EQ(round()->tutorialShowing(), c.shows);
        EXPECT_EQ(named("connect") != nullptr, c.shows);
    }
}

TEST_F(Gate, CheckboxWritesItsStateAtEveryPressAndNeverOtherwise) {
    builtInContext(GameKind::blipdash);
    enter(GameKind::blipdash);
    ASSERT_NE(checkbox(), nullptr);
    EXPECT_FALSE(checkbox()->isOn());
    EXPECT_EQ(readDoc("tutorial_1"), std::nullopt); // showing it writes nothing
    ASSERT_TRUE(tapNamed(kTutorialCheckboxId));
    EXPECT_EQ(readDoc("tutorial_1"), "true");
    EXPECT_TRUE(round()->tutorialShowing()); // it does not close the tutorial
    ASSERT_TRUE(tapNamed(kTutorialCheckboxId));
    EXPECT_EQ(readDoc("tutorial_1"), "false");
    // Each game and campaign keeps its own document.
    EXPECT_EQ(readDoc("tutorial_0"), std::nullopt);
    EXPECT_EQ(readDoc("tutorial_2"), std::nullopt);

    // Ticked and closed: the next entry of this game skips it, the other games do not.
    ASSERT_TRUE(tapNamed(kTutorialCheckboxId));
    scenes().unloadScene(scene());
    enter(GameKind::blipdash);
    EXPECT_FALSE(round()->tutorialShowing());
    scenes().unloadScene(scene());
    builtInContext(GameKind::munchora);
    enter(GameKind::munchora);
    EXPECT_TRUE(round()->tutorialShowing());
}

TEST_F(Gate, RefusedCampaignIdWritesNothing) {
    for (const char* id : {"../escape", "a/b", "x\\y"}) {
        SCOPED_TRACE(id);
        fresh();
        sponsoredContext(GameKind::munchora, id);
        enter(GameKind::munchora);
        ASSERT_TRUE(round()->tutorialShowing());
        auto files = [this] {
            std::set<std::string> names;
            for (const auto& f : std::filesystem::recursive_directory_iterator(root_))
                names.insert(f.path().string());
            return names;
        };
        const auto before = files();
        ASSERT_TRUE(tapNamed(kTutorialCheckboxId));
        EXPECT_TRUE(checkbox()->isOn());
        EXPECT_EQ(files(), before); // no document, no folder
    }
}

TEST_F(Gate, NextIgnoresPressesWhileAPageFades) {
    // Blipdash: two quick presses leave page 2 showing.
    builtInContext(GameKind::blipdash);
    enter(GameKind::blipdash);
    TutorialGate* gate = round()->tutorial();
    ASSERT_TRUE(tapNamed("connect"));
    ASSERT_TRUE(tapNamed("connect"));
    EXPECT_EQ(gate->pageStep(), 1);
    run(1300); // 600 out, 600 in
    EXPECT_TRUE(gate->showing());
    ASSERT_NE(named("tutorial_page_2"), nullptr);
    EXPECT_EQ(named("tutorial_page_2")->alpha(), 1.f);
    EXPECT_EQ(named("tutorial_page_1")->alpha(), 0.f);
    // A double press on the last page closes it once, after its 1000 ms fade.
    ASSERT_TRUE(tapNamed("connect"));
    ASSERT_TRUE(tapNamed("connect"));
    run(900);
    EXPECT_TRUE(gate->showing());
    run(200);
    EXPECT_FALSE(gate->showing());
    EXPECT_EQ(named("connect"), nullptr);
    EXPECT_EQ(named(kTutorialCheckboxId), nullptr);
    EXPECT_EQ(named("tutorial_veil"), nullptr);
    // Faded pages stay in the view, invisible.
    ASSERT_NE(named("tutorial_page_2"), nullptr);
    EXPECT_EQ(named("tutorial_page_2")->alpha(), 0.f);
}

TEST_F(Gate, LookPerGame) {
    builtInContext(GameKind::munchora);
    const float W = 320, H = 568;
    const TutorialLook m = tutorialLook(GameKind::munchora, state(), app().engine());
    EXPECT_EQ(m.veilAlpha, 0.9f);
    ASSERT_EQ(m.pages.size(), 1u);
    EXPECT_EQ(m.pages[0].picture, "images/munchora/scene/3_game/buenos@2x.png");
    EXPECT_FLOAT_EQ(m.pages[0].width, 0.9f * W);
    EXPECT_FLOAT_EQ(m.pages[0].height, 0.88f * W);
    EXPECT_EQ(m.nextNormal, "images/munchora/scene/3_game/btn_next_normal@2x.png");
    const TutorialLook b = tutorialLook(GameKind::blipdash, state(), app().engine());
    EXPECT_EQ(b.veilAlpha, 0.5f);
    ASSERT_EQ(b.pages.size(), 2u);
    EXPECT_EQ(b.pages[1].picture, "images/blipdash/scene/3_game/malos@2x.png");
    EXPECT_FLOAT_EQ(b.pages[0].y, 0.35f * H);
    EXPECT_FLOAT_EQ(b.pages[1].y, 0.55f * H);
    EXPECT_TRUE(b.pages[1].hiddenAtFirst);
    EXPECT_EQ(b.pages[1].fadeOutMs, 1000);
    const TutorialLook o = tutorialLook(GameKind::orbizoom, state(), app().engine());
    EXPECT_EQ(o.pages[0].picture, "images/orbizoom/scene/3_game/buenos@2x.png");
}

// A sponsored campaign whose pictures are not all present: munchora keeps the campaign's
// backdrop but shows the built-in page; blipdash the other way round.
TEST_F(Gate, PicturesOfASponsoredCampaignWithPicturesMissing) {
    for (GameKind game : {GameKind::munchora, GameKind::blipdash}) {
        SCOPED_TRACE(roundRules(game).gameId);
        fresh();
        CampaignRecord& r = sponsoredContext(game);
        r.bgEffect = "mask";
        state().isImage = false;
        for (const char* pic : {"UIGameSceneBackground_101", "tutorial_1_101", "tutorial_2_101", "fondo_1_101",
                                "fondo_2_101", "fondo_3_101", "fondo_4_101", "fondo_5_101"})
            writePicture(pic);
        enter(game);
        const TutorialLook look = tutorialLook(game, state(), app().engine());
        SponsoredBackground& bg = round()->background();
        ASSERT_NE(bg.picture(), nullptr);
        if (game == GameKind::munchora) {
            EXPECT_EQ(look.pages[0].base, engine::ImageBase::resource);
            EXPECT_NE(bg.picture()->source().find("UIGameSceneBackground_101"), std::string::npos);
            EXPECT_EQ(bg.effect(), "mask");
        } else {
            EXPECT_EQ(look.pages[0].picture, "tutorial_1_101");
            EXPECT_EQ(look.pages[1].picture, "tutorial_2_101");
            EXPECT_EQ(look.pages[0].base, engine::ImageBase::documents);
            EXPECT_EQ(bg.picture()->source().find("UIGameSceneBackground_101"), std::string::npos);
            EXPECT_EQ(bg.effect(), "");
        }
    }
}

TEST(MaskDie, DeathSequence) {
    struct Case {
        int die, layer;
    } cases[] = {{1, 5}, {2, 3}, {3, 4}, {4, 5}, {5, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(maskBottomLayer(c.die), c.layer) << "die " << c.die;
}

TEST_F(Gate, MaskLayersAndTheirSlide) {
    CampaignRecord& r = sponsoredContext(GameKind::munchora);
    r.bgEffect = "mask";
    tickTutorial("101");
    for (const char* pic :
         {"UIGameSceneBackground_101", "fondo_1_101", "fondo_2_101", "fondo_3_101", "fondo_4_101", "fondo_5_101"})
        writePicture(pic);
    enter(GameKind::munchora); // the placeholder starts play, and the effect, at once
    SponsoredBackground& bg = round()->background();
    ASSERT_EQ(bg.effect(), "mask");
    ASSERT_EQ(bg.layers().size(), 3u);
    EXPECT_EQ(bg.layers()[0]->name(), "fondo_" + std::to_string(maskBottomLayer(bg.maskDie())));
    EXPECT_EQ(bg.layers()[1]->name(), "fondo_2");
    EXPECT_EQ(bg.layers()[2]->name(), "fondo_1");
    EXPECT_FLOAT_EQ(bg.picture()->alpha(), 0.1f);
    const float H = app().engine().viewHeight();
    run(120000);
    // Halfway to -H, linearly (the slide began as the round was shown, before its fade-in).
    EXPECT_NEAR(bg.layers()[1]->y(), H / 2 - 0.75f * H, 4.f);
    EXPECT_FLOAT_EQ(bg.layers()[0]->y(), H / 2);
    EXPECT_FLOAT_EQ(bg.layers()[2]->y(), H / 2);
    run(120100);
    EXPECT_FLOAT_EQ(bg.layers()[1]->y(), -H);
}

TEST(SlideUp, WrapsEdgeToEdgeInMunchoraAndOverlapsInBlipdash) {
    const float H = 568;
    // One layer: it leaves the screen wholly, then comes back centred (5 % higher in blipdash).
    for (float wrap : {0.5f, 0.45f}) {
        std::vector<float> c = {0.5f * H};
        for (int i = 0; i < 568; ++i)
            slideUpStep(c, H, wrap);
        EXPECT_FLOAT_EQ(c[0], -0.5f * H); // at the edge: not yet wrapped
        slideUpStep(c, H, wrap);
        EXPECT_FLOAT_EQ(c[0], wrap * H - 1);
    }
    // Three layers: the wrapped first one joins the bottom of the stack.
    for (float wrap : {0.5f, 0.45f}) {
        std::vector<float> c = {0.5f * H, 1.5f * H, 2.5f * H};
        for (int i = 0; i < 569; ++i)
            slideUpStep(c, H, wrap);
        EXPECT_FLOAT_EQ(c[0] - c[2], wrap == 0.5f ? H : 0.95f * H);
        EXPECT_FLOAT_EQ(c[1], 0.5f * H - 1); // the second layer now fills the screen
    }
}

} // namespace
} // namespace plinkora
