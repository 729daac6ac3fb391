// Ids of the scenes the entry and account screens enter or are entered as.
#pragma once

namespace plinkora::scene_id {

inline constexpr const char* loading = "script/scene/loading";
inline constexpr const char* offline = "script/scene/offline";
inline constexpr const char* wildcard = "script/scene/wildcard";
inline constexpr const char* login = "script/scene/login";
inline constexpr const char* registration = "script/scene/register";
inline constexpr const char* signUp = "script/scene/sign_up";
inline constexpr const char* dataLogin = "script/scene/data_login";
inline constexpr const char* email = "script/overlay/email";
inline constexpr const char* home = "script/scene/home";
inline constexpr const char* practiceRound = "script/scene/game/blipdash/game_off";

} // namespace plinkora::scene_id
