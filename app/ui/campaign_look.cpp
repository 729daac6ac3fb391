// Look helpers of the campaign screens.
#include "app/ui/campaign_look.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/skin_game.hpp"

#include "engine/shapes.hpp"

namespace plinkora {

// Turns the shared state's current game, skin index and campaign record into folders, colours and
// picture names, with a default or an empty result where one is missing.
std::string currentGameId(const SharedState& s) {
    return s.actualGame && !s.actualGame->empty() ? *s.actualGame : "munchora";
}

std::string gameFolder(const SharedState& s, std::string_view folder) {
    return "images/" + currentGameId(s) + "/" + std::string(folder) + "/";
}

const ColorSet& currentColourSet(const SharedState& s) {
    // An unset index and an index without a colour set both end at the munchora set.
    const ColorSet* set = s.color.at(s.indexGame.value_or(kSkinMunchora));
    return set ? *set : s.color[kSkinMunchora];
}

// Channels are copied unscaled, so they must already run from 0 to 1.
engine::Color toColor(const Rgb& c, float alpha) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), alpha};
}

engine::Paint skinPaint(App& app, std::string_view key, const Rgb& fallback) {
    if (auto paint = getGradientColor(app.files(), app.state(), key)) return *paint;
    return engine::Paint::solid(toColor(fallback));
}

engine::Paint screenBackground(App& app, bool brand) {
    const Rgb& base = currentColourSet(app.state()).background;
    return brand ? skinPaint(app, skin::UIMainGradient, base) : engine::Paint::solid(toColor(base));
}

void addScreenBackground(App& app, engine::Group& view, bool brand) {
    const engine::Engine& e = app.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    // The rectangle is placed by its centre, hence the halves.
    engine::addRect(&view, W / 2, H / 2, W, H)->setFill(screenBackground(app, brand));
}

std::string campaignPicture(const SharedState& s, std::string_view key) {
    const CampaignRecord* r = currentRecord(s);
    if (!r || !r->id) return {};
    // Joined with no separator: key "UIPlayButton_" and id "77" give "UIPlayButton_77".
    return std::string(key) + *r->id;
}

} // namespace plinkora
