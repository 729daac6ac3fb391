// The platform names the app tells apart. The engine reports SDL's name, and SDL has named
// iOS both "iOS" and "iPhone OS": both are iOS everywhere in the app.
#pragma once

#include <string_view>

namespace plinkora {

inline bool isAndroid(std::string_view platform) { return platform == "Android"; }
inline bool isIos(std::string_view platform) { return platform == "iOS" || platform == "iPhone OS"; }
inline bool isMacOs(std::string_view platform) { return platform == "Mac OS X"; }
// The phones: the practice round and the store's platform behaviour.
inline bool isPhone(std::string_view platform) { return isAndroid(platform) || isIos(platform); }

} // namespace plinkora
