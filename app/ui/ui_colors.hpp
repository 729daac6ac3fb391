// Colours the entry screens share.
#pragma once

#include "engine/display_object.hpp"

namespace plinkora::ui_color {

// The dark-blue busy veil of the no-connection screen and the login chooser.
inline constexpr engine::Color veil{0.02745098f, 0.2627451f, 0.45882353f, 1};
// The blue gradient of the form screens, top and bottom.
inline constexpr engine::Color formTop{0.08f, 0.45f, 0.78f, 1};
inline constexpr engine::Color formBottom{0.02f, 0.2f, 0.45f, 1};
// The plain dark background of profile completion.
inline constexpr engine::Color plainDark{0.07f, 0.1f, 0.17f, 1};
// A disabled or not-chosen look: half grey.
inline constexpr engine::Color halfGrey{0.5f, 0.5f, 0.5f, 1};

} // namespace plinkora::ui_color
