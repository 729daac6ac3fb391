// Skin colour lookup over the stored campaign document.
#include "app/core/skin_game.hpp"

#include "app/core/shared_state.hpp"

#include "engine/json_util.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace plinkora {
namespace {

using nlohmann::json;

// Answers a pointer into `node`, not a copy, so it is good only while the document it came from
// lives. A node that isn't an object and an absent key both give null, which lets the caller walk
// down step by step and stop at the first gap.
const json* at(const json& node, std::string_view key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// A colour component on 0..255; the backend may send it as numeric text.
std::optional<float> component(const json& stop, std::string_view key) {
    const std::optional<double> d = engine::readNumber(at(stop, key));
    // `std::clamp` would hand a NaN straight through, so a value that isn't finite counts as
    // missing.
    if (!d || !std::isfinite(*d)) return std::nullopt;
    // For example 51 becomes 0.2, while 300 is cut to 1 and -5 to 0.
    return static_cast<float>(std::clamp(*d / 255.0, 0.0, 1.0));
}

// One unusable component rejects the whole stop. Alpha isn't read, so the colour is opaque.
std::optional<engine::Color> colourOf(const json& stop) {
    auto r = component(stop, "red");
    auto g = component(stop, "green");
    auto b = component(stop, "blue");
    if (!r || !g || !b) return std::nullopt;
    return engine::Color{*r, *g, *b, 1.0f};
}

} // namespace

std::optional<engine::Paint> getGradientColor(const FileStore& files, std::optional<int> positionTable,
                                              std::string_view key) {
    // Checked before the document is read; it also keeps a negative place from turning into a huge
    // unsigned index below.
    if (!positionTable || *positionTable < 1) return std::nullopt;
    std::optional<json> document = files.openDocumentJson(doc::jsonSkin);
    if (!document) return std::nullopt;
    const json* campaigns = at(*document, "Campaigns");
    if (!campaigns || !campaigns->is_array() || static_cast<std::size_t>(*positionTable) > campaigns->size())
        return std::nullopt;
    const json* node = &(*campaigns)[static_cast<std::size_t>(*positionTable) - 1];
    for (std::string_view step :
         {std::string_view("Campaign"), std::string_view("MainAssets"), std::string_view("UIGameColorBase"), key}) {
        node = at(*node, step);
        if (!node) return std::nullopt;
    }
    if (!node->is_array() || node->empty()) return std::nullopt;

    std::optional<engine::Color> first = colourOf((*node)[0]);
    if (!first) return std::nullopt;
    if (node->size() == 1) return engine::Paint::solid(*first);
    std::optional<engine::Color> second = colourOf((*node)[1]);
    // A broken second stop gives no paint at all instead of falling back to the first colour.
    if (!second) return std::nullopt;
    return engine::Paint::vertical(*first, *second);
}

std::optional<engine::Paint> getGradientColor(const FileStore& files, const SharedState& state, std::string_view key) {
    return getGradientColor(files, state.positionTable, key);
}

} // namespace plinkora
