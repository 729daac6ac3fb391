// Registers the rounds of the mini-games, the practice round and the replay hop with the
// App's scene manager.
#pragma once

namespace plinkora {

class App;

// Each game's line is that game's round; a game not built yet is a placeholder round on the
// round frame, which says so on screen and in the log.
void registerRounds(App& app);

} // namespace plinkora
