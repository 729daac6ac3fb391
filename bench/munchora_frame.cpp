// The munchora board at its hardest level (layout 11, level 21) in play at 640x1136: a tap
// every third frame cracks or bursts a cookie with its floating text, the clock runs with
// its bar and text, cleared boards are laid anew. Frame cost (update and software render)
// over 900 frames, median and worst, against raw SDL drawing the same pictures and texts in
// the same run.
#include "app/core/shared_state.hpp"
#include "app/core/sounds.hpp"
#include "app/games/munchora/board.hpp"
#include "app/games/munchora/floating_texts.hpp"
#include "app/games/munchora/round_clock.hpp"
#include "app/games/munchora/score_counter.hpp"
#include "support/frame_stats.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/haptics.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each side runs 930 frames; the first 30 are drawn but not recorded, which leaves 900 samples.
constexpr int kW = 640, kH = 1136, kFrames = 900, kWarmup = 30;
const std::string kRes = PLK_RESOURCE_DIR;

using Stats = plkbench::FrameStats;
constexpr auto stats = plkbench::frameStats;

// "+300pts", built in steps (GCC 12 warns falsely about "+" + std::string at -O2).
std::string pointsText(int points) {
    std::string s = "+";
    s += std::to_string(points);
    s += "pts";
    return s;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Plays the board and returns one time per recorded frame. textsSeen is only ever raised, so the
// caller passes it in as 0; it comes back as the most floating texts running at once, which sets
// the number of labels in rawRun.
std::vector<double> engineRun(int& textsSeen) {
    using namespace plinkora;
    using namespace plinkora::munchora;
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.screenW = kW;
    cfg.screenH = kH;
    cfg.resourceDir = kRes;
    // A fixed seed, so the engine's random choices repeat from run to run.
    cfg.seed = 21;
    engine::Engine e(cfg);
    engine::AudioOptions ao;
    ao.resourceDir = kRes;
    ao.virtualOutput = true;
    engine::Audio audio(e.clock(), ao);
    engine::Haptics haptics(false);
    Sounds sounds(audio, haptics);
    SharedState state;
    state.actualGame = "munchora";
    state.total.stars = 5;
    engine::Scope scope;
    audio.hookInto(e, scope);

    auto view = engine::addGroup(&e.stage());
    const float W = e.viewWidth(), H = e.viewHeight();
    // If the picture cannot be loaded there is no object to place, and the run goes on without a
    // background.
    if (auto bg = e.addImage(view.get(), "images/munchora/scene/3_game/background.png", W, H))
        bg->setPosition(W / 2, H / 2);
    // Added to view after the background, so the cookies are drawn over it.
    auto boardLayer = engine::addGroup(view.get());
    ScoreCounter score(e);
    FloatingTexts texts(e);
    RoundClock clock({e, audio, sounds, state, [] {}});
    MunchoraBoard board({e, state, score, {}});
    board.setGroup(boardLayer, scope);
    texts.setGroup(view, scope);
    clock.newTimeText(*view, 37, 26, 16);
    score.newScore(*view, 0, 0.55f * W, 28, 13, ScoreCounter::kGameKey, "PUNTUACIÓN");
    // Comes before newCreate, which is handed the current score.
    score.plusScore(12000);
    board.newCreate(21, false, score.getScore());
    clock.startTimeHour(50 + 3600); // stays up for the whole run

    std::vector<double> ms;
    for (int f = 0; f < kWarmup + kFrames; ++f) {
        // One tap every third frame, and only while pieces are left, because the choice below
        // takes a remainder by their number.
        if (f % 3 == 0 && board.getNumObj() > 0) {
            const auto& objs = board.child();
            // f / 3 numbers the taps, so they go through the pieces in turn: with 16 pieces, tap
            // 16 starts again at index 0. The size is read anew each time because the board
            // changes.
            const auto& o = objs[static_cast<std::size_t>(f / 3) % objs.size()];
            // The piece and its place are copied before switchObj, which may change the list that
            // o refers to.
            const BoardPiece p = *MunchoraBoard::pieceOf(*o);
            const float x = o->x(), y = o->y();
            // The points shown stop at type 4: type 2 shows "+200pts", types 5 and 6 show
            // "+400pts".
            texts.newText(pointsText(100 * std::min(p.tipe, 4)), x, y, y - 30, 18, 40, "yell");
            // The score follows a narrower rule than the text: only types up to 4 with res at 1 or
            // below add points, so type 3 adds 300.
            if (p.tipe <= 4 && p.res <= 1) score.plusScore(100.0 * p.tipe);
            board.switchObj(p.id, x, y, p.tipe, p.res);
            // An empty board is enough by itself, and check() is then not called. The old board is
            // cleaned before the new one is created in the same group.
            if (board.getNumObj() == 0 || board.check()) {
                board.clean();
                board.newCreate(21, false, score.getScore());
                texts.newText("Nivel 21", W / 2, 0.3f * H, 0.2f * H, 33, 100);
            }
        }
        // The clock starts after the tap, so laying a new board is not measured directly; the
        // update and render that follow from it are.
        const auto t = Clock::now();
        e.frame();
        e.render();
        if (f >= kWarmup) ms.push_back(since(t));
        // Warm-up frames count here too, although their times are dropped.
        textsSeen = std::max(textsSeen, static_cast<int>(texts.running().size()));
    }
    // Ended by hand while the board, texts, clock and audio still exist, so whatever is tied to
    // the scope stops before they are destroyed.
    scope.end();
    return ms;
}

// Raw SDL: the same pictures (background, header, sixteen cookies, bars) and as many text
// textures as the engine run kept up, drawn into a software renderer of the same size.
std::vector<double> rawRun(int texts) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    TTF_Init();
    // Read from the system's font folder, not from the resources, so this font has to be installed
    // there.
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf", 40);
    auto load = [&](const std::string& name) { return plkbench::loadArgbTexture(r, kRes + "/" + name); };
    SDL_Texture* bg = load("images/munchora/scene/3_game/background@2x.png");
    SDL_Texture* header = load("images/munchora/scene/3_game/header_base@2x.png");
    // Twelve pictures for sixteen places: the index wraps round, so places 12 to 15 show the first
    // four again.
    std::vector<SDL_Texture*> cookies;
    for (const char* c : {"1-1", "2-2", "2-1", "3-3", "3-2", "3-1", "4-4", "4-3", "4-2", "4-1", "5-1", "6-1"})
        cookies.push_back(load(std::string("images/munchora/objects/cookie") + c + "@2x.png"));
    std::vector<SDL_Texture*> labels;
    // Three labels more than the engine's peak: a peak of 5 gives 8. Their texts go round from
    // "+100pts" to "+400pts".
    for (int i = 0; i < texts + 3; ++i) {
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(font, pointsText(100 * (i % 4 + 1)).c_str(), SDL_Color{255, 255, 0, 255});
        labels.push_back(SDL_CreateTextureFromSurface(r, s));
        SDL_SetTextureBlendMode(labels.back(), SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    std::vector<double> ms;
    for (int f = 0; f < kWarmup + kFrames; ++f) {
        // The textures are all ready by now, so the time covers drawing only.
        const auto t = Clock::now();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        for (int i = 0; i < 16; ++i) {
            // A grid of four by four, 128 pixels between columns and 170 between rows. The first
            // cookie's corner is at 64 - 60 = 4 and 341 - 60 = 281, the last one's at 388 and 791.
            SDL_Rect d{64 + (i % 4) * 128 - 60, 341 + (i / 4) * 170 - 60, 120, 120};
            SDL_RenderCopy(r, cookies[static_cast<std::size_t>(i) % cookies.size()], nullptr, &d);
        }
        SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
        SDL_Rect back{35, 218, 595, 28};
        SDL_RenderFillRect(r, &back);
        SDL_SetRenderDrawColor(r, 0, 230, 0, 255);
        // Shrinks by a pixel a frame from 300 to 1 and starts again after 300 frames, so it is
        // never empty.
        SDL_Rect bar{38, 218, 300 - f % 300, 28};
        SDL_RenderFillRect(r, &bar);
        SDL_Rect h{0, 7, 640, 136};
        SDL_RenderCopy(r, header, nullptr, &h);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            int w = 0, hh = 0;
            SDL_QueryTexture(labels[i], nullptr, nullptr, &w, &hh);
            // Spreads the labels out and moves each down two pixels a frame, wrapping after 600.
            // Label 1 in frame 10 is at x 60 + 37 = 97 and y 300 + 53 + 20 = 373.
            SDL_Rect d{static_cast<int>(60 + i * 37 % 500), static_cast<int>(300 + (i * 53 + f * 2) % 600), w, hh};
            // The remainder is at most 254, so the alpha stays between 1 and 255 and no label
            // vanishes entirely: label 1 in frame 10 gets 255 - 100 = 155.
            SDL_SetTextureAlphaMod(labels[i], static_cast<Uint8>(255 - (f * 8 + i * 20) % 255));
            SDL_RenderCopy(r, labels[i], nullptr, &d);
        }
        // Makes SDL carry out whatever it still has queued before the time is taken.
        SDL_RenderFlush(r);
        if (f >= kWarmup) ms.push_back(since(t));
    }
    for (auto* t : labels)
        SDL_DestroyTexture(t);
    for (auto* t : cookies)
        SDL_DestroyTexture(t);
    SDL_DestroyTexture(bg);
    SDL_DestroyTexture(header);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ms;
}

} // namespace

int main() {
    engine::setLogToStdout(false);
    int texts = 0;
    // Has to come before rawRun: this call fills texts, and the raw side draws that many labels
    // and three more.
    const Stats eng = stats(engineRun(texts));
    const Stats raw = stats(rawRun(texts));
    std::printf("munchora board, layout 11, %d frames at %dx%d, up to %d floating texts at once\n", kFrames, kW, kH,
                texts);
    std::printf("engine frame: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", eng.median, eng.p99,
                eng.worst);
    std::printf("raw SDL:      median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", raw.median, raw.p99,
                raw.worst);
    // Each figure is divided by its counterpart, so medians of 2 ms and 1 ms print as 2.00x. The
    // target is printed for the reader and does not affect the exit status.
    std::printf("ratio of medians %.2fx, of worsts %.2fx (target: median <= 4 ms, worst <= 8 ms)\n",
                eng.median / raw.median, eng.worst / raw.worst);
    return 0;
}
