// What decides how a campaign screen, bar or overlay looks: the current game's folder and
// colour set, the campaign's own colours with the game's as their fallback, and the names
// of the campaign's downloaded pictures.
#pragma once

#include "app/core/styles.hpp"

#include "engine/display_object.hpp"
#include "engine/group.hpp"

#include <string>
#include <string_view>

namespace plinkora {

class App;
struct SharedState;

// The current game's id (`actualGame`), munchora before any game was chosen.
std::string currentGameId(const SharedState& state);
// "images/" + game id + "/" + `folder` + "/" ("scene/2_home", "overlay/1_menu").
std::string gameFolder(const SharedState& state, std::string_view folder);
// The colour set of the skin index (`indexGame`), set 1 before any game was chosen.
const ColorSet& currentColourSet(const SharedState& state);

engine::Color toColor(const Rgb& rgb, float alpha = 1);
// The campaign's colour `key` from the stored campaign document, or `fallback` when the
// document, the campaign or the key is missing.
engine::Paint skinPaint(App& app, std::string_view key, const Rgb& fallback);
// A screen's full background: the campaign's main gradient in the brand look, else the
// current colour set's background.
engine::Paint screenBackground(App& app, bool brand);
// That background over the whole of `view`, beneath what is added after it.
void addScreenBackground(App& app, engine::Group& view, bool brand);

// A downloaded picture's name: `key` followed by the current campaign record's `id`;
// empty when no record is current (nothing can then be downloaded under it).
std::string campaignPicture(const SharedState& state, std::string_view key);

} // namespace plinkora
