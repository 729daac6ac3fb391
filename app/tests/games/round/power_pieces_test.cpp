// The pieces orbizoom and blipdash share: the power bar, the power notice and the six-frame
// burst, on a bare headless engine and its virtual clock.
#include "app/games/round/hit_sprite.hpp"
#include "app/games/round/power_bar.hpp"
#include "app/games/round/power_notice.hpp"

#include "engine/engine.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Runs the bar, the notice and the burst against a headless engine and checks their geometry, text
// and end callbacks at chosen moments of the virtual clock. A test notes now(), starts a piece,
// then steps frames with runUntil and looks at what is on the stage. Deadlines are tested in
// pairs, one millisecond before and exactly at the end, so an early, late or repeated callback
// shows up. The pieces share the engine and the scope, and the bar and notice also share view_,
// whose child count tells whether a piece has cleaned up after itself.
class PowerPieces : public ::testing::Test {
  protected:
    PowerPieces() : engine_(config()) {}
    // Static, because the constructor calls it in its initialiser list, before engine_ exists.
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.headless = true;
        c.screenW = 640;
        c.screenH = 1136;
        c.resourceDir = PLK_BINARY_DIR "/resources";
        return c;
    }
    // Runs every frame due at or before `t` (frames fall on a 1000/30 ms grid).
    void runUntil(std::int64_t t) {
        // Looks at the time of the next frame, so a frame past `t` is not run and the clock may
        // stop short of it. With 3999 the last frame run is number 119, at 3967 ms; with 4000 it
        // is number 120, at 4000 ms.
        while (std::llround(static_cast<double>(engine_.frameCount() + 1) * 1000.0 / 30) <= t)
            engine_.frame();
    }
    std::int64_t now() { return engine_.clock().now(); }
    float W() { return engine_.viewWidth(); }
    float H() { return engine_.viewHeight(); }

    // Declared before view_, which is built on this engine's stage; members are initialised in
    // this order and destroyed in reverse.
    engine::Engine engine_;
    engine::Scope scope_;
    engine::GroupPtr view_ = engine::addGroup(&engine_.stage());
};

TEST_F(PowerPieces, BarShrinksToItsLeftEdgeAndEndsOnce) {
    PowerBar bar(engine_, *view_, scope_);
    int ends = 0;
    const std::int64_t t0 = now();
    bar.start(4000, [&] { ++ends; });
    ASSERT_TRUE(bar.running());
    // A copy taken at full width, kept to compare with the shrunken bar later.
    const engine::Rect full = bar.bar()->contentBounds();
    EXPECT_NEAR(full.x, 0.08f * W(), 0.01f);
    EXPECT_NEAR(full.w, 0.85f * W(), 0.01f);
    EXPECT_NEAR(full.y + full.h / 2, 0.125f * H(), 0.01f);
    EXPECT_NEAR(full.h, 0.02f * H(), 0.01f);
    EXPECT_EQ(bar.bar()->fill().top, (engine::Color{0.93333333f, 0.20784314f, 0.37647059f, 1}));
    runUntil(t0 + 2000);
    const engine::Rect half = bar.bar()->contentBounds();
    EXPECT_NEAR(half.x, full.x, 0.01f); // the left edge stays
    // 2000 of the 4000 ms have gone, so half the width is left; the tolerance is a whole unit.
    EXPECT_NEAR(half.w, full.w / 2, 1.0f);
    runUntil(t0 + 3999);
    EXPECT_EQ(ends, 0);
    runUntil(t0 + 4000);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(bar.running());
    EXPECT_EQ(view_->numChildren(), 0u);
}

TEST_F(PowerPieces, ANewBarReplacesTheRunningOneWhoseEndNeverRuns) {
    PowerBar bar(engine_, *view_, scope_);
    std::vector<std::string> ends;
    const std::int64_t t0 = now();
    bar.start(4000, [&] { ends.push_back("first"); });
    runUntil(t0 + 3000);
    // Restarted 3000 ms in, so the new end is due at 7000. The first bar's end would have come at
    // 4000, which the run to 6999 passes with the list still empty.
    bar.start(4000, [&] { ends.push_back("second"); });
    EXPECT_EQ(view_->numChildren(), 1u);
    EXPECT_NEAR(bar.bar()->contentBounds().w, 0.85f * W(), 0.01f); // full again
    runUntil(t0 + 6999);
    EXPECT_TRUE(ends.empty());
    runUntil(t0 + 7000);
    EXPECT_EQ(ends, std::vector<std::string>{"second"});
    bar.start(1000, [&] { ends.push_back("cancelled"); });
    bar.cancel();
    // Runs 500 ms past the time the cancelled bar would have ended, to show that cancel drops the
    // callback as well as the bar.
    runUntil(now() + 1500);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(view_->numChildren(), 0u);
}

TEST_F(PowerPieces, NoticeStepsAndAReplacementPlaysItsOwnFullTime) {
    PowerNoticeLook look;
    look.font = "Rubrik-Bold";
    look.fill = engine::Paint::vertical({1, 0, 0, 1}, {0, 0, 1, 1});
    PowerNotice notice(engine_, *view_, scope_, look);
    const std::int64_t t0 = now();
    notice.show("INVENCIBLE!!!");
    ASSERT_TRUE(notice.showing());
    EXPECT_EQ(notice.text()->text(), "INVENCIBLE!!!");
    EXPECT_EQ(notice.text()->font(), "Rubrik-Bold");
    EXPECT_EQ(notice.text()->size(), 24);
    EXPECT_TRUE(notice.text()->fill().gradient);
    EXPECT_NEAR(notice.text()->x(), 0.5f * W(), 0.01f);
    EXPECT_NEAR(notice.text()->y(), 0.3f * H(), 0.01f);
    EXPECT_EQ(notice.text()->xScale(), 0);
    // The scale climbs from 0 to 1.8 at 400 ms, with 0.9 halfway there, drops to 0.7 at 800 and
    // settles at 1 by 1200. The fade takes the last 400 ms, so alpha is 0.5 at 1400. Multiples of
    // 100 ms fall exactly on the frame grid, which allows the tight tolerance.
    struct Point {
        std::int64_t at;
        float scale, alpha;
    } points[] = {{200, 0.9f, 1}, {400, 1.8f, 1}, {800, 0.7f, 1}, {1200, 1, 1}, {1400, 1, 0.5f}};
    for (const Point& p : points) {
        runUntil(t0 + p.at);
        SCOPED_TRACE(p.at);
        EXPECT_NEAR(notice.text()->xScale(), p.scale, 0.01f);
        EXPECT_NEAR(notice.text()->alpha(), p.alpha, 0.01f);
    }
    // Halfway through the fade, a new notice.
    const std::int64_t t1 = now();
    notice.show("ESQUIVALOS!!!");
    EXPECT_EQ(view_->numChildren(), 1u);
    EXPECT_EQ(notice.text()->xScale(), 0);
    EXPECT_EQ(notice.text()->alpha(), 1);
    runUntil(t1 + 1599);
    // The replaced notice had 200 ms left. Had its end still been pending, it could have taken the
    // new notice down long before this point.
    ASSERT_TRUE(notice.showing());
    EXPECT_EQ(notice.text()->text(), "ESQUIVALOS!!!");
    runUntil(t1 + 1600);
    EXPECT_FALSE(notice.showing());
    EXPECT_EQ(view_->numChildren(), 0u);
}

TEST_F(PowerPieces, BurstPlaysSixFramesOnceThenGoesAndAPlayingOneIsReplaced) {
    HitSprite burst(engine_, engine_.topLayer(), scope_);
    const Picture fuego{"images/orbizoom/anim_objects/fuego.png", engine::ImageBase::resource};
    int ends = 0;
    const std::int64_t t0 = now();
    ASSERT_TRUE(burst.play(fuego, 100, 200, [&] { ++ends; }));
    // The test's own pointer, so that removed() can still be asked once the burst has finished.
    const engine::SpritePtr s = burst.sprite();
    EXPECT_EQ(s->sequence(), "die");
    EXPECT_EQ(s->xScale(), 0.3f);
    EXPECT_EQ(s->x(), 100);
    EXPECT_NEAR(s->contentBounds().w, 60, 0.5f); // a 200-unit frame at scale 0.3
    runUntil(t0 + 210);
    // Six frames over 400 ms last about 66.7 ms each. The last engine frame before 210 falls at
    // 200 ms, where three have passed and the fourth, counted from 1, is showing.
    EXPECT_EQ(s->frame(), 4);
    runUntil(t0 + 399);
    EXPECT_EQ(ends, 0);
    runUntil(t0 + 400);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(s->removed());
    EXPECT_FALSE(burst.playing());

    // A burst still playing is removed by the next one, without its end.
    ASSERT_TRUE(burst.play(fuego, 10, 10, [&] { ends += 10; }));
    const engine::SpritePtr first = burst.sprite();
    runUntil(now() + 200);
    ASSERT_TRUE(burst.play(fuego, 20, 20, [&] { ends += 100; }));
    EXPECT_TRUE(first->removed());
    runUntil(now() + 450);
    // Each callback adds a different power of ten, so the sum names the ones that ran: 1 from the
    // first burst and 100 from the last, without the 10 of the replaced one.
    EXPECT_EQ(ends, 101);

    // No sheet: nothing drawn, the end at once.
    EXPECT_FALSE(burst.play({"images/orbizoom/anim_objects/none.png", engine::ImageBase::resource}, 0, 0,
                            [&] { ends += 1000; }));
    // No engine frame runs between play and this check, so the callback ran inside play even
    // though it returned false. A caller must not run the end again on false.
    EXPECT_EQ(ends, 1101);
}

} // namespace
} // namespace plinkora
