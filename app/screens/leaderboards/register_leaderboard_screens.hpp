// Wires the live and final leaderboards into the scene registry.
#pragma once

namespace plinkora {

class App;

void registerLeaderboardScreens(App& app);

} // namespace plinkora
