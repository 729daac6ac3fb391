// A text change (a score caption taking a new value and being rasterised) right after the
// app's memory timer has run, against the same change without it. For comparison, the
// change after its font was closed, which is what the timer used to do every second.
// Prints the medians and the ratios.   bench_text_after_memory_timer [CHANGES]
#include "app/core/startup.hpp"
#include "support/frame_stats.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/text.hpp"

#include "../engine/src/core/internal.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

engine::EngineConfig config() {
    engine::EngineConfig c;
    c.headless = true;
    c.screenW = 640;
    c.screenH = 1136;
    c.resourceDir = PLK_RESOURCE_DIR;
    return c;
}

const engine::TextOptions kCaption{"Puntos: 0", "ProximaNova-Bold", 18};

// One change, timed: a new text, measured (which rasterises it).
double change(engine::Text& t, int& n) {
    const auto t0 = Clock::now();
    t.setText("Puntos: " + std::to_string(++n));
    benchmark::DoNotOptimize(t.width());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One engine with the caption and a second text in another face (two open fonts), and the
// audio the memory timer also sweeps.
struct Screen {
    engine::Engine e{config()};
    engine::Audio audio{e.clock(), [] {
                            engine::AudioOptions o;
                            o.virtualOutput = true;
                            o.resourceDir = PLK_RESOURCE_DIR;
                            return o;
                        }()};
    engine::TextPtr caption = e.addText(&e.stage(), kCaption, 160, 40);
    engine::TextPtr title = e.addText(&e.stage(), {"¡Por fin!", "ProximaNova-Black", 40}, 160, 100);
    int n = 0;
    Screen() {
        benchmark::DoNotOptimize(title->width());
        change(*caption, n);
    }
};

} // namespace

// Each case in turn on a screen of its own, thousands of times; the ratios are taken pair
// by pair, so a drift in the shared machine's speed touches both sides alike.
int main(int argc, char** argv) {
    const int changes = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    engine::setLogToStdout(false);
    Screen plain, timer, trims;
    engine::detail::TextSystem closing(PLK_RESOURCE_DIR, {}, 2);
    int closedN = 0;
    bool sane = true;
    std::vector<double> tPlain, tTimer, tTrims, tClosed, rTimer, rTrims, rClosed;
    for (int i = 0; i < changes; ++i) {
        const double a = change(*plain.caption, plain.n);
        sane = !plinkora::reclaimMemory(timer.e, timer.audio) && sane; // nothing to drop: no trim
        const double b = change(*timer.caption, timer.n);
        // A picture a closed screen left behind: the timer drops it and trims the heap.
        benchmark::DoNotOptimize(trims.e.addImage(nullptr, "images/register/btn_sesion_normal@2x.png", 144, 46));
        sane = plinkora::reclaimMemory(trims.e, trims.audio) && sane;
        const double c = change(*trims.caption, trims.n);
        closing.dropFonts(); // what the timer did before, every second
        const auto t0 = Clock::now();
        auto r = closing.raster("Puntos: " + std::to_string(++closedN), kCaption.font, kCaption.size, 0,
                                engine::TextAlign::center);
        benchmark::DoNotOptimize(r->w);
        const double d = std::chrono::duration<double>(Clock::now() - t0).count();
        tPlain.push_back(a);
        tTimer.push_back(b);
        tTrims.push_back(c);
        tClosed.push_back(d);
        rTimer.push_back(b / a);
        rTrims.push_back(c / a);
        rClosed.push_back(d / a);
    }
    const auto us = [](const std::vector<double>& v) { return plkbench::median(v) * 1e6; };
    std::printf("text change (\"%s\", %s %.0f): %d changes of each\n", "Puntos: N", kCaption.font.c_str(),
                kCaption.size, changes);
    std::printf("median text change: %.1f us; right after the memory timer: %.1f us (%.1f us when it dropped a "
                "picture and trimmed the heap); after its font was closed, as the timer did before: %.1f us\n",
                us(tPlain), us(tTimer), us(tTrims), us(tClosed));
    std::printf("ratio after the memory timer / without: %.2fx (trimming: %.2fx); font closed / without: %.1fx "
                "(medians of pairs)\n",
                plkbench::median(rTimer), plkbench::median(rTrims), plkbench::median(rClosed));
    if (!sane) {
        std::printf("  FAILED: the memory timer trimmed with nothing dropped, or did not trim after a drop\n");
        return 1;
    }
    return 0;
}
