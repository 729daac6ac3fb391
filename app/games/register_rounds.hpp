// Registers the rounds of the mini-games, the practice round and the replay hop with the
// App's scene manager.
#pragma once

namespace plinkora {

class App;

// The blipdash practice round, still a stand-in that says so on screen and in the log; its
// way out goes to the startup loader, as the practice round's end overlay does.
void registerRounds(App& app);

} // namespace plinkora
