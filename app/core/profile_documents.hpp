// The player's profile documents: what the account screens write (the e-mail account, the
// completed profile, the profile with a captured e-mail) and the one way the user record of
// the shared state record is read back from them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace plinkora {

class FileStore;
struct UserData;

// The e-mail account's profile document {first_name, last_name, email, id "1"}.
nlohmann::json emailAccountProfile(const std::string& firstName, const std::string& lastName, const std::string& email);

struct CompletedProfile {
    std::string firstName, lastName, gender, email, birth, country, stateText;
    nlohmann::json id; // copied unchanged from the account's profile (null when it has none)
};
nlohmann::json completedProfileDocument(const CompletedProfile& p);

// The profile rewritten by the e-mail capture screen: last_name (else middle_name, else
// ""), gender (else "-"), first_name (else name, else `fallbackName`), the typed e-mail and
// the profile's id; every other member is dropped.
nlohmann::json capturedEmailProfile(const nlohmann::json& stored, const std::string& email,
                                    const std::string& fallbackName);

// Profile completion's documents: `userdata_2` (its id copied from the account's profile),
// the session token of a completed profile, and the typed e-mail written into an account
// document that exists and has none, since the backend actions read it there. A missing
// account document is not created: it would pass for a Facebook account on the next start.
void saveCompletedProfile(const FileStore& files, CompletedProfile profile);

// Reads the user record from the profile document `document` (`userdata` or `userdata_2`):
// name, lastName, id, email, gender, country, state and birth from first_name, last_name,
// id, email, gender, country, stateText and birth (texts, or numbers in decimal), and the
// session token from the whole `sessionToken` document. What the documents lack is kept.
void readUserRecord(UserData& user, const FileStore& files, std::string_view document);

} // namespace plinkora
