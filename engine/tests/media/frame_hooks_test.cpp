// The world and the audio driven by the headless engine's frame loop and clock.
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/scope.hpp"
#include "engine/shapes.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrameHooks, TheFrameLoopStepsTheWorldUntilItsOwnerEnds) {
    engine::Engine eng;
    engine::PhysicsWorld world;
    world.start();
    auto ball = engine::addCircle(&eng.stage(), 100, 0, 5);
    ASSERT_TRUE(world.addBody(ball, engine::BodyOptions::circle(5)));
    // The hook gets a scope of its own, so that it can end while the engine and the world both
    // live on.
    auto scene = std::make_unique<engine::Scope>();
    world.hookInto(eng, *scene);
    eng.runFrames(30); // one step per frame: a second of fall at 9.8 m/s²
    // The steps add up to 1 + 2 + ... + 30 = 465, so the fall is 9.8 / 900 * 465 metres, or 151.9
    // units at 30 units a metre.
    EXPECT_NEAR(ball->y(), 9.8f / 900.0f * 465.0f * engine::PhysicsWorld::kUnitsPerMetre, 0.05f);
    scene->end();
    float y = ball->y();
    eng.runFrames(5);
    EXPECT_FLOAT_EQ(ball->y(), y);
}

TEST(FrameHooks, MissingSoundsCompleteOnTheNextFrameAndLoopsNever) {
    engine::Scope owner;
    engine::Engine eng;
    engine::AudioOptions o;
    o.virtualOutput = true;
    auto audio = std::make_unique<engine::Audio>(eng.clock(), o);
    audio->hookInto(eng, owner);
    auto clip = audio->loadSound("sounds/absent.wav");
    std::vector<std::int64_t> endedAt;
    auto record = [&](const engine::AudioCompletion&) { endedAt.push_back(eng.clock().now()); };
    audio->play(clip, {.channel = 3}, record, owner);
    // A looping play of a clip with no length must not end on every frame, nor ever: only the play
    // on channel 3 is recorded, even after ten more seconds.
    audio->play(clip, {.channel = 4, .loops = -1}, record, owner);
    std::int64_t start = eng.clock().now();
    eng.runFrames(1);
    ASSERT_EQ(endedAt.size(), 1u);
    // The frame has to move the clock before it pumps, so the end is stamped later than the start.
    EXPECT_GT(endedAt[0], start);
    eng.advance(10000);
    EXPECT_EQ(endedAt.size(), 1u);
    audio.reset(); // the hook outlives the audio harmlessly
    eng.runFrames(2);
}

} // namespace
