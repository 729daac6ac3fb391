// The top bars of the campaign home, the leaderboards and the side screens: `createMenu`
// adds the bar with its menu button, the logo and, when asked, the home button; the final
// top bar of the final leaderboard has its logo and a back button to the startup loader.
// Both are built into the calling screen's view and go with it; they keep no state.
#pragma once

#include "engine/scenes.hpp"
#include "engine/widgets/button.hpp"

namespace plinkora {

class App;

// What a bar added to the screen's view.
struct TopBar {
    float height = 0;             // the bar's height in content units
    engine::ButtonPtr leftButton; // the menu button, or the final bar's back button
    engine::ButtonPtr homeButton; // null without one
    engine::ImagePtr logo;        // null when no logo picture could be drawn
};

// The bar's height: 9 % of the content height, where the menu panel's plate begins.
float topBarHeight(float viewHeight);

// `createMenu` of the top bar, into `screen`'s view and after the screen's own content:
// the bar, the menu button at its left (the menu panel), the logo in its middle and, with
// `withHome`, the home button at its right (the campaign home). Brand look when a
// sponsored campaign is current with all its pictures, else the current game's look.
TopBar createMenu(App& app, engine::Scene& screen, bool withHome = false);

// `createMenu` of the final top bar: the bar, the back button at its left (the startup
// loader) and the logo. It takes the brand look for every sponsored campaign, and no home
// button whatever it is asked.
TopBar createFinalMenu(App& app, engine::Scene& screen, bool withHome = false);

} // namespace plinkora
