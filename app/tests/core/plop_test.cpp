// The plop sprite sheet: frame names, the layout scaled to the picture it is cut from,
// and a sprite that plays the eight frames in 300 ms and stops on the last.
#include "app/core/plop.hpp"

#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace plinkora {
namespace {

TEST(Plop, FrameNames) {
    struct Case {
        const char* name;
        std::optional<int> index;
    };
    for (const Case& c : {Case{"plop_1", 1}, Case{"plop_3", 3}, Case{"plop_8", 8}, Case{"plop_9", std::nullopt},
                          Case{"plop_0", std::nullopt}, Case{"plop_", std::nullopt}, Case{"plop_3x", std::nullopt},
                          Case{"boom_3", std::nullopt}})
        EXPECT_EQ(plop::getFrameIndex(c.name), c.index) << c.name;
}

TEST(Plop, SpritePlaysEightFramesOnceOverASheetOfAnySize) {
    engine::Scope owner;
    engine::EngineConfig cfg;
    cfg.headless = true;
    // Any picture stands in for the sheet; the layout is scaled to its size.
    cfg.resourceDir = PLK_SOURCE_DIR "/tools/devbackend/fixtures/campaigns/images";
    engine::Engine eng(cfg);
    auto sheet = eng.loadImageSheet("app_cover.png", plop::getSheet());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->frameCount(), 8);

    const engine::Rect first = sheet->framePixels(1);
    const engine::Rect fourth = sheet->framePixels(4);
    EXPECT_NEAR(fourth.x / first.x, 281.f / 142.f, 0.02f);
    EXPECT_NEAR(fourth.w / first.w, 140.f / 137.f, 0.02f);
    // Every frame where the artwork has it, in the pixels of a 423 x 423 sheet.
    const engine::Rect art[] = {{142, 2, 137, 140}, {141, 144, 137, 140}, {2, 144, 137, 140}, {281, 142, 140, 136},
                                {2, 2, 138, 140},   {2, 286, 140, 134},   {281, 2, 140, 138}, {144, 286, 138, 134}};
    // The picture need not be square: each axis scales on its own.
    const float sx = first.x / 142.f, sy = first.h / 140.f;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const engine::Rect got = sheet->framePixels(i);
        const engine::Rect& want = art[i - 1];
        EXPECT_NEAR(got.x, want.x * sx, 0.05f);
        EXPECT_NEAR(got.y, want.y * sy, 0.05f);
        EXPECT_NEAR(got.w, want.w * sx, 0.05f);
        EXPECT_NEAR(got.h, want.h * sy, 0.05f);
    }

    auto sprite = eng.addSprite(&eng.stage(), sheet, {plop::getSequence()});
    ASSERT_TRUE(sprite);
    int ended = 0;
    std::int64_t endedAt = -1;
    sprite->addSpriteListener(
        [&](const engine::SpriteEvent& e) {
            if (e.phase != "ended") return;
            ++ended;
            endedAt = eng.clock().now();
        },
        owner);
    sprite->setSequence(std::string(plop::kSequenceName));
    const std::int64_t startedAt = eng.clock().now();
    sprite->play();
    std::vector<int> shown;
    for (int i = 0; i < 15; ++i) {
        if (shown.empty() || shown.back() != sprite->frame()) shown.push_back(sprite->frame());
        eng.runFrames(1);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ended, 1);
    // The whole pass takes 300 ms: it ends on the first frame at or after that.
    EXPECT_GE(endedAt - startedAt, 300);
    EXPECT_LT(endedAt - startedAt, 300 + 34);
    EXPECT_EQ(sprite->frame(), 8);
    EXPECT_FALSE(sprite->isPlaying());
}

} // namespace
} // namespace plinkora
