// Registers the round-end and reward overlays with the App's scene manager.
#pragma once

namespace plinkora {

class App;

// Every overlay of the round end and the campaign home's rewards (none is built yet).
void registerOverlays(App& app);

} // namespace plinkora
