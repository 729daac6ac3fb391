// The one registration of every scene, overlay and round of the app: the program and the
// tests register the same set.
#pragma once

namespace plinkora {

class App;

void registerScenes(App& app);

} // namespace plinkora
