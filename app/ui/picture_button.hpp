// A button of two pictures, the campaign's downloaded pair when both files can be shown,
// else the built-in pair of that element: a button never mixes a downloaded and a built-in
// look, and never comes out blank.
#pragma once

#include "engine/engine.hpp"
#include "engine/widgets/button.hpp"

#include <functional>
#include <string>
#include <vector>

namespace plinkora {

struct PictureButtonSpec {
    std::string id;                                  // automation name; else the normal picture's base name
    std::string downloadedNormal, downloadedPressed; // documents names (empty: none)
    std::string builtInNormal, builtInPressed;       // resource names
    float width = 0, height = 0;
    std::function<void(engine::Button&, const engine::TouchEvent&)> onRelease;
};

// The button centred on (x, y) in `parent`.
engine::ButtonPtr addPictureButton(engine::Engine& engine, engine::Group* parent, PictureButtonSpec spec, float x,
                                   float y);
// Whether the downloaded pair would be shown.
bool downloadedPairShown(engine::Engine& engine, const std::string& normal, const std::string& pressed);
// Adds the pair the button would most likely show, found without decoding: for a screen
// to name its pictures before it is built.
void addLikelyPair(std::vector<engine::PictureRef>& out, const engine::Engine& engine, const PictureButtonSpec& spec);

} // namespace plinkora
