// Shared set-up of the widget tests: a headless engine on the virtual clock with an empty
// resource folder (widgets draw their own looks), and touch helpers in content units.
#pragma once

#include "engine/engine.hpp"
#include "engine/log.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace widget_test {

struct QuietLog {
    QuietLog() { engine::setLogToStdout(false); }
    ~QuietLog() { engine::setLogToStdout(true); }
};

struct WidgetTest : ::testing::Test {
    QuietLog quiet;
    engine::testing::TempFolder dir{"widget-test"};
    std::unique_ptr<engine::Engine> e;

    void SetUp() override {
        std::filesystem::create_directories(dir / "res");
        std::filesystem::create_directories(dir / "docs");
        engine::EngineConfig cfg;
        cfg.headless = true;
        cfg.screenW = 640;
        cfg.screenH = 1136;
        cfg.resourceDir = dir / "res";
        cfg.documentsDir = dir / "docs";
        e = std::make_unique<engine::Engine>(cfg);
    }
    void TearDown() override { e.reset(); }

    bool touch(engine::TouchPhase p, float x, float y, int id = 0) { return e->injectTouch(p, x, y, id); }
    void tap(float x, float y) {
        touch(engine::TouchPhase::began, x, y);
        touch(engine::TouchPhase::ended, x, y);
    }
    // A drag in `steps` moves, one frame apart; the touch stays down at the end.
    void dragTo(float x1, float y1, float x2, float y2, int steps) {
        touch(engine::TouchPhase::began, x1, y1);
        for (int i = 1; i <= steps; ++i) {
            e->frame();
            const float k = static_cast<float>(i) / static_cast<float>(steps);
            touch(engine::TouchPhase::moved, x1 + (x2 - x1) * k, y1 + (y2 - y1) * k);
        }
    }
};

} // namespace widget_test
