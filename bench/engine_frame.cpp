// One frame of update plus software render at 640x1136 (500 pictures of 64x64 pixels,
// 200 texts of 16 units, 100 running transitions) against raw SDL drawing the same
// textures in the same run. Prints the medians and their ratio.
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both benchmarks draw the same generated pictures at positions from the same seeded layout, so
// the engine and a plain SDL loop get comparable work. Each builds its scene before its timed
// loop, which leaves updating and drawing to be measured. The reporter stores each median under
// its benchmark's function name, and main looks the two up by those names once the runs are over.
// Main also deletes the picture directory, which both benchmarks share.
constexpr int kW = 640, kH = 1136, kPictures = 500, kTexts = 200, kTransitions = 100, kFiles = 10;

fs::path artDir() {
    // The static initialiser writes the files on the first call and later calls only return the
    // path. The process id in the name keeps simultaneous runs apart.
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench-engine-frame-" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (int f = 0; f < kFiles; ++f) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
            for (int y = 0; y < 64; ++y) {
                // The pitch counts bytes, so the row offset is added before the cast to 32-bit
                // pixels.
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < 64; ++x) {
                    int dx = x - 32, dy = y - 32;
                    // Pixels less than 30 from the centre are opaque: (32, 32) gives 0. The corner
                    // (0, 0) gives 1024 + 1024 = 2048 and gets alpha 0x40, so blending has real
                    // work to do.
                    Uint32 a = dx * dx + dy * dy < 900 ? 0xff000000u : 0x40000000u; // some transparency
                    // Each channel stays within its 8 bits: red reaches 9 * 25 = 225, green and
                    // blue 63 * 4 = 252.
                    row[x] = a | (static_cast<Uint32>(f * 25) << 16) | (static_cast<Uint32>(x * 4) << 8) |
                             static_cast<Uint32>(y * 4);
                }
            }
            IMG_SavePNG(s, (d / ("pic" + std::to_string(f) + ".png")).c_str());
            SDL_FreeSurface(s);
        }
        return d;
    }();
    return dir;
}

// Deterministic layout shared by both sides.
struct Layout {
    std::vector<float> px, py, tx, ty;
    Layout() {
        // The fixed seed gives each Layout the same positions, provided the draws keep their
        // order. Positions are centres in units of two pixels.
        engine::Random r(7);
        for (int i = 0; i < kPictures; ++i) {
            px.push_back(static_cast<float>(r.range(16, 304)));
            py.push_back(static_cast<float>(r.range(16, 552)));
        }
        for (int i = 0; i < kTexts; ++i) {
            tx.push_back(static_cast<float>(r.range(40, 280)));
            ty.push_back(static_cast<float>(r.range(10, 558)));
        }
    }
};

std::string textOf(int i) { return "Texto " + std::to_string(i); }

void BM_EngineFrame(benchmark::State& state) {
    engine::setLogToStdout(false);
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.screenW = kW;
    cfg.screenH = kH;
    cfg.resourceDir = artDir();
    engine::Engine e(cfg);
    // Declared after the engine, so it is destroyed before it.
    engine::Scope scope;
    Layout l;
    std::vector<engine::ImagePtr> pics;
    for (int i = 0; i < kPictures; ++i) {
        // 32 units at content scale 2 = 64 pixels, as in the raw run.
        auto p = e.addImage(&e.stage(), "pic" + std::to_string(i % kFiles) + ".png", 32, 32);
        p->setPosition(l.px[i], l.py[i]);
        pics.push_back(p);
    }
    for (int i = 0; i < kTexts; ++i) {
        auto t = e.addText(&e.stage(), {textOf(i), "ProximaNova-Regular", 16}, l.tx[i], l.ty[i]);
        t->setFill(1, 1, 0.8f);
    }
    for (int i = 0; i < kTransitions; ++i) {
        engine::TransitionParams p;
        p.time = 1000 * 1000 * 1000; // runs through the whole benchmark
        p.x = l.px[i] + 100;
        p.y = l.py[i] + 100;
        e.transitions().to(pics[i], p, scope);
    }
    e.frame();
    e.render(); // rasterise the texts once, as the first shown frame would
    for (auto _ : state) {
        e.frame();
        e.render();
    }
    // A finished transition would leave later frames with less to update, so the result is
    // reported as an error instead.
    if (e.transitions().count() != kTransitions) state.SkipWithError("transitions ended early");
}

void BM_RawSdl(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    // The renderer draws into the target surface, which therefore has to outlive it and is freed
    // last.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    TTF_Init();
    // 32 matches the engine's 16-unit text at content scale 2.
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Regular.ttf", 32);
    std::vector<SDL_Texture*> pics;
    for (int f = 0; f < kFiles; ++f) {
        SDL_Surface* s = IMG_Load((artDir() / ("pic" + std::to_string(f) + ".png")).c_str());
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        pics.push_back(t);
        SDL_FreeSurface(s);
    }
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_FRect> textRects;
    Layout l;
    for (int i = 0; i < kTexts; ++i) {
        // Blue 204 is the engine run's fill of 0.8 * 255.
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, textOf(i).c_str(), SDL_Color{255, 255, 204, 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        texts.push_back(t);
        textRects.push_back(SDL_FRect{l.tx[i] * 2 - s->w / 2.0f, l.ty[i] * 2 - s->h / 2.0f, float(s->w), float(s->h)});
        SDL_FreeSurface(s);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kPictures; ++i) {
            // Doubles the centre into pixels and steps back half the picture: a centre of 100
            // gives a left edge of 200 - 32 = 168.
            SDL_FRect d{l.px[i] * 2 - 32, l.py[i] * 2 - 32, 64, 64};
            SDL_RenderCopyF(r, pics[i % kFiles], nullptr, &d);
        }
        for (int i = 0; i < kTexts; ++i)
            SDL_RenderCopyF(r, texts[i], nullptr, &textRects[i]);
        // SDL may queue the copies, so the flush makes their drawing fall inside the timed
        // iteration.
        SDL_RenderFlush(r);
    }
    for (auto* t : pics)
        SDL_DestroyTexture(t);
    for (auto* t : texts)
        SDL_DestroyTexture(t);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

// Repetitions are what produce the median aggregate that the reporter looks for.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawSdl)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// Keeps the medians so the ratio can be printed after the run.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // The function name carries no repetition suffix, so main can look it up plainly. The
            // time is in the benchmark's own unit, milliseconds here.
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // A benchmark left out by a filter reads as 0 here, and the check below then skips the ratio.
    double eng = rep.medians["BM_EngineFrame"], raw = rep.medians["BM_RawSdl"];
    if (eng > 0 && raw > 0) {
        std::printf("median engine frame: %.3f ms; median raw SDL: %.3f ms; ratio %.2fx\n", eng, raw, eng / raw);
    }
    std::error_code ec;
    fs::remove_all(artDir(), ec);
    benchmark::Shutdown();
    return 0;
}
