// The profile documents.
#include "app/core/profile_documents.hpp"

#include "app/core/file_store.hpp"
#include "app/core/shared_state.hpp"

#include "engine/crypto.hpp"
#include "engine/json_util.hpp"

#include <optional>
#include <utility>

namespace plinkora {

namespace {

// Builds the profile documents, stores a completed profile and reads the user record back.
// Completion writes userdata_2 and the session token first, and rewrites userdata only when that
// document lacks an e-mail. A member that cannot be read as scalar text becomes an empty string in
// the captured profile, but leaves the field untouched in readUserRecord.
std::string textMember(const nlohmann::json& o, const char* key) {
    return engine::readScalarText(engine::jsonMember(o, key)).value_or("");
}

} // namespace

nlohmann::json emailAccountProfile(const std::string& firstName, const std::string& lastName,
                                   const std::string& email) {
    return nlohmann::json{{"first_name", firstName}, {"last_name", lastName}, {"email", email}, {"id", "1"}};
}

nlohmann::json completedProfileDocument(const CompletedProfile& p) {
    return nlohmann::json{
        {"first_name", p.firstName}, {"last_name", p.lastName}, {"gender", p.gender},       {"email", p.email},
        {"birth", p.birth},          {"country", p.country},    {"stateText", p.stateText}, {"id", p.id}};
}

nlohmann::json capturedEmailProfile(const nlohmann::json& stored, const std::string& email,
                                    const std::string& fallbackName) {
    // Presence decides, not content: a stored last_name of "" is kept and middle_name is not
    // consulted.
    auto has = [&](const char* k) { return engine::jsonMember(stored, k) != nullptr; };
    nlohmann::json out = nlohmann::json::object();
    out["last_name"] = has("last_name")     ? textMember(stored, "last_name")
                       : has("middle_name") ? textMember(stored, "middle_name")
                                            : std::string();
    out["gender"] = has("gender") ? textMember(stored, "gender") : std::string("-");
    out["first_name"] = has("first_name") ? textMember(stored, "first_name")
                        : has("name")     ? textMember(stored, "name")
                                          : fallbackName;
    out["email"] = email;
    // The id keeps its JSON type, while the names and gender above become text. The has() test is
    // needed because [] on a const object with a missing key is undefined behaviour.
    out["id"] = has("id") ? stored["id"] : nlohmann::json();
    return out;
}

void saveCompletedProfile(const FileStore& files, CompletedProfile profile) {
    const std::optional<nlohmann::json> stored = files.openDocumentJson(doc::userdata);
    const nlohmann::json* id = stored ? engine::jsonMember(*stored, "id") : nullptr;
    // Overwrites any id the caller put in the profile.
    profile.id = id ? *id : nlohmann::json();
    files.saveData(completedProfileDocument(profile).dump(), doc::userdata_2);
    files.saveData(engine::crypto::md5Hex(""), doc::sessionToken);
    if (!stored || !stored->is_object()) return;
    const nlohmann::json* mail = engine::jsonMember(*stored, "email");
    // Only a non-empty text counts as an e-mail; a null, a number or "" is replaced by the typed
    // one.
    if (mail && mail->is_string() && !mail->get_ref<const std::string&>().empty()) return;
    // Starts from a copy so that the account's other members survive the rewrite.
    nlohmann::json account = *stored;
    account["email"] = profile.email;
    files.saveData(account.dump(), doc::userdata);
}

void readUserRecord(UserData& u, const FileStore& files, std::string_view document) {
    const std::optional<nlohmann::json> d = files.openDocumentJson(document);
    auto read = [&](const char* key, auto& field) {
        if (!d) return;
        if (auto v = engine::readScalarText(engine::jsonMember(*d, key))) field = std::move(*v);
    };
    read("first_name", u.name);
    read("last_name", u.lastName);
    read("id", u.id);
    read("email", u.email);
    read("gender", u.gender);
    read("country", u.country);
    read("stateText", u.state);
    read("birth", u.birth);
    // The token is a document of its own, so it is read even when the profile document is missing.
    if (auto token = files.openData2(doc::sessionToken)) u.sessionToken = std::move(*token);
}

} // namespace plinkora
