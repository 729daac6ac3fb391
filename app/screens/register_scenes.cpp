// Every module's scenes, from the rounds up to the screens.
#include "app/screens/register_scenes.hpp"

#include "app/games/register_rounds.hpp"
#include "app/overlays/register_overlays.hpp"
#include "app/screens/campaign/register_campaign_screens.hpp"
#include "app/screens/entry/register_entry_screens.hpp"
#include "app/screens/leaderboards/register_leaderboard_screens.hpp"
#include "app/screens/menus/register_menu_screens.hpp"

namespace plinkora {

// Passes the app through the six modules' registration functions, rounds and overlays first and
// campaign screens last. Should two modules register the same id, this order decides which
// registration comes later.
void registerScenes(App& app) {
    registerRounds(app);
    registerOverlays(app);
    registerEntryScreens(app);
    registerLeaderboardScreens(app);
    registerMenuScreens(app);
    registerCampaignScreens(app);
}

} // namespace plinkora
