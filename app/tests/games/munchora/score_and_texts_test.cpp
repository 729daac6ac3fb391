// The score counter as shown, and the floating texts' motion, colours and lifetime.
#include "app/games/munchora/floating_texts.hpp"
#include "app/games/munchora/score_counter.hpp"

#include "library_rig.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace plinkora::munchora {
namespace {

// Checks what the player reads during a round: the running score, and the short texts and title
// that move over the playfield. One rig puts a fresh counter on the library rig's view, the other
// hands the floating texts that view and its scope. The tests then change the score or advance the
// rig's time and read the live text objects. The times given to runUntil are points on one
// timeline, not durations, so each must be later than the one before.
struct ScoreRig : testing::LibraryRig {
    ScoreRig() { score.newScore(*view, 0, 176, 28, 13, ScoreCounter::kGameKey, "PUNTUACIÓN"); }
    std::string shown() { return score.scoreText(ScoreCounter::kGameKey)->text(); }
    ScoreCounter score{engine};
};

TEST(ScoreCounter, NewScoreBuildsValueThenLabel) {
    ScoreRig rig;
    ASSERT_EQ(rig.view->numChildren(), 2u);
    // The child order is part of the check: the value comes first, then the label. A child of
    // another type would make the cast return null.
    auto value = std::dynamic_pointer_cast<engine::Text>(rig.view->child(0));
    auto label = std::dynamic_pointer_cast<engine::Text>(rig.view->child(1));
    EXPECT_EQ(value->text(), "0");
    EXPECT_EQ(value->size(), 21);
    EXPECT_EQ(value->font(), "ProximaNova-Bold");
    EXPECT_EQ(label->text(), "PUNTUACIÓN");
    EXPECT_EQ(label->size(), 9);
    EXPECT_EQ(label->y(), 15);
    EXPECT_EQ(value->fill().top, (engine::Color{1, 1, 1}));
}

TEST(ScoreCounter, ChangesAsShown) {
    // Halving rounds a tie to the even number: 75 gives 37.5 and then 38, but 25 gives 12.5 and
    // then 12, where rounding up would give 13. Negative ties follow the same rule, so -12.5
    // becomes -12. Adding does not round, which is why 1234.5 keeps its fraction.
    struct Case {
        const char* what;
        double start;
        std::function<void(ScoreCounter&)> change;
        double value;
        const char* shown;
    } cases[] = {
        {"900 plus 100", 900, [](ScoreCounter& s) { s.plusScore(100); }, 1000, "1,000"},
        {"1000 minus 25", 1000, [](ScoreCounter& s) { s.takeOffScore(25); }, 975, "975"},
        {"12 minus 25", 12, [](ScoreCounter& s) { s.takeOffScore(25); }, -13, "-13"},
        {"-975 minus 25", -975, [](ScoreCounter& s) { s.takeOffScore(25); }, -1000, "-1,000"},
        {"half of 75", 75, [](ScoreCounter& s) { s.halfScore(); }, 38, "38"},
        {"half of 25", 25, [](ScoreCounter& s) { s.halfScore(); }, 12, "12"},
        {"half of 13", 13, [](ScoreCounter& s) { s.halfScore(); }, 6, "6"},
        {"half of 1", 1, [](ScoreCounter& s) { s.halfScore(); }, 0, "0"},
        {"half of -25", -25, [](ScoreCounter& s) { s.halfScore(); }, -12, "-12"},
        {"half of 40009", 40009, [](ScoreCounter& s) { s.halfScore(); }, 20004, "20,004"},
        {"240000", 0, [](ScoreCounter& s) { s.plusScore(240000); }, 240000, "240,000"},
        {"a fraction", 0, [](ScoreCounter& s) { s.plusScore(1234.5); }, 1234.5, "1,234.5"},
    };
    for (const Case& c : cases) {
        ScoreRig rig;
        // The new counter stands at 0, so adding the start value sets it, also for a negative one
        // such as -975.
        rig.score.plusScore(c.start);
        c.change(rig.score);
        EXPECT_EQ(rig.score.getScore(), c.value) << c.what;
        EXPECT_EQ(rig.shown(), c.shown) << c.what;
    }
}

// The number does not depend on the text that shows it, so points still count once the view is
// gone. Only newScore takes it back to 0.
TEST(ScoreCounter, ScoreOutlivesItsTextAndTheNextNewScoreStartsAgain) {
    ScoreRig rig;
    rig.score.plusScore(5000);
    rig.view->removeSelf();
    rig.view.reset();
    rig.score.plusScore(100); // no text to refresh
    EXPECT_EQ(rig.score.getScore(), 5100);
    auto view = engine::addGroup(&rig.engine.stage());
    rig.score.newScore(*view, 0, 176, 28, 13, ScoreCounter::kGameKey, "PTS");
    EXPECT_EQ(rig.score.getScore(), 0);
}

struct TextRig : testing::LibraryRig {
    TextRig() { texts.setGroup(view, scope); }
    FloatingTexts texts{engine};
};

TEST(FloatingTexts, MotionOfAFeedbackTextThenGone) {
    TextRig rig;
    // The text starts at 300 and settles at 270 within 150 ms, sinks 10 to 280 by 400 ms, then
    // rises to 230 while it fades. That end is the settle height less the 40 passed after the
    // size.
    rig.texts.newText("+100pts", 100, 300, 270, 16.5f, 40, "yell");
    auto t = rig.texts.running().at(0);
    EXPECT_EQ(t->font(), "bemio italic");
    EXPECT_EQ(t->size(), 16.5f);
    EXPECT_EQ(t->fill().top, (engine::Color{1, 1, 0}));
    rig.runUntil(133);
    EXPECT_NEAR(t->y(), 300 - 30 * 133.0f / 150, 0.5) << "settling";
    rig.runUntil(400);
    EXPECT_NEAR(t->y(), 280, 0.01) << "10 below the settle height after 150 + 250 ms";
    EXPECT_EQ(t->alpha(), 1);
    EXPECT_EQ(t->x(), 100);
    // By now 167 of the last 200 ms have passed, so an even fade would leave about 0.17.
    rig.runUntil(567);
    EXPECT_LT(t->alpha(), 0.4f);
    EXPECT_FALSE(t->removed());
    rig.runUntil(600);
    EXPECT_TRUE(t->removed()) << "600 ms in all";
    EXPECT_NEAR(t->y(), 230, 0.5);
    EXPECT_TRUE(rig.texts.running().empty());
}

TEST(FloatingTexts, ColoursByNameAndTextsRunOnTheirOwn) {
    struct Case {
        // A name the texts do not know, such as blue, falls back to white.
        const char* name;
        engine::Color colour;
    } cases[] = {
        {"red", {1, 0, 0}}, {"green", {0, 0.9f, 0}}, {"yell", {1, 1, 0}}, {"blue", {1, 1, 1}}, {"", {1, 1, 1}}};
    for (const Case& c : cases) {
        TextRig rig;
        rig.texts.newText("x", 0, 0, 0, 22, 40, c.name);
        EXPECT_EQ(rig.texts.running().at(0)->fill().top, c.colour) << c.name;
    }
    TextRig rig;
    rig.texts.newText("-25pts", 50, 300, 270, 22, 40, "red");
    // The second text starts 100 ms after the first, so it ends near 700 ms and 620 falls between
    // the two ends.
    rig.runUntil(100);
    rig.texts.newText("+2s", 200, 300, 270, 22, 40, "green");
    rig.runUntil(620);
    auto running = rig.texts.running();
    ASSERT_EQ(running.size(), 1u) << "the first is gone at 600 ms, the second still rises";
    EXPECT_EQ(running[0]->text(), "+2s");
    rig.runUntil(720);
    EXPECT_TRUE(rig.texts.running().empty());
}

TEST(FloatingTexts, TitleOverItsShadowFadesOnDelete) {
    TextRig rig;
    rig.texts.newTitle("¡Rompe las Galletas!", 160, 142, 24);
    ASSERT_EQ(rig.view->numChildren(), 2u);
    auto shadow = std::dynamic_pointer_cast<engine::Text>(rig.view->child(0));
    auto title = std::dynamic_pointer_cast<engine::Text>(rig.view->child(1));
    EXPECT_EQ(shadow->fill().top, (engine::Color{0, 0, 0}));
    EXPECT_EQ(shadow->x(), 162);
    EXPECT_EQ(shadow->y(), 144);
    EXPECT_EQ(title->text(), "¡Rompe las Galletas!");
    // The fade takes about 300 ms, hence half alpha at 150. The pointers taken above keep both
    // texts readable after their removal.
    rig.texts.deleteTitle();
    rig.runUntil(150);
    EXPECT_NEAR(title->alpha(), 0.5f, 0.06f);
    rig.runUntil(310);
    EXPECT_TRUE(title->removed());
    EXPECT_TRUE(shadow->removed());
}

TEST(FloatingTexts, TextsGoWithTheRoundsScope) {
    TextRig rig;
    rig.texts.newText("+2s", 0, 300, 270, 22, 40, "green");
    auto t = rig.texts.running().at(0);
    rig.runUntil(200);
    rig.scope.end(); // the round is gone: its motions stop
    const float y = t->y();
    rig.runUntil(1000);
    EXPECT_EQ(t->y(), y);
    rig.texts.newText("late", 0, 0, 0, 22, 40); // no round: nothing shows
    // The one text still listed is the first, frozen where the scope's end left it.
    EXPECT_EQ(rig.texts.running().size(), 1u);
}

} // namespace
} // namespace plinkora::munchora
