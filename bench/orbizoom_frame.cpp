// The orbizoom round at its hardest in play at 640x1136: ten groups (the most a campaign may
// ask for), then the built-in three, falling at 41 units a frame (the built-in speed after ten
// minutes of the ramp), the ship sliding between the lanes, contacts with their bursts, bars
// and notices, the strip scrolling. Frame cost of the whole app (update and software render)
// over 900 frames, median and worst, against raw SDL drawing the same pictures and texts with
// the same filtering in the same run; the physics step (with its contacts) timed apart.
#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/settings.hpp"
#include "app/games/orbizoom/orbizoom_round.hpp"
#include "app/games/register_rounds.hpp"
#include "app/games/round/round_params.hpp"
#include "support/frame_stats.hpp"

#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 640, kH = 1136, kFrames = 900, kWarmup = 60;
constexpr double kHardestSpeed = 41;
struct Setup {
    const char* what;
    int groups;
    double gap;
};
// The most groups a campaign may ask for, and the built-in game's three.
constexpr Setup kSetups[] = {{"10 groups 90 apart", 10, 90}, {"3 groups 250 apart (built-in)", 3, 250}};
const std::string kRes = PLK_RESOURCE_DIR;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

using Stats = plkbench::FrameStats;
constexpr auto stats = plkbench::frameStats;

struct EngineRun {
    std::vector<double> frame, physics;
    int maxObjects = 0, contacts = 0;
};

EngineRun engineRun(const Setup& setup) {
    using namespace plinkora;
    namespace fs = std::filesystem;
    const fs::path docs = fs::temp_directory_path() / ("bench-orbizoom-" + std::to_string(::getpid()));
    fs::create_directories(docs);
    const SettingsResult settings = loadSettingsFile(PLK_SOURCE_DIR "/assets/settings.json");
    AppOptions o;
    o.engine.headless = true;
    o.engine.screenW = kW;
    o.engine.screenH = kH;
    o.engine.documentsDir = docs;
    o.engine.resourceDir = kRes;
    o.engine.seed = 22;
    o.fakePlatform = true;
    o.transport = std::make_unique<engine::ScriptedTransport>();
    App app(settings.settings.value_or(Settings{}), std::move(o));
    applyAppDataDefaults(app.state(), app.settings(), app.platformName(), app.engine().viewWidth());
    registerRounds(app);

    // A sponsored campaign with the hardest tuning; entered as a continue with lives to
    // spare, so play starts at once and lasts the whole run.
    SharedState& s = app.state();
    CampaignRecord r;
    r.campaign_id = "900";
    r.typeOfGame = "orbizoom";
    GameVariables g;
    g.vel = kHardestSpeed;
    g.quasmo = kHardestSpeed + 5;
    g.groupCant = setup.groups;
    g.gap = setup.gap;
    g.iniTime = 0;
    g.levelIncrease = 10000;
    g.velIncrease = 0.5;
    g.timeShieldAppear = 1000;
    r.gameVariables = g;
    s.json.campaign = {r};
    s.positionTable = 1;
    s.isBrand = true;
    s.isImage = false;
    s.campaignID = "900";
    s.indexGame = 3;
    s.actualGame = "orbizoom";
    s.var = 1e9;

    engine::Engine& e = app.engine();
    engine::Scope scope;
    Clock::time_point physicsStart;
    double physicsMs = 0;
    // Registered before the round's world, so they bracket its step (and its contacts).
    e.addFrameHook(
        engine::FramePhase::physics, [&] { physicsStart = Clock::now(); }, scope);
    e.addFrameHook(
        engine::FramePhase::render, [&] { physicsMs = since(physicsStart); }, scope);

    RoundParams p;
    p.isConnected = true;
    p.mode = true;
    p.game = "orbizoom";
    p.isCode = true;
    p.score = 0;
    engine::SceneOptions so;
    so.params = p.toScene();
    app.scenes().changeScene(scene_id::orbizoomRound, std::move(so));
    auto* round = dynamic_cast<orbizoom::OrbizoomRound*>(app.scenes().currentScene());
    if (!round) {
        std::fprintf(stderr, "the orbizoom round did not start\n");
        return {};
    }

    EngineRun out;
    const orbizoom::Lane path[] = {orbizoom::Lane::Left, orbizoom::Lane::Center, orbizoom::Lane::Right,
                                   orbizoom::Lane::Center};
    const float W = e.viewWidth(), H = e.viewHeight();
    for (int f = 0; f < kWarmup + kFrames; ++f) {
        if (f % 12 == 0) {
            const orbizoom::Lane lane = path[(f / 12) % 4];
            e.injectTouch(engine::TouchPhase::began, orbizoom::laneX(lane, W), 0.5f * H);
            e.injectTouch(engine::TouchPhase::ended, orbizoom::laneX(lane, W), 0.5f * H);
        }
        const auto t = Clock::now();
        e.frame();
        e.render();
        if (f >= kWarmup) {
            out.frame.push_back(since(t));
            out.physics.push_back(physicsMs);
        }
        int objects = 0;
        for (const auto& grp : round->field()->groups())
            objects += (grp.collectible ? 1 : 0) + static_cast<int>(grp.hazards.size());
        out.maxObjects = std::max(out.maxObjects, objects);
    }
    const auto& c = app.mixpanel().counters();
    for (const char* k : {"Collision With Asteroid", "Collision With Quasmo", "Collision With Tijeras",
                          "Collision With Bonus", "Collision With Shield"})
        if (c.contains(k)) out.contacts += c[k].get<int>();
    if (!round->state().playStarted || round->state().over) std::fprintf(stderr, "the round ended early\n");
    app.scenes().unloadScene(scene_id::orbizoomRound);
    scope.end();
    fs::remove_all(docs);
    return out;
}

// Raw SDL: the same pictures at the same pixel sizes (two strip pictures in view; the lane
// zones beneath them are not drawn; the panel, the ship, the falling objects turned, a bar)
// and three texts, drawn into a software renderer of the same size.
std::vector<double> rawRun(int objects) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Bold.ttf", 36);
    auto load = [&](const std::string& name) {
        SDL_Texture* t = plkbench::loadArgbTexture(r, kRes + "/" + name);
        if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear); // as the engine draws every picture
        return t;
    };
    const std::string dir = "images/orbizoom/";
    std::vector<SDL_Texture*> strip;
    for (int k = 1; k <= 5; ++k)
        strip.push_back(load(dir + "scene/3_game/fondo" + std::to_string(k) + "@2x.png"));
    SDL_Texture* panel = load(dir + "scene/3_game/timer_game@2x.png");
    SDL_Texture* ship = load(dir + "objects/nave@2x.png");
    std::vector<SDL_Texture*> things;
    for (const char* n :
         {"milk", "helado", "queso", "shield", "asteroid_1", "asteroid_2", "powerdown_1", "powerdown_2"})
        things.push_back(load(dir + "objects/" + n + "@2x.png"));
    std::vector<SDL_Texture*> texts;
    for (const char* t : {"12", "3", "ESQUIVALOS!!!"}) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, t, SDL_Color{255, 255, 255, 255});
        texts.push_back(SDL_CreateTextureFromSurface(r, s));
        SDL_SetTextureBlendMode(texts.back(), SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    std::vector<double> ms;
    for (int f = 0; f < kWarmup + kFrames; ++f) {
        const auto t = Clock::now();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const int scroll = (f * 3) % kH;
        for (int i = 0; i < 2; ++i) {
            SDL_Rect d{0, scroll - i * kH, kW, kH};
            SDL_RenderCopy(r, strip[static_cast<std::size_t>((f / 380 + i) % 5)], nullptr, &d);
        }
        SDL_Rect pd{213, 11, 416, 96};
        SDL_RenderCopy(r, panel, nullptr, &pd);
        SDL_Rect sd{240, 965, 160, 160};
        SDL_RenderCopy(r, ship, nullptr, &sd);
        for (int i = 0; i < objects; ++i) {
            SDL_Rect d{static_cast<int>(kW * (0.15 + 0.35 * (i % 3))) - 64, (i * 131 + f * 82) % (kH + 260) - 200, 128,
                       128};
            SDL_RenderCopyEx(r, things[static_cast<std::size_t>(i) % things.size()], nullptr, &d,
                             f * 0.6 * (i % 2 ? 1 : -1), nullptr, SDL_FLIP_NONE);
        }
        SDL_SetRenderDrawColor(r, 238, 53, 96, 255);
        SDL_Rect bar{51, 135, 544 - f % 544, 23};
        SDL_RenderFillRect(r, &bar);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            int w = 0, h = 0;
            SDL_QueryTexture(texts[i], nullptr, nullptr, &w, &h);
            SDL_Rect d{kW / 2 - w / 2 + static_cast<int>(i) * 40 - 40, 60 + static_cast<int>(i) * 150, w, h};
            SDL_RenderCopy(r, texts[i], nullptr, &d);
        }
        SDL_RenderFlush(r);
        if (f >= kWarmup) ms.push_back(since(t));
    }
    for (auto* t : texts)
        SDL_DestroyTexture(t);
    for (auto* t : things)
        SDL_DestroyTexture(t);
    for (auto* t : strip)
        SDL_DestroyTexture(t);
    SDL_DestroyTexture(panel);
    SDL_DestroyTexture(ship);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ms;
}

} // namespace

int main() {
    engine::setLogToStdout(false);
    for (const Setup& setup : kSetups) {
        const EngineRun run = engineRun(setup);
        if (run.frame.empty()) return 1;
        const Stats eng = stats(run.frame);
        const Stats phys = stats(run.physics);
        const Stats raw = stats(rawRun(run.maxObjects));
        std::printf("orbizoom round, %s at %.0f units a frame, %d frames at %dx%d, up to %d falling objects, "
                    "%d contacts\n",
                    setup.what, kHardestSpeed, kFrames, kW, kH, run.maxObjects, run.contacts);
        std::printf("  engine frame: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", eng.median, eng.p99, eng.worst);
        std::printf("  physics step: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", phys.median, phys.p99, phys.worst);
        std::printf("  raw SDL:      median %.3f ms, p99 %.3f ms, worst %.3f ms\n", raw.median, raw.p99, raw.worst);
        std::printf("  ratio of medians %.2fx, of worsts %.2fx (target: median <= 4 ms, worst <= 8 ms)\n",
                    eng.median / raw.median, eng.worst / raw.worst);
    }
    return 0;
}
