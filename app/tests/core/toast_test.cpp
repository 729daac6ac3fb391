// The toast notice on the headless engine's virtual clock: its fades, its removal and two
// notices overlapping.
#include "app/core/toast.hpp"

#include "engine/engine.hpp"
#include "engine/scope.hpp"
#include "engine/shapes.hpp"
#include "engine/text.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Runs frames until the clock reaches `ms` after the start.
void runTo(engine::Engine& e, std::int64_t start, std::int64_t ms) {
    // Time moves only in whole frames, so the clock may stop slightly past ms. Times count from
    // start, not from the last call, so successive calls do not add up their overshoot.
    while (e.clock().now() - start < ms)
        e.frame();
}

TEST(Toast, FadesInStaysAndFadesOutOnItsOwnTime) {
    engine::Scope owner;
    engine::Engine e;
    const std::int64_t t0 = e.clock().now();
    const engine::GroupPtr n = newToast(e, owner, "Mandando tu score...", 1500);
    // The notice hangs on the top layer, centred across the view and at nine tenths of its height.
    EXPECT_EQ(n->parent(), &e.topLayer());
    EXPECT_FLOAT_EQ(n->alpha(), 0);
    EXPECT_FLOAT_EQ(n->x(), e.viewWidth() * 0.5f);
    EXPECT_FLOAT_EQ(n->y(), e.viewHeight() * 0.9f);
    // Children are drawn in order, so the box has to be child 0 and the text child 1, or the box
    // would cover the words. The count is asserted before the children are read.
    ASSERT_EQ(n->numChildren(), 2u);
    const auto* text = dynamic_cast<const engine::Text*>(n->child(1).get());
    const auto* box = dynamic_cast<const engine::RoundedRect*>(n->child(0).get());
    ASSERT_TRUE(text && box);
    EXPECT_EQ(text->text(), "Mandando tu score...");
    EXPECT_FLOAT_EQ(text->y(), 5);
    // The box follows the measured text: 15% wider and 16 units taller.
    EXPECT_NEAR(box->width(), text->width() * 1.15f, 0.01);
    EXPECT_NEAR(box->height(), text->height() + 16, 0.01);
    EXPECT_FLOAT_EQ(box->strokeWidth(), 4);

    struct Step {
        std::int64_t ms;
        float alpha;
        bool shown;
    };
    // For a notice of 1500 ms, the fade-out begins at about 1500 and the group is off the screen
    // by 1800. The tolerance of 0.15 leaves room for the frame on which the clock stops. The test
    // keeps its own pointer, so alpha and parent can still be read after removal.
    for (const Step s : {Step{300, 1, true}, Step{1500, 1, true}, Step{1650, 0.4f, true}, Step{1800, 0, false}}) {
        runTo(e, t0, s.ms);
        EXPECT_NEAR(n->alpha(), s.alpha, 0.15) << s.ms;
        EXPECT_EQ(n->parent() != nullptr, s.shown) << s.ms;
    }
}

TEST(Toast, LaterNoticeIsDrawnOverTheEarlierAndGoesLater) {
    engine::Scope owner;
    engine::Engine e;
    const std::int64_t t0 = e.clock().now();
    const engine::GroupPtr first = newToast(e, owner, "Se perdió la conexión 33", 2500);
    // The second notice starts 100 ms after the first with the same duration, so at 2800 (2500
    // plus about 300 of fading) only the first is gone, and the second follows by 2900.
    runTo(e, t0, 100);
    const engine::GroupPtr second = newToast(e, owner, "Actualiza tu perfil", 2500);
    EXPECT_GT(e.topLayer().indexOf(second.get()), e.topLayer().indexOf(first.get()));
    EXPECT_FLOAT_EQ(first->x(), second->x());
    runTo(e, t0, 2800);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_NE(second->parent(), nullptr);
    runTo(e, t0, 2900);
    EXPECT_EQ(second->parent(), nullptr);
}

TEST(Toast, DestroyFadesOutAtOnce) {
    engine::Scope owner;
    engine::Engine e;
    const std::int64_t t0 = e.clock().now();
    const engine::GroupPtr n = newToast(e, owner, "Campaña agotada", 1500);
    runTo(e, t0, 400);
    // Left alone, the notice would stay until 1800. Destroyed at 400, it must be gone by 700, so
    // the fade starts at the call instead of waiting for its own time.
    destroyToast(e, owner, n);
    runTo(e, t0, 700);
    EXPECT_EQ(n->parent(), nullptr);
}

} // namespace
} // namespace plinkora
