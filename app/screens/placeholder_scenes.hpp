// Stand-ins for screens that later work builds: each says on screen and in the log that it
// is a placeholder of its id.
#pragma once

namespace plinkora {

class App;

// Registers the startup loader's stand-in (`script/scene/loading`), which lays the store
// and user defaults at its first load as the real loader does. A later registration of
// the same id replaces it.
void registerPlaceholderScenes(App& app);

} // namespace plinkora
