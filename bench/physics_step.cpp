// Cost of one physics step with 200 dynamic circles dropped into a walled box: while
// they fall and pile up, and once the pile has settled. Prints the median step in ms.
#include "engine/physics.hpp"
#include "engine/shapes.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kCircles = 200;
constexpr int kStepsPerWorld = 90; // three seconds of play, then a fresh world
constexpr float kW = 320, kH = 568;

struct Box {
    engine::PhysicsWorld world;
    std::vector<std::shared_ptr<engine::DisplayObject>> objects;

    Box() {
        world.start();
        world.setGravity(0, 9.8f);
        auto wall = [&](float x, float y, float w, float h) {
            auto o = engine::addRect(nullptr, x, y, w, h);
            world.addBody(o, engine::BodyOptions::rectangle(w, h, engine::BodyType::staticBody));
            objects.push_back(o);
        };
        wall(kW / 2, kH + 12.5f, kW, 25);
        wall(-13, kH / 2, 25, kH * 3);
        wall(kW + 13, kH / 2, 25, kH * 3);
        for (int i = 0; i < kCircles; ++i) {
            // Rows of 20 from the top down, staggered so the pile does not stack in columns.
            float x = 10 + 15.0f * float(i % 20) + (i / 20 % 2 ? 5.0f : 0.0f);
            float y = kH * 0.3f - 16.0f * float(i / 20);
            auto o = engine::addCircle(nullptr, x, y, 6);
            engine::BodyOptions b = engine::BodyOptions::circle(6);
            b.density = 3;
            b.friction = 0.2f;
            b.bounce = 0.3f;
            world.addBody(o, b);
            objects.push_back(o);
        }
    }
};

void stepBench(benchmark::State& state) {
    const int settleSteps = static_cast<int>(state.range(0));
    std::unique_ptr<Box> box;
    int stepsDone = kStepsPerWorld;
    std::vector<double> samples;
    for (auto _ : state) {
        if (stepsDone == kStepsPerWorld) {
            state.PauseTiming();
            box = std::make_unique<Box>();
            for (int i = 0; i < settleSteps; ++i)
                box->world.step();
            stepsDone = 0;
            state.ResumeTiming();
        }
        auto t0 = std::chrono::steady_clock::now();
        box->world.step();
        auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++stepsDone;
    }
    if (!samples.empty()) {
        auto mid = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::nth_element(samples.begin(), mid, samples.end());
        state.counters["median_step_ms"] = *mid;
    }
    state.counters["bodies"] = kCircles;
}

} // namespace

// 0: the circles are falling and piling up; 300: ten seconds later, the pile at rest.
BENCHMARK(stepBench)
    ->Name("physics_step/200_circles")
    ->Arg(0)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
