// The campaign list of 50 campaigns and the three games, scrolled end to end over 900
// frames at 640x1136: each frame's update plus software render, against raw SDL drawing
// the same visible pictures and texts at the same places in the same run. Prints the
// median and worst frame of each and their ratios.
#include "app/core/app.hpp"
#include "app/core/campaign_handler.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/settings.hpp"
#include "app/screens/campaign/campaign_list_scene.hpp"
#include "app/screens/register_scenes.hpp"
#include "support/frame_stats.hpp"
#include "support/screen_app.hpp"

#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"
#include "engine/widgets/scroll_view.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using plinkora::CampaignListScene;

namespace {

// Scrolls the home scene's list in an app fed from fixtures, then repeats the scroll with plain
// SDL textures. The user data, the campaign document and the tile pictures must be in place before
// the scene change that builds the list. The engine's side runs first, because the raw side takes
// its slots from the live tiles and its distance from the same scroll view. If the document is not
// read or the list is not shown, main returns 1 before anything is measured.
constexpr int kW = 640, kH = 1136, kFrames = 900, kCampaigns = 50;
constexpr float kScale = 2; // pixels per content unit at 640 wide
const fs::path kFixtures = fs::path(PLK_SOURCE_DIR) / "tools/devbackend/fixtures/campaigns";
const fs::path kResources = PLK_RESOURCE_DIR;

using Stats = plkbench::FrameStats;
constexpr auto stats = plkbench::frameStats;

// The local backend's document with 50 campaigns, as `devbackend --campaigns 50` serves it.
std::string document() {
    std::ifstream in(kFixtures / "campaigns.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Each search resumes where the last replacement was made. The new text does not contain the
    // eight-character marker, so the loop ends.
    for (std::size_t at = text.find("{{BASE}}"); at != std::string::npos; at = text.find("{{BASE}}", at))
        text.replace(at, 8, "http://pictures.test");
    nlohmann::json doc = nlohmann::json::parse(text);
    nlohmann::json& list = doc["Campaigns"];
    // Taken before the list grows, so that copies are made from the original entries only and
    // names do not collect several numbers.
    const std::size_t own = list.size();
    // Repeats the original entries in turn until there are kCampaigns; a list that is already long
    // enough is left alone. The entry at index 10 gets the id 1011 and a name ending in 11.
    for (std::size_t i = own; i < kCampaigns; ++i) {
        // A copy by value, since push_back may move the entries that list refers to.
        nlohmann::json copy = list[i % own];
        copy["Campaign"]["Campaign_id"] = std::to_string(1000 + i + 1);
        copy["Campaign"]["Name"] = copy["Campaign"]["Name"].get<std::string>() + " " + std::to_string(i + 1);
        list.push_back(std::move(copy));
    }
    return doc.dump();
}

// What the list shows, drawn the plain SDL way: one texture per picture and per text.
struct RawList {
    SDL_Renderer* r = nullptr;
    TTF_Font* bold = nullptr;
    TTF_Font* black = nullptr;
    SDL_Texture *header = nullptr, *ring = nullptr, *picture = nullptr, *clock = nullptr, *line = nullptr;
    SDL_Texture *name = nullptr, *tagline = nullptr;
    // The textures of one tile. A part the tile lacks stays null or empty, and `at` skips null
    // textures, so the drawing loop need not ask.
    struct Slot {
        SDL_Texture* tile = nullptr;
        SDL_Texture* like = nullptr;
        SDL_Texture* caption = nullptr;
        std::vector<SDL_Texture*> digits;
        std::vector<SDL_Texture*> labels;
        bool clock = false;
    };
    std::vector<Slot> slots;
    // Holds each texture once for the clean-up. The other members and the slots only point to
    // them, so a slot can be copied freely.
    std::vector<SDL_Texture*> owned;

    SDL_Texture* picture_(const fs::path& p) {
        SDL_Surface* s = IMG_Load(p.c_str());
        // A picture that cannot be loaded gives null, and its place is left empty.
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
        owned.push_back(t);
        return t;
    }
    SDL_Texture* text_(TTF_Font* f, const std::string& s, SDL_Color c) {
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), c);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, surf);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(surf);
        owned.push_back(t);
        return t;
    }
    // Draws `t` centred on content point (x, y), w x h content units.
    void at(SDL_Texture* t, float x, float y, float w = 0, float h = 0) {
        if (!t) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        // A size of 0 keeps the texture's own pixels unscaled, which is how texts are drawn. A
        // given size is in content units: 300 by 180 becomes 600 by 360 pixels.
        const float pw = w > 0 ? w * kScale : static_cast<float>(tw), ph = h > 0 ? h * kScale : static_cast<float>(th);
        // Turns the centre into a top left corner. A tile at x = 160 with a width of 300 units
        // starts at 320 - 300 = 20 pixels.
        SDL_FRect d{x * kScale - pw / 2, y * kScale - ph / 2, pw, ph};
        SDL_RenderCopyF(r, t, nullptr, &d);
    }
    void frame(float scrollY, float viewTop, float viewH) {
        SDL_SetRenderDrawColor(r, 11, 8, 30, 255);
        SDL_RenderClear(r);
        const SDL_Rect clip{0, static_cast<int>(viewTop * kScale), kW, static_cast<int>(viewH * kScale)};
        SDL_RenderSetClipRect(r, &clip);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Slots lie 300 units apart after a gap of 20, and scrollY is zero or negative. At
            // scrollY = -250 and viewTop = 100 the slot with i = 2 starts at 100 - 250 + 20 + 600
            // = 470.
            const float top = viewTop + scrollY + 20 + 300 * static_cast<float>(i);
            if (top > viewTop + viewH || top + 300 < viewTop) continue; // as a slot clips itself
            const Slot& s = slots[i];
            at(s.tile, 160, top + 104, 300, 180);
            at(s.like, 160, top + 104, 300, 180);
            at(s.caption, 160, top + 208);
            if (s.clock) {
                at(clock, 160, top + 242, 300, 56);
                // Digits stand in pairs with a label under the middle of each pair: 94 lies
                // halfway between 76 and 112, 178 between 160 and 196, and 262 between 244 and
                // 280. The 10 added below is the left edge of the clock picture, 300 units wide in
                // a width of 320.
                const float dx[6] = {76, 112, 160, 196, 244, 280}, lx[3] = {94, 178, 262};
                for (std::size_t k = 0; k < s.digits.size(); ++k)
                    at(s.digits[k], 10 + dx[k], top + 242);
                for (std::size_t k = 0; k < s.labels.size(); ++k)
                    at(s.labels[k], 10 + lx[k], top + 282);
            }
            at(line, 160, top + 297, 320, 4);
        }
        // The header is drawn last and without the clip: it reaches down to 110 while the list
        // starts at 100, so it covers the list's top ten units.
        SDL_RenderSetClipRect(r, nullptr);
        at(header, 160, 55, 320, 110);
        at(picture, 44, 46, 62, 62);
        at(ring, 44, 46, 72, 72);
        at(name, 86 + 20, 38);
        at(tagline, 86 + 90, 64);
        // Completes any queued drawing, so that it falls within the caller's timing.
        SDL_RenderFlush(r);
    }
};

} // namespace

int main() {
    engine::setLogToStdout(false);
    // The process id keeps the folders of simultaneous runs apart.
    const fs::path root = fs::temp_directory_path() / ("bench-campaign-list-" + std::to_string(::getpid()));
    fs::create_directories(root / "docs");

    // The engine's side: the App with the list entered as the startup loader leaves it.
    const auto made = plkbench::screenApp(kW, kH, root / "docs", std::make_unique<engine::ScriptedTransport>());
    plinkora::App& app = *made;
    plinkora::SharedState& s = app.state();
    // Saved before the home scene is entered, like the campaign document below.
    app.files().saveData(R"({"first_name":"Beto","last_name":"Ramos","email":"beto@example.com","id":"1"})",
                         plinkora::doc::userdata);
    if (!plinkora::applyCampaignDocument(s, document(), app.files())) {
        std::fprintf(stderr, "bench: the campaign document was not read\n");
        return 1;
    }
    // The tile pictures the startup loader would have downloaded.
    std::vector<std::string> tileFiles;
    for (const plinkora::CampaignRecord& r : s.json.campaign) {
        for (const auto& [key, address] : r.url_image_home) {
            // The fixture is found by what follows the last slash of the address, so an address
            // ending in /a/tile.png looks for tile.png. The copy is stored under the map's key
            // instead. A fixture that does not exist is passed over.
            const fs::path file = kFixtures / "images" / address.substr(address.rfind('/') + 1);
            if (fs::exists(file)) fs::copy_file(file, root / "docs" / key, fs::copy_options::overwrite_existing);
        }
    }
    // Building the list (53 tiles with their pictures) happens in the frame it is shown.
    const auto built0 = std::chrono::steady_clock::now();
    app.scenes().changeScene(plinkora::scene_id::home);
    app.engine().frame();
    const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built0).count();
    // Comes after buildMs is taken, so this time is not part of the building figure.
    app.engine().advance(500);
    auto* list = dynamic_cast<CampaignListScene*>(app.scenes().currentScene());
    if (!list || !list->list()) {
        std::fprintf(stderr, "bench: the campaign list is not shown\n");
        return 1;
    }
    engine::ScrollView& view = *list->list();
    // The scroll ends when the last content reaches the lower edge, so the distance is the
    // content's height less one view.
    const float travel = view.scrollHeight() - view.viewHeight();
    const std::size_t tiles = list->tiles().size();
    app.engine().render(); // the first shown frame rasterises the texts

    std::vector<double> engineMs;
    for (int f = 0; f < kFrames; ++f) {
        // Dividing by kFrames - 1 makes the ends exact: frame 0 is at 0 and frame 899 at -travel.
        // The position is set before the clock starts, so this call itself is not timed.
        view.scrollToPosition(std::nullopt, -travel * static_cast<float>(f) / (kFrames - 1));
        const auto t0 = std::chrono::steady_clock::now();
        app.engine().frame();
        app.engine().render();
        engineMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }

    // The raw side: the same pictures and texts of each slot, loaded once.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    RawList raw;
    raw.r = SDL_CreateSoftwareRenderer(target);
    TTF_Init();
    // Both font sizes are meant for the 640 pixel wide target, because texts are drawn without
    // scaling.
    raw.bold = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Bold.ttf", 28);
    raw.black = TTF_OpenFont("/usr/share/fonts/truetype/lato/Lato-Black.ttf", 52);
    const fs::path home = kResources / "images/plinkora/scene/2_home";
    raw.header = raw.picture_(home / "header@2x.png");
    raw.ring = raw.picture_(home / "profile pic@2x.png");
    raw.picture = raw.picture_(kResources / "images/plinkora/objects/cookie1-1@2x.png");
    raw.clock = raw.picture_(home / "reloj@2x.png");
    raw.line = raw.picture_(home / "line@2x.png");
    const SDL_Color white{255, 255, 255, 255}, ink{16, 35, 63, 255};
    raw.name = raw.text_(raw.black, "Beto", white);
    raw.tagline = raw.text_(raw.bold, "Juega y gana con tu juego favorito", white);
    for (const plinkora::Tile& t : list->tiles()) {
        RawList::Slot slot;
        // Campaign tiles have their pictures in the documents folder, the other tiles in the
        // resources.
        slot.tile =
            t.isCampaign ? raw.picture_(root / "docs" / t.normalPicture) : raw.picture_(kResources / t.normalPicture);
        if (!t.likePicture.empty()) slot.like = raw.picture_(root / "docs" / t.likePicture);
        // Captions and clocks belong to campaign tiles only, and a clock is added only when the
        // tile's status calls for one.
        if (t.isCampaign) {
            const plinkora::TileCaption c = plinkora::tileCaption(t.status);
            if (!c.text.empty()) slot.caption = raw.text_(raw.bold, c.text, white);
            if (c.clock != plinkora::TileCaption::Clock::none) {
                slot.clock = true;
                // The digits stay the same for the whole run, so no text is rasterised while the
                // raw frames are timed.
                for (const char* d : {"1", "2", "0", "5", "0", "7"})
                    slot.digits.push_back(raw.text_(raw.black, d, ink));
                for (const char* l : {"días", "horas ", "minutos"})
                    slot.labels.push_back(raw.text_(raw.bold, l, white));
            }
        }
        raw.slots.push_back(slot);
    }
    // The list takes what lies below the first 100 units: 568 - 100 = 468 units, which the clip
    // turns into 936 pixels starting at 200.
    const float viewTop = 100, viewH = static_cast<float>(kH) / kScale - viewTop;
    std::vector<double> rawMs;
    for (int f = 0; f < kFrames; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        // The same formula as on the engine's side, so frame f shows the same scroll offset in
        // both runs.
        raw.frame(-travel * static_cast<float>(f) / (kFrames - 1), viewTop, viewH);
        rawMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }

    const Stats e = stats(engineMs), r = stats(rawMs);
    std::printf("campaign list, %zu tiles, %d frames scrolled end to end at %dx%d\n", tiles, kFrames, kW, kH);
    std::printf("engine frame: median %.3f ms, worst %.3f ms\n", e.median, e.worst);
    std::printf("raw SDL:      median %.3f ms, worst %.3f ms\n", r.median, r.worst);
    std::printf("ratio: median %.2fx, worst %.2fx\n", e.median / r.median, e.worst / r.worst);
    std::printf("the list built and shown in %.1f ms\n", buildMs);

    // Textures go before the renderer that made them, and the renderer before the surface it draws
    // into.
    for (SDL_Texture* t : raw.owned)
        SDL_DestroyTexture(t);
    TTF_CloseFont(raw.bold);
    TTF_CloseFont(raw.black);
    TTF_Quit();
    SDL_DestroyRenderer(raw.r);
    SDL_FreeSurface(target);
    // The scene is unloaded before its files are deleted.
    app.scenes().unloadScene(plinkora::scene_id::home);
    std::error_code ec;
    // With the error code, a folder that cannot be removed does not throw after the results are
    // printed.
    fs::remove_all(root, ec);
    return 0;
}
