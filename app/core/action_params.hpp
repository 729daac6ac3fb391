// Each backend action's ordered parameter list, with every value read as text at the
// moment the action is sent (documents, the shared state record and the settings).
#pragma once

#include "app/core/request_signer.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

struct SharedState;
struct Settings;
class FileStore;

// Everything a list is read from. `lifes` is the API client's member of that name.
struct ActionSources {
    const SharedState& state;
    const FileStore& files;
    const Settings& settings;
    std::string deviceId;
    std::string platform; // the platform name the app runs as
    int lifes = 0;
};

// The list of a signed action (LOGIN, SIGN, REGISTER, GET_USER, GET_LEADERBOARD,
// SEND_SCORE, ADD_LEADERBOARD, SEND_SHARE, TAKE_LIFE, PLUS_LIFE, CODE_EXCHANGE);
// nullopt for any other name.
std::optional<ParamList> insertKeysAndVals(std::string_view action, const ActionSources& sources);

// A number as the backend takes it: a whole number without a decimal point, a fraction in
// the shortest form that reads back as the same number.
std::string wireNumber(double value);
// A JSON value as the backend takes it: texts bare, whole numbers without a decimal
// point, flags "true"/"false"; absent or null as empty text.
std::string wireText(const std::optional<nlohmann::json>& value);
std::string wireText(const nlohmann::json* value);
// The score digest: lower-case hex SHA-1 of secretKey ":" scoreText.
std::string scoreDigest(std::string_view secretKey, std::string_view scoreText);
// Every entry followed by " ! "; an empty list gives empty text.
std::string joinAuditList(const std::vector<std::string>& list);

} // namespace plinkora
