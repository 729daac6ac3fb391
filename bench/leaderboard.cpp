// The live leaderboard of 1,100 players at 640x1136: each of its eleven pages loaded (probe,
// request, reply) and flicked from its first row to its last, 900 frames in all, each frame's
// update plus software render, against raw SDL drawing the same visible rows (background,
// position, name and score) at the same places in the same run. Prints the median and worst
// frame of each, their ratios, and the most rows the list held built at any time.
#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/score_text.hpp"
#include "app/core/settings.hpp"
#include "app/screens/leaderboards/leaderboard_rules.hpp"
#include "app/screens/leaderboards/leaderboard_scene.hpp"
#include "app/screens/register_scenes.hpp"
#include "support/frame_stats.hpp"
#include "support/screen_app.hpp"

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
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using plinkora::LeaderboardScene;

namespace {

// Pages hold 100 players, so kPlayers and kPages go together: 1100 / 100 = 11. RawBoard::frame
// reads rows up to offset + 99, and the last page at offset 1000 reaches index 1099, the last of
// the 1100 prepared rows. The flicks alone give 11 * 78 = 858 timed frames; the loading frames
// come on top.
constexpr int kW = 640, kH = 1136, kPlayers = 1100, kPages = 11, kFlickFrames = 78;
constexpr float kScale = 2; // pixels per content unit at 640 wide
constexpr float kRowH = 40;
const fs::path kResources = PLK_RESOURCE_DIR;

using Stats = plkbench::FrameStats;
constexpr auto stats = plkbench::frameStats;

// What the local backend's `--players 1100` serves: names of every length, falling scores.
std::string name(int p) {
    static const char* const first[] = {"Valeria", "Santiago", "Ximena", "Emiliano", "Renata", "Leonardo"};
    static const char* const last[] = {"Hernández", "García", "González de la Garza", "Pérez", "Núñez"};
    // Six first names and five last names share no factor, so the pairs repeat only after 30
    // players: player 1 is "Santiago García", and so is player 31.
    return std::string(first[p % 6]) + " " + last[p % 5];
}
// Strictly falling, so the order by score agrees with the position: player 1 has 249800 and player
// 1100 still has 30000.
double score(int p) { return 250000.0 - 200.0 * p; }

// The reply body for one page: positions offset + 1 to offset + 100, cut off at kPlayers.
// page(1000) gives 1001 to 1100.
std::string page(int offset) {
    // Made an array from the start, so a page without rows would be written as [] and not as null.
    nlohmann::json rows = nlohmann::json::array();
    for (int p = offset + 1; p <= std::min(offset + 100, kPlayers); ++p)
        rows.push_back({{"pos", p}, {"score", score(p)}, {"name", name(p)}});
    return rows.dump();
}

// The screen drawn the plain SDL way: the background, the top bar with its two buttons and
// logo, the title and the white panel with its texts, and the visible rows (a filled
// rectangle and three prepared texts each).
struct RawBoard {
    SDL_Renderer* r = nullptr;
    TTF_Font* bold = nullptr;
    TTF_Font* black = nullptr;
    TTF_Font* regular = nullptr;
    // These are plain copies of pointers held in owned, so a row frees nothing itself. frame()
    // skips a null one.
    struct Row {
        SDL_Texture *pos = nullptr, *name = nullptr, *score = nullptr;
        SDL_Color bg{};
    };
    std::vector<Row> rows; // by position - 1
    // Each texture that picture() and text() make is entered here once, and main destroys them
    // from this list while the renderer still exists.
    std::vector<SDL_Texture*> owned;
    SDL_Color background{}, bar{};
    SDL_Texture *menu = nullptr, *home = nullptr, *logo = nullptr, *title = nullptr;
    std::vector<SDL_Texture*> panelTexts; // campaign, label, position, score

    // Gives null when the file cannot be loaded; sized() then draws nothing for it, and the raw
    // frame has one picture less to pay for.
    SDL_Texture* picture(const fs::path& p) {
        SDL_Surface* surf = IMG_Load(p.c_str());
        if (!surf) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, surf);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(surf);
        owned.push_back(t);
        return t;
    }
    // Takes content units and scales them to pixels: the panel's x 15 and width 290 become 30 and
    // 580. An opaque colour is written without blending, since blending would cost time and give
    // the same pixels.
    void fill(SDL_Color c, float x, float y, float w, float h) {
        SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        const SDL_FRect d{x * kScale, y * kScale, w * kScale, h * kScale};
        SDL_RenderFillRectF(r, &d);
    }
    // Places a picture by its centre and stretches it to w by h units, whatever its own size. The
    // menu button at centre 30, 44 wide, starts at (30 - 22) * 2 = 16 pixels and is 88 pixels
    // wide.
    void sized(SDL_Texture* t, float cx, float cy, float w, float h) {
        if (!t) return;
        const SDL_FRect d{(cx - w / 2) * kScale, (cy - h / 2) * kScale, w * kScale, h * kScale};
        SDL_RenderCopyF(r, t, nullptr, &d);
    }

    // Rasterises the string once in white; the frames then only copy the finished texture.
    SDL_Texture* text(TTF_Font* f, const std::string& s) {
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, surf);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(surf);
        owned.push_back(t);
        return t;
    }
    // Unlike sized(), this keeps the texture's own pixel size, so text is not rescaled. anchorX is
    // the share of the width left of x: 0 starts there, 0.5 centres, 1 ends there. A score 100
    // pixels wide at x 304 with anchor 1 starts at 608 - 100 = 508.
    void at(SDL_Texture* t, float x, float y, float anchorX) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        SDL_FRect d{x * kScale - static_cast<float>(tw) * anchorX, y * kScale - static_cast<float>(th) / 2,
                    static_cast<float>(tw), static_cast<float>(th)};
        SDL_RenderCopyF(r, t, nullptr, &d);
    }
    // Draws from back to front: background, title and panel, then the rows clipped to the list's
    // area, then the top bar. top and height are in content units, and scrollY runs from 0 at the
    // first row to a negative value at the last.
    void frame(int offset, float scrollY, float top, float height) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const float H = static_cast<float>(kH) / kScale;
        fill(background, 0, 0, 320, H);
        at(title, 160, H * 0.135f, 0.5f);
        fill(SDL_Color{255, 255, 255, 255}, 15, H * 0.17f, 290, H * 0.15f);
        const float ph = H * 0.15f, pt = H * 0.17f;
        // The four texts are read by index, so they are drawn only when all of them are there.
        if (panelTexts.size() == 4) {
            at(panelTexts[0], 160, pt + ph * 0.17f, 0.5f);
            at(panelTexts[1], 160, pt + ph * 0.4f, 0.5f);
            at(panelTexts[2], 88, pt + ph * 0.72f, 0.5f);
            at(panelTexts[3], 232, pt + ph * 0.72f, 0.5f);
        }
        fill(SDL_Color{12, 114, 186, 255}, 159, pt + ph * 0.51f, 2, ph * 0.42f);
        // The loop below also draws rows that are only partly in view; the clip cuts them at the
        // list's edges.
        const SDL_Rect clip{0, static_cast<int>(top * kScale), kW, static_cast<int>(height * kScale)};
        SDL_RenderSetClipRect(r, &clip);
        // Set once for all the rows, as their colours carry an alpha. The texture copies in
        // between use each texture's own blend mode and leave this one alone.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        for (int k = 0; k < 100; ++k) {
            const float y = top + scrollY + kRowH * static_cast<float>(k);
            // Drops rows wholly above or below the list. With scrollY at -100, row 1 ends 20 units
            // above the top and is skipped, while row 2 starts 20 above it, ends 20 below it and
            // is drawn.
            if (y > top + height || y + kRowH < top) continue;
            const Row& row = rows[static_cast<std::size_t>(offset + k)];
            SDL_SetRenderDrawColor(r, row.bg.r, row.bg.g, row.bg.b, row.bg.a);
            const SDL_FRect bg{0, y * kScale, static_cast<float>(kW), kRowH * kScale};
            SDL_RenderFillRectF(r, &bg);
            if (row.pos) at(row.pos, 34, y + kRowH / 2, 0.5f);
            if (row.name) at(row.name, 70, y + kRowH / 2, 0);
            if (row.score) at(row.score, 304, y + kRowH / 2, 1);
        }
        // The bar lies above the list, outside the clip, and would not appear at all if the clip
        // stayed on.
        SDL_RenderSetClipRect(r, nullptr);
        const float barH = H * 0.09f;
        fill(bar, 0, 0, 320, barH);
        sized(menu, 30, barH / 2, 44, 36);
        sized(logo, 160, barH / 2, 150, 44);
        sized(home, 290, barH / 2, 44, 36);
        // SDL may keep draw calls in a queue; flushing here makes sure the drawing itself falls
        // inside the time measured around frame().
        SDL_RenderFlush(r);
    }
};

} // namespace

// The engine side runs first because its frame count, loading frames included, decides how many
// frames the raw side draws.
int main() {
    engine::setLogToStdout(false);
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("bench-leaderboard-" + std::to_string(::getpid()));
    fs::create_directories(root / "docs");

    auto transport = std::make_unique<engine::ScriptedTransport>();
    // Taken before the transport is moved away, so that replies can still be scripted page by
    // page.
    engine::ScriptedTransport* net = transport.get();
    const auto made = plkbench::screenApp(kW, kH, root / "docs", std::move(transport));
    plinkora::App& app = *made;
    plinkora::SharedState& s = app.state();
    // A built-in game, the player at position 640.
    s.isBrand = false;
    s.actualGame = "munchora";
    s.indexGame = 1;
    s.campaignID = "0";
    // The raw side repeats this position in its panel text and in rowBackground, so the three must
    // change together.
    s.userData.pos = 640;
    net->replyWhenUrlContains("/probe", engine::ScriptedReply::ok("ok"));

    // Scripted before the scene change, so the first request finds its reply waiting.
    net->replyWhenUrlContains("/leaderboard/get", engine::ScriptedReply::ok(page(0)), true);
    app.scenes().changeScene(plinkora::scene_id::leaderboard);
    for (int i = 0; i < 30; ++i)
        app.engine().frame();
    // Null if another scene is showing. Without the scene or its list there is nothing to flick,
    // and the run ends with status 1.
    auto* board = dynamic_cast<LeaderboardScene*>(app.scenes().currentScene());
    if (!board || !board->list()) {
        std::fprintf(stderr, "bench: the leaderboard is not shown\n");
        return 1;
    }
    // One render outside the timing, so the cost of drawing this screen for the first time is not
    // among the samples.
    app.engine().render();

    std::vector<double> engineMs;
    int mostBuilt = 0, loadFrames = 0;
    // One sample covers the update and the render together. The row count is read after the clock
    // has stopped, so asking for it is not measured.
    const auto timed = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        app.engine().frame();
        app.engine().render();
        engineMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        mostBuilt = std::max(mostBuilt, board->list()->builtRowCount());
    };
    for (int pageNo = 0; pageNo < kPages; ++pageNo) {
        engine::TableView& list = *board->list();
        const float travel = list.scrollHeight() - list.viewHeight();
        for (int f = 0; f < kFlickFrames; ++f) {
            // Dividing by kFlickFrames - 1 makes both ends exact: frame 0 stands at 0 and frame 77
            // at -travel.
            list.scrollToPosition(std::nullopt, -travel * static_cast<float>(f) / (kFlickFrames - 1));
            timed();
        }
        // The last page has no successor, so eleven pages need ten loads.
        if (pageNo + 1 == kPages) break;
        // The pull past the bottom: the next page's probe, request and reply, frame by frame.
        net->replyWhenUrlContains("/leaderboard/get", engine::ScriptedReply::ok(page((pageNo + 1) * 100)), true);
        board->tableViewReload("down");
        // loadFrames counts over all the pages, so the limit of 1000 is shared by the ten loads
        // and ends the wait if a reply never arrives.
        while (board->busy() && loadFrames < 1000) {
            timed();
            ++loadFrames;
        }
    }
    const int frames = static_cast<int>(engineMs.size());
    const int shown = board->shownOffset();

    // The raw side: every row's background and texts prepared once.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    RawBoard raw;
    // The renderer draws straight into target, so the surface has to outlive it.
    raw.r = SDL_CreateSoftwareRenderer(target);
    TTF_Init();
    raw.bold = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Bold.ttf", 34);
    raw.black = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Black.ttf", 30);
    raw.regular = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Regular.ttf", 30);
    const plinkora::TierBounds bounds;
    const plinkora::ColorSet& set = s.color[1];
    // Scales channels from 0..1 to bytes, cutting off the fraction: 0.5 becomes 127. The fixed
    // alpha of 255 sends these colours down the unblended path of fill().
    const auto sdl = [](const plinkora::Rgb& c) {
        return SDL_Color{static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255), static_cast<Uint8>(c.b * 255),
                         255};
    };
    raw.background = sdl(set.background);
    raw.bar = sdl(set.menu);
    const fs::path menu = kResources / "images/munchora/overlay/1_menu";
    raw.menu = raw.picture(menu / "menu_button_normal@2x.png");
    raw.home = raw.picture(menu / "home_button_normal@2x.png");
    raw.logo = raw.picture(menu / "logo@2x.png");
    raw.title = raw.text(raw.bold, "PUNTUACIONES");
    for (const char* t : {"Campaña Práctica", "TU PUNTUACIÓN", "640", "0"})
        raw.panelTexts.push_back(raw.text(raw.black, t));
    // Starts at 1 and appends in order, which puts position p at index p - 1, where frame() looks
    // for it. All 3300 row textures are made here, before any raw frame is timed.
    for (int p = 1; p <= kPlayers; ++p) {
        const engine::Color c = plinkora::rowBackground(p, 640, bounds, set);
        RawBoard::Row row;
        row.bg = {static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255), static_cast<Uint8>(c.b * 255),
                  static_cast<Uint8>(c.a * 255)};
        row.pos = raw.text(raw.bold, std::to_string(p));
        TTF_Font* f = p <= 4 ? raw.black : raw.regular;
        row.name = raw.text(f, plinkora::shortName(name(p)));
        row.score = raw.text(f, plinkora::thousands(score(p)));
        raw.rows.push_back(row);
    }
    const float top = static_cast<float>(kH) / kScale * 0.335f;
    // The screen is 568 units high, so top is 190.28 and the list gets the remaining 377.72, less
    // than the limit of 448. The travel is then 4000 - 377.72 = 3622.28.
    const float height = std::min(448.0f, static_cast<float>(kH) / kScale - top);
    const float travel = 100 * kRowH - height;
    std::vector<double> rawMs;
    for (int f = 0; f < frames; ++f) {
        // Spreads the frames evenly over the pages. With 900 frames each page gets 900 / 11 = 81,
        // which accounts for 891; the other nine would ask for page index 11, and min keeps them
        // on the last page.
        const int pageNo = std::min(kPages - 1, f / (frames / kPages));
        const int within = f % (frames / kPages);
        const auto t0 = std::chrono::steady_clock::now();
        raw.frame(pageNo * 100, -travel * static_cast<float>(within) / static_cast<float>(frames / kPages - 1), top,
                  height);
        rawMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }

    const Stats e = stats(engineMs), r = stats(rawMs);
    // Nine whole rows fit into 377.72 units; two more allow for the rows cut at the top and bottom
    // edges, which makes 11.
    const int visible = static_cast<int>(height / kRowH) + 2;
    std::printf("leaderboard of %d players, %d pages flicked end to end, %d frames (%d loading) at %dx%d\n", kPlayers,
                kPages, frames, loadFrames, kW, kH);
    std::printf("engine frame: median %.3f ms, worst %.3f ms\n", e.median, e.worst);
    std::printf("raw SDL:      median %.3f ms, worst %.3f ms\n", r.median, r.worst);
    std::printf("ratio: median %.2fx, worst %.2fx\n", e.median / r.median, e.worst / r.worst);
    std::printf("rows built at most %d at once (%d in view); last page shown from offset %d\n", mostBuilt, visible,
                shown);

    // Textures go before their renderer, fonts before TTF_Quit, and the renderer before the
    // surface it draws into.
    for (SDL_Texture* t : raw.owned)
        SDL_DestroyTexture(t);
    TTF_CloseFont(raw.bold);
    TTF_CloseFont(raw.black);
    TTF_CloseFont(raw.regular);
    TTF_Quit();
    SDL_DestroyRenderer(raw.r);
    SDL_FreeSurface(target);
    app.scenes().unloadScene(plinkora::scene_id::leaderboard);
    std::error_code ec;
    // With an error code, a folder that cannot be removed does not throw after the results are
    // printed.
    fs::remove_all(root, ec);
    return 0;
}
