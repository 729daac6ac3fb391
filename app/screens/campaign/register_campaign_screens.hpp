// Registers the campaign screens with the App's scene manager.
#pragma once

namespace plinkora {

class App;

// The campaign list, still a stand-in that says so on screen and in the log; its way out
// goes back to the startup loader, as every way out of the campaign screens does.
void registerCampaignScreens(App& app);

} // namespace plinkora
