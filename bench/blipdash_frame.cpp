// The blipdash round in play at 640x1136: sixty falling objects kept in the air (blue dots
// and both enemy looks, rolling into each other with their faces upright), the player dragged across them under a
// shield with its power bar and notice always running, a flash now and then changing gravity, cash-ins shrinking what
// they count. Frame cost (update and software render) over 900 frames, median and worst, against raw SDL drawing the
// same pictures and texts in the same run; the physics step is timed apart.
#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "app/games/blipdash/blipdash_round.hpp"
#include "app/games/register_rounds.hpp"
#include "support/frame_stats.hpp"

#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times a seeded, headless round and then a bare SDL loop, and prints the figures of both. The
// engine run has to come first: its average number of objects within the screen is the number the
// raw run draws. Both runs pass through kWarmup unrecorded frames before the kFrames recorded
// ones. An empty frame list tells main that the round did not start, and the exit code is then 1;
// the printed targets do not affect it.
constexpr int kW = 640, kH = 1136, kFrames = 900, kWarmup = 30, kBodies = 60;
const std::string kRes = PLK_RESOURCE_DIR;

using Stats = plkbench::FrameStats;
constexpr auto stats = plkbench::frameStats;

using Clock = std::chrono::steady_clock;
// The clock is steady, so a change of the system time during a run cannot distort a sample.
double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The vectors get one entry per recorded frame. A frame sample already contains the physics and
// render samples of the same frame, so the three must not be added up.
struct EngineRun {
    std::vector<double> frame, physics, render;
    int cashIns = 0;
    std::size_t most = 0;
    double onScreen = 0; // objects within the screen, on average
};

EngineRun engineRun() {
    using namespace plinkora;
    using namespace plinkora::blipdash;
    const std::filesystem::path docs = std::filesystem::temp_directory_path() / "plk-bench-blipdash";
    // Cleared before the start as well as at the end, so files left by an interrupted run cannot
    // influence this one.
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    SettingsResult settings = loadSettingsFile(PLK_SOURCE_DIR "/assets/settings.json");
    AppOptions o;
    o.engine.headless = true;
    o.engine.screenW = kW;
    o.engine.screenH = kH;
    o.engine.resourceDir = kRes;
    o.engine.documentsDir = docs;
    // A fixed seed keeps the engine's random draws the same from run to run.
    o.engine.seed = 23;
    o.transport = std::make_unique<engine::ScriptedTransport>();
    o.fakePlatform = true;
    // If the settings file gives no value, the run goes on with default Settings.
    App app(settings.settings.value_or(Settings{}), std::move(o));
    applyAppDataDefaults(app.state(), app.settings(), app.platformName(), app.engine().viewWidth());
    registerRounds(app);
    app.state().isDebug = true;
    app.state().indexGame = 2;
    engine::Engine& e = app.engine();
    engine::SceneOptions enter;
    enter.params = {{"isConnected", false}, {"someKey", "Conectado"}, {"mode", false}};
    app.scenes().changeScene(scene_id::practiceRound, enter);
    // Gives the scene change a few frames to complete before the current scene is looked up.
    e.runFrames(3);
    auto* round = dynamic_cast<BlipdashRound*>(app.scenes().currentScene());
    if (!round) return {};
    DropField& field = round->field();
    engine::PhysicsWorld& world = round->world();
    const float W = e.viewWidth(), H = e.viewHeight();
    world.pause(); // stepped here, so its cost is read apart

    const DropKind kinds[] = {DropKind::enemy, DropKind::plus, DropKind::enemy, DropKind::enemy, DropKind::plus};
    // Tops the two lists up to kBodies, continuing the pattern from the present count. From empty
    // this gives 36 enemies and 24 plus objects. For i = 10 the kind is enemy, x is 25 + 370 % 270
    // = 125, the row is 10 % 9 = 1, so 30 units above -0.5 H, and the last argument is 1.
    auto refill = [&] {
        std::size_t n = field.dotList().size() + field.enemyList().size();
        for (std::size_t i = n; i < kBodies; ++i)
            field.spawn(kinds[i % 5], 25 + static_cast<float>((i * 37) % 270),
                        -0.5f * H - static_cast<float>(i % 9) * 30, 1 + static_cast<int>(i % 2));
    };
    // Objects that reach the floor go back above the top, so all sixty keep falling.
    auto recycle = [&] {
        // Only y is changed. With H at 568, an object below 511.2 goes back to -227.2, which keeps
        // the load steady without spawning anything.
        for (const auto* list : {&field.dotList(), &field.enemyList()})
            for (const auto& [id, d] : *list)
                if (d.object->y() > 0.9f * H) d.object->setY(-0.4f * H);
    };
    // Spawns an object and reports it as touched at once, so a power starts on demand instead of
    // waiting for a collision.
    auto power = [&](DropKind kind) { field.playerTouched(*field.spawn(kind, 40, 0.2f * H)); };
    field.collisionsOn(round->player(), [] {}); // an enemy never ends this run
    power(DropKind::shield);

    EngineRun out;
    // The lowest point of the player's path.
    const float tip = 0.9f * H;
    for (int f = 0; f < kWarmup + kFrames; ++f) {
        // The preparation from here to the clock below is not timed.
        refill();
        recycle();
        // A new power starts only when none is running, and the frame number picks which: frame
        // 310 is 10 within its block of 300 and gives a shield, frame 460 is 160 and gives a
        // flash.
        if (!field.powerRunning()) power(f % 300 < 150 ? DropKind::shield : DropKind::flash);
        // Happens ten times in the 930 frames, at 0, 97 and so on up to 873.
        if (f % 97 == 0) field.playerTouched(*field.spawn(DropKind::plus, 300, 0.2f * H)); // a cash-in
        if (round->player()) {
            // x swings 0.38 W to either side of the middle, while the height moves between 0.9 H
            // and 0.65 H. The two sines have different speeds, so the path keeps changing.
            const float x = W / 2 + 0.38f * W * std::sin(static_cast<float>(f) * 0.07f);
            round->player()->setPosition(x, tip - 0.25f * H * (0.5f + 0.5f * std::sin(static_cast<float>(f) * 0.05f)));
        }
        const auto t = Clock::now();
        e.frame();
        const auto p = Clock::now();
        // The world is paused everywhere but here, so each pass makes this one step and e.frame()
        // adds none of its own.
        world.start();
        world.step();
        world.pause();
        const double physics = since(p);
        const auto d = Clock::now();
        e.render();
        // Warmup frames do all the work above but leave no samples.
        if (f >= kWarmup) {
            out.frame.push_back(since(t));
            out.physics.push_back(physics);
            out.render.push_back(since(d));
        }
        out.most = std::max(out.most, field.dotList().size() + field.enemyList().size());
        // An object counts while its centre is less than 0.075 W beyond the top or bottom edge, 24
        // units at a width of 320, since part of it may still show.
        int seen = 0;
        for (const auto* list : {&field.dotList(), &field.enemyList()})
            for (const auto& [id, d] : *list)
                seen += d.object->y() > -0.075f * W && d.object->y() < H + 0.075f * W;
        // Dividing each frame's count by kFrames makes the sum a mean: 30 objects in every
        // recorded frame add up to 30.
        if (f >= kWarmup) out.onScreen += static_cast<double>(seen) / kFrames;
    }
    out.cashIns = static_cast<int>(field.tallies().cashInDates.size());
    app.scenes().unloadScene(app.scenes().currentSceneId());
    std::filesystem::remove_all(docs);
    return out;
}

// Raw SDL: the background, the HUD bar, as many upright object pictures moving down as the
// engine run showed on screen, the player, the power bar and four texts (three numbers and
// the notice), into a software renderer of the same size.
std::vector<double> rawRun(int shown) {
    // The software renderer draws into this surface in memory, so the surface must outlive it and
    // is freed after it.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Bold.ttf", 36);
    auto load = [&](const std::string& name) { return plkbench::loadArgbTexture(r, kRes + "/" + name); };
    const std::string dir = "images/blipdash/scene/3_game/";
    SDL_Texture* bg = load(dir + "background@2x.png");
    SDL_Texture* hud = load(dir + "timer_game@2x.png");
    SDL_Texture* player = load(dir + "1@2x.png");
    std::vector<SDL_Texture*> objects;
    for (const char* n : {"naranja2@3x.png", "azul@3x.png", "naranja1@3x.png", "shield@2x.png", "flash@2x.png"})
        objects.push_back(load(dir + n));
    std::vector<SDL_Texture*> texts;
    for (const char* t : {"12", "7", "84", "¡ERES INVENCIBLE!"}) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, t, SDL_Color{255, 255, 255, 255});
        // The texts become textures before the loop, so the timed part copies them and never
        // rasterises. The texture holds its own pixels, which is why the surface can be freed
        // here.
        texts.push_back(SDL_CreateTextureFromSurface(r, s));
        SDL_SetTextureBlendMode(texts.back(), SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    std::vector<double> ms;
    for (int f = 0; f < kWarmup + kFrames; ++f) {
        const auto t = Clock::now();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        SDL_Rect h{109, 7, 531, 109};
        SDL_RenderCopy(r, hud, nullptr, &h);
        for (int i = 0; i < shown; ++i) {
            // Objects start 97 pixels apart, fall 15 pixels a frame and wrap at the bottom. For i
            // = 3 and f = 100 the sum is 291 + 1500 = 1791, so y is 655, and the picture's top is
            // at 607.
            const int y = (i * 97 + f * 15) % 1136;
            SDL_Rect d{50 + (i * 74) % 540 - 48, y - 48, 96, 96};
            SDL_RenderCopy(r, objects[static_cast<std::size_t>(i) % objects.size()], nullptr, &d);
        }
        SDL_Rect p{320 + static_cast<int>(240 * std::sin(f * 0.07)) - 24, 900, 48, 48};
        SDL_RenderCopy(r, player, nullptr, &p);
        SDL_SetRenderDrawColor(r, 238, 53, 96, 255);
        // The bar loses 3 pixels a frame and then starts again: at f = 181 it is 1 pixel wide, at
        // f = 182 it is back to 542. It never reaches zero width.
        SDL_Rect bar{51, 131, 544 - (f * 3) % 544, 23};
        SDL_RenderFillRect(r, &bar);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            int w = 0, hh = 0;
            SDL_QueryTexture(texts[i], nullptr, nullptr, &w, &hh);
            // The three numbers are centred on x = 192, 320 and 448 at y = 74; the notice is
            // centred on 320 with its top at 340.
            SDL_Rect d{i < 3 ? 192 + static_cast<int>(i) * 128 - w / 2 : 320 - w / 2, i < 3 ? 74 - hh / 2 : 340, w, hh};
            SDL_RenderCopy(r, texts[i], nullptr, &d);
        }
        // SDL may queue drawing commands, so the flush makes sure the drawing is done before the
        // clock is read.
        SDL_RenderFlush(r);
        if (f >= kWarmup) ms.push_back(since(t));
    }
    for (auto* t : texts)
        SDL_DestroyTexture(t);
    for (auto* t : objects)
        SDL_DestroyTexture(t);
    SDL_DestroyTexture(bg);
    SDL_DestroyTexture(hud);
    SDL_DestroyTexture(player);
    // The font has to be closed while SDL_ttf is still initialised.
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ms;
}

} // namespace

int main() {
    // Keeps log lines out of the printed figures.
    engine::setLogToStdout(false);
    const EngineRun run = engineRun();
    // Checked before any statistics are taken, as there would be no samples to take them from.
    if (run.frame.empty()) {
        std::printf("the practice round did not start\n");
        return 1;
    }
    const Stats eng = stats(run.frame), phys = stats(run.physics), draw = stats(run.render);
    // The raw loop needs a whole number of objects, so the average is rounded to the nearest.
    const int shown = static_cast<int>(std::lround(run.onScreen));
    const Stats raw = stats(rawRun(shown));
    std::printf("blipdash round, %d frames at %dx%d, %d falling objects (%d on screen on average), "
                "shield or flash always on, %d cash-ins\n",
                kFrames, kW, kH, kBodies, shown, run.cashIns);
    std::printf("engine frame: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", eng.median, eng.p99,
                eng.worst);
    std::printf("  of it the physics step:  median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", phys.median,
                phys.p99, phys.worst);
    std::printf("  of it the drawing:      median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", draw.median,
                draw.p99, draw.worst);
    std::printf("raw SDL:      median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", raw.median, raw.p99,
                raw.worst);
    std::printf("ratio of medians %.2fx, of worsts %.2fx (target: median <= 4 ms, worst <= 8 ms)\n",
                eng.median / raw.median, eng.worst / raw.worst);
    return 0;
}
