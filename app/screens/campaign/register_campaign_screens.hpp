// Registers the campaign screens with the App's scene manager.
#pragma once

namespace plinkora {

class App;

// The campaign list, the campaign home, the menu panel; and, for the screens, rounds and
// overlays they lead to that nothing has registered yet, stand-ins that say so on screen
// and in the log. A real screen registered later replaces its stand-in.
void registerCampaignScreens(App& app);

} // namespace plinkora
