// The current campaign's colours: a plain colour or a two-stop gradient per colour key,
// read from the stored campaign document.
#pragma once

#include "app/core/file_store.hpp"
#include "engine/display_object.hpp"

#include <optional>
#include <string_view>

namespace plinkora {

struct SharedState;

// Colour keys of a campaign's palette.
namespace skin {
inline constexpr std::string_view UIMainGradient = "UIMainGradient";
inline constexpr std::string_view UIMainMenuBarGradient = "UIMainMenuBarGradient";
inline constexpr std::string_view UIAuxGradient = "UIAuxGradient";
inline constexpr std::string_view UIThirdColor = "UIThirdColor";
inline constexpr std::string_view UIFourthColor = "UIFourthColor";
} // namespace skin

// The paint of `key` for the campaign at `positionTable` (counted from 1) of the stored
// `jsonSkin` document: one stop gives a solid colour, two or more a downward gradient of
// the first two. Nothing when the document, the campaign, the key or a usable stop is
// missing; the caller then keeps the element's own paint. The document is read afresh at
// every call, so the colour always comes from the document stored last.
std::optional<engine::Paint> getGradientColor(const FileStore& files, std::optional<int> positionTable,
                                              std::string_view key);
// The same for the record's current `positionTable`.
std::optional<engine::Paint> getGradientColor(const FileStore& files, const SharedState& state, std::string_view key);

} // namespace plinkora
