// The munchora libraries on a headless engine: virtual clock and frames, a fixed wall clock,
// silent audio timed on the clock, the built resource folder and a seeded generator.
#pragma once

#include "app/core/shared_state.hpp"
#include "app/core/sounds.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/haptics.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <filesystem>

namespace plinkora::munchora::testing {

// A wall time on a minute's first second (2023-11-14 22:13:00 UTC).
inline constexpr double kWallStart = 1700000000 - 20;

inline engine::EngineConfig rigConfig(std::uint64_t seed) {
    engine::EngineConfig c;
    c.headless = true;
    c.screenW = 640;
    c.screenH = 1136;
    c.resourceDir = PLK_BINARY_DIR "/resources";
    c.documentsDir = std::filesystem::temp_directory_path();
    c.seed = seed;
    return c;
}

struct LibraryRig {
    explicit LibraryRig(std::uint64_t seed = 5489u) : engine(rigConfig(seed)) {
        engine.clock().setWall(kWallStart);
        audio.hookInto(engine, scope);
        view = engine::addGroup(&engine.stage());
    }
    ~LibraryRig() { scope.end(); }

    // Runs frames until `ms` of engine time have passed since the start.
    void runUntil(std::int64_t ms) {
        while (engine.clock().now() < ms)
            engine.frame();
    }
    float W() { return engine.viewWidth(); }
    float H() { return engine.viewHeight(); }

    engine::Engine engine;
    engine::Audio audio{engine.clock(), [] {
                            engine::AudioOptions o;
                            o.resourceDir = PLK_BINARY_DIR "/resources";
                            o.virtualOutput = true;
                            return o;
                        }()};
    engine::Haptics haptics{false};
    Sounds sounds{audio, haptics};
    SharedState state;
    engine::Scope scope; // stands for the round scene's
    engine::GroupPtr view;
};

} // namespace plinkora::munchora::testing
