// Registers the entry and account screens with the App's scene manager.
#pragma once

#include "app/screens/screen_services.hpp"

namespace plinkora {

class App;

// The startup loader, the no-connection screen, the restart trampoline, the login chooser,
// e-mail registration and sign-in, profile completion and the e-mail capture screen; and
// stand-ins, saying so on screen and in the log, for the campaign list and the practice
// round while no other screen is registered under their ids.
// The services must outlive the scenes.
void registerEntryScreens(App& app, ScreenServices services);

} // namespace plinkora
