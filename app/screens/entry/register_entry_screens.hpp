// Registers the entry and account screens with the App's scene manager.
#pragma once

namespace plinkora {

class App;

// The startup loader, the no-connection screen, the restart trampoline, the login chooser,
// e-mail registration and sign-in, profile completion and the e-mail capture screen.
void registerEntryScreens(App& app);

} // namespace plinkora
