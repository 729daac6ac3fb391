// Every scene and overlay id of the app, as the scene registry, `actualScene` and the logs
// know them; grouped by the subsystem that builds them.
#pragma once

namespace plinkora::scene_id {

// Mini-games: the three rounds, the practice round with its end overlay, the replay hop.
inline constexpr const char* munchoraRound = "script/scene/game/munchora/game";
inline constexpr const char* blipdashRound = "script/scene/game/blipdash/game";
inline constexpr const char* orbizoomRound = "script/scene/game/orbizoom/game";
inline constexpr const char* practiceRound = "script/scene/game/blipdash/game_off";
inline constexpr const char* practiceEnd = "script/overlay/game_over_tap";
inline constexpr const char* replayHop = "script/scene/wildcard_game";

// Round-end and reward overlays.
inline constexpr const char* resumeCountdown = "script/overlay/count_game";
inline constexpr const char* useALife = "script/overlay/count_life";
inline constexpr const char* timesUp = "script/overlay/end_time";
inline constexpr const char* finalGameOver = "script/overlay/final_game_over";
inline constexpr const char* secondChance = "script/overlay/share_and_buy";
inline constexpr const char* lifeShop = "script/overlay/buy_overlay";
inline constexpr const char* giftDoors = "script/overlay/show_gift";

// Entry and account screens.
inline constexpr const char* loading = "script/scene/loading";
inline constexpr const char* offline = "script/scene/offline";
inline constexpr const char* wildcard = "script/scene/wildcard";
inline constexpr const char* login = "script/scene/login";
inline constexpr const char* registration = "script/scene/register";
inline constexpr const char* signUp = "script/scene/sign_up";
inline constexpr const char* dataLogin = "script/scene/data_login";
inline constexpr const char* email = "script/overlay/email"; // entered as a scene
inline constexpr const char* loadingCamp = "script/scene/loading_camp";

// Campaign home, leaderboards and menus.
inline constexpr const char* home = "script/scene/home";
inline constexpr const char* homeCampaign = "script/scene/home_campaign";
inline constexpr const char* leaderboard = "script/scene/leaderboard";
inline constexpr const char* finalLeaderboard = "script/scene/wildcard_leaderboard";
inline constexpr const char* menu = "script/overlay/menu_overlay";
inline constexpr const char* instructions = "script/scene/instructions";
inline constexpr const char* prizes = "script/scene/prizes";
inline constexpr const char* about = "script/scene/about";
inline constexpr const char* sounds = "script/scene/sounds";

} // namespace plinkora::scene_id
