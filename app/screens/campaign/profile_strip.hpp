// The player's name and picture as the campaign list and the campaign home show them,
// read from the account's profile document, and the home's position and best score.
#pragma once

#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace plinkora {

class FileStore;
struct UserData;

struct ProfileLook {
    bool hasProfile = false; // `userdata` exists
    bool facebook = false;   // a Facebook account's own picture is shown
    std::string name;        // as shown: cut to 8 bytes, "No_name" without a profile
    Picture picture;
};

// Refreshes `name`, `lastName` and `id` of the user record from `userdata` (first_name,
// else name; last_name, else middle_name, else ""; id) and says what to show. An e-mail
// account (id "1") shows `emailPicture`; a Facebook account its picture file of the
// documents folder (name, last name and id joined, then ".png"), else `emailPicture`.
ProfileLook readProfileLook(engine::Engine& engine, const FileStore& files, UserData& user,
                            const std::string& emailPicture);

// The name as the strips show it: its first 8 bytes, on a character boundary, once it is
// 8 bytes or longer.
std::string shownName(const std::string& name);

// The position `pos` as a medal place (1, 2 or 3), else as text ("-" when the backend
// has none for the player).
struct PositionLook {
    int medal = 0; // 0: none
    std::string text;
    bool operator==(const PositionLook&) const = default;
};
PositionLook positionLook(const nlohmann::json& pos);

} // namespace plinkora
