// Registers the round-end and reward overlays with the App's scene manager.
#pragma once

namespace plinkora {

class App;

// The overlays of the round end (the resume countdown, the use-a-life prompt, the time's-up
// banner, the final game over) and, as they are built, the second chance and the rewards.
void registerOverlays(App& app);

} // namespace plinkora
