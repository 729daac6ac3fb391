// The backend actions' parameter lists (see the header).
#include "app/core/action_params.hpp"
#include "app/core/platform_names.hpp"

#include "app/core/file_store.hpp"
#include "app/core/score_text.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "engine/crypto.hpp"
#include "engine/json_util.hpp"

#include <cmath>

namespace plinkora {

namespace {

using nlohmann::json;

// The documents and values the lists are built from, read once per build.
struct Reader {
    // Declared first because the documents below are opened through it, and members are
    // initialised in declaration order. It is a reference, so a Reader must not outlive the
    // ActionSources it was made from.
    const ActionSources& s;
    // Each of the four stays empty when its document does not open; the getters then answer empty
    // text, so a list keeps its parameter with no value instead of losing it.
    std::optional<json> userdata = s.files.openDocumentJson(doc::userdata);
    std::optional<json> userdata2 = s.files.openDocumentJson(doc::userdata_2);
    std::optional<json> tokenDoc = s.files.openDocumentJson(doc::token);
    std::optional<json> userDoc = s.files.openDocumentJson(doc::user);

    // A member that is there and not null; the readers only look, so nothing is copied.
    static const json* member(const std::optional<json>& doc, const char* key) {
        // The pointer leads into the document held by this Reader and is good only as long as the
        // Reader lives. Turning a null member into nullptr lets callers such as loginList test for
        // a usable value with one check.
        const json* m = doc ? engine::jsonMember(*doc, key) : nullptr;
        return m && !m->is_null() ? m : nullptr;
    }
    std::string ud(const char* key) const { return wireText(member(userdata, key)); }
    std::string ud2(const char* key) const { return wireText(member(userdata2, key)); }
    std::string token() const { return wireText(member(tokenDoc, "token")); }
    std::string backendUserId() const { return wireText(member(userDoc, "id")); }
    // Unlike the getters above, this takes the document's text whole and not a member of it.
    std::string sessionToken() const { return s.files.openData2(doc::sessionToken).value_or(""); }
    std::string deviceId() const { return s.deviceId; }
    std::string deviceId64() const { return engine::crypto::base64Encode(s.deviceId); }
    // The space is added even when a name is empty: "Ana" without a last name gives "Ana ". This
    // is why loginList asks for a last name before it uses this form.
    std::string fullName() const { return ud("first_name") + " " + ud("last_name"); }
    std::string campaignID() const { return s.state.campaignID; }
    std::string isIAP() const { return s.state.isIAP ? "true" : "false"; }
    std::string actualGame() const { return s.state.actualGame.value_or(""); }
    // Not interchangeable with scoreOs: macOS is "AndroidN" here and "Android" there, and a
    // platform that is neither Android, macOS nor iOS is "iOS" here and "Android" there.
    std::string loginOs() const { return isAndroid(s.platform) || isMacOs(s.platform) ? "AndroidN" : "iOS"; }
    std::string scoreOs() const { return isIos(s.platform) ? "iOS" : "Android"; }

    const CampaignRecord* currentRecord() const {
        const auto& list = s.state.json.campaign;
        // positionTable counts from 1, so position 3 is the record at index 2. Zero has to be
        // refused on its own: it would pass the size test and then index before the start of the
        // list.
        const auto pos = s.state.positionTable;
        if (!pos || *pos < 1 || static_cast<std::size_t>(*pos) > list.size()) return nullptr;
        return &list[static_cast<std::size_t>(*pos - 1)];
    }
    // A share limit of the current sponsored record, or the fixed value of built-in play.
    std::string shareValue(OptNumber CampaignRecord::*field, const char* builtIn) const {
        // An unset isBrand counts as built-in play. In sponsored play the fixed value is never
        // used: with no current record, or no number in its field, the text is empty. The member
        // pointer lets one function serve all four share limits.
        if (!s.state.isBrand.value_or(false)) return builtIn;
        const CampaignRecord* r = currentRecord();
        if (!r) return "";
        return numberText(r->*field).value_or("");
    }
};

ParamList loginList(const Reader& r) {
    // A kept token document selects the token login; otherwise the stored session text goes out as
    // auth_query. The second test covers a document that is there but does not read as JSON: the
    // token list is still chosen, with an empty token.
    if (r.tokenDoc || r.s.files.openData2(doc::token)) {
        const std::string name = Reader::member(r.userdata2, "last_name") ? r.fullName() : r.ud("first_name");
        return {{"token", r.token()},
                {"email", r.ud("email")},
                {"facebook_id", r.ud("id")},
                {"deviceID", r.deviceId()},
                {"deviceID64", r.deviceId64()},
                {"fecha_nac", r.ud2("birth")},
                {"sexo", r.ud2("gender")},
                {"pais", r.ud2("country")},
                {"estado", r.ud2("stateText")},
                {"os", r.loginOs()},
                {"name", name}};
    }
    // Without a last name the first name goes alone, which avoids the trailing space fullName
    // would leave.
    const std::string name = Reader::member(r.userdata, "last_name") ? r.fullName() : r.ud("first_name");
    return {{"auth_query", r.sessionToken()}, {"facebook_id", r.ud("id")},
            {"email", r.ud("email")},         {"name", name},
            {"email", r.ud("email")},         {"deviceID", r.deviceId()},
            {"deviceID64", r.deviceId64()},   {"fecha_nac", r.ud2("birth")},
            {"sexo", r.ud2("gender")},        {"pais", r.ud2("country")},
            {"estado", r.ud2("stateText")},   {"os", r.loginOs()}};
}

ParamList sendScoreList(const Reader& r) {
    const SharedState& st = r.s.state;
    // Formatted once and used for both `value` and the digest `z`. The two must come from the same
    // text, since a digest over another spelling of the number would not match what is sent.
    const std::string value = scoreText(st.userData.score);
    return {{"token", r.token()},
            {"campaign_id", r.campaignID()},
            {"value", value},
            {"user_id", r.backendUserId()},
            {"z", scoreDigest(r.s.settings.KEY.SECRET_KEY, value)},
            {"os", r.scoreOs()},
            {"version", "5"},
            {"alphabeth", joinAuditList(st.alpha)},
            {"ceros", joinAuditList(st.ceros)},
            {"tableNum", joinAuditList(st.tableNum)},
            {"tableNumSco", joinAuditList(st.tableNumSco)},
            {"email", r.ud("email")},
            {"facebookID", r.ud("id")},
            {"deviceID", r.deviceId()},
            {"deviceID64", r.deviceId64()},
            {"game", r.actualGame()}};
}

} // namespace

std::string wireNumber(double v) {
    // Below 9.0e15 every whole double is exact and fits a long long, so the cast loses nothing:
    // 12.0 gives "12". The finite test comes first because an infinity equals its own floor.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15)
        return std::to_string(static_cast<long long>(v));
    // Fractions and very large values take the JSON library's shortest round-trip form, so 12.5
    // gives "12.5". A value that is not finite is dumped as "null".
    return json(v).dump();
}

// Passes the address of the held value, or nullptr when there is none, so both overloads share one
// set of rules.
std::string wireText(const std::optional<json>& value) { return wireText(value ? &*value : nullptr); }

std::string wireText(const json* value) {
    if (!value || value->is_null()) return "";
    // Taken out as a string because dump() would put quotes around it and escape its contents.
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
    // Integers are dumped directly and not passed through wireNumber, where a large one would lose
    // digits in the conversion to double.
    if (value->is_number_integer()) return value->dump();
    if (value->is_number_float()) return wireNumber(value->get<double>());
    // Objects and arrays end here and are sent as compact JSON text.
    return value->dump();
}

// The colon is part of the hashed text: key "k" with score "120" hashes "k:120". The score must be
// given exactly as it is sent.
std::string scoreDigest(std::string_view secretKey, std::string_view scoreText) {
    return engine::crypto::sha1Hex(std::string(secretKey) + ":" + std::string(scoreText));
}

std::string joinAuditList(const std::vector<std::string>& list) {
    std::string out;
    // The separator follows the last entry too: {"a", "b"} gives "a ! b ! ".
    for (const auto& entry : list)
        out += entry + " ! ";
    return out;
}

std::optional<ParamList> insertKeysAndVals(std::string_view action, const ActionSources& sources) {
    // The documents are opened here, before the action is compared, so every call pays for the
    // reads, even one with an unknown name.
    const Reader r{sources};
    const SharedState& st = sources.state;
    if (action == "LOGIN") return loginList(r);
    // SIGN takes its credentials from the shared user record and not from a kept document; a
    // password that is not set goes as empty text.
    if (action == "SIGN")
        return ParamList{{"auth_query", st.userData.password.value_or("")}, {"email", st.userData.email}};
    if (action == "REGISTER")
        return ParamList{{"auth_query", r.sessionToken()},
                         {"facebook_id", r.ud("id")},
                         {"email", r.ud("email")},
                         {"name", r.fullName()}};
    if (action == "GET_USER")
        return ParamList{{"token", r.token()}, {"email", r.ud("email")}, {"campaign_id", r.campaignID()}};
    if (action == "GET_LEADERBOARD")
        return ParamList{{"campaign_id", r.campaignID()},
                         {"limit", std::to_string(st.limit)},
                         {"offset", std::to_string(st.offset)}};
    if (action == "SEND_SCORE") return sendScoreList(r);
    // The three "99998" limits and the "0" timer apply to built-in play; a sponsored campaign
    // sends its own record's numbers through shareValue.
    if (action == "ADD_LEADERBOARD")
        return ParamList{{"token", r.token()},
                         {"campaign_id", r.campaignID()},
                         {"user_id", r.backendUserId()},
                         {"sharesLimit", r.shareValue(&CampaignRecord::sharesLimit, "99998")},
                         {"sharesLimitDay", r.shareValue(&CampaignRecord::sharesLimitDay, "99998")},
                         {"sharesTimer", r.shareValue(&CampaignRecord::sharesTimer, "0")},
                         {"email", r.ud("email")},
                         {"sharesLimitCampaign", r.shareValue(&CampaignRecord::sharesLimitCampaign, "99998")},
                         {"loadImages", "false"}};
    if (action == "SEND_SHARE")
        return ParamList{{"shared", "true"}, {"campaign_id", r.campaignID()}, {"user_id", r.backendUserId()}};
    if (action == "TAKE_LIFE")
        return ParamList{{"token", r.token()},
                         {"email", r.ud("email")},
                         {"campaign_id", r.campaignID()},
                         {"isIAPActive", r.isIAP()}};
    // `lives` is the API client's `lifes` at the moment of sending; onLives sets that member back
    // to 0 once the reply is in.
    if (action == "PLUS_LIFE")
        return ParamList{{"token", r.token()},
                         {"email", r.ud("email")},
                         {"lives", std::to_string(sources.lifes)},
                         {"livesEnabled", st.isViewGifts},
                         {"campaign_id", r.campaignID()},
                         {"isIAPActive", r.isIAP()}};
    // Here user_id is the `id` of userdata, whereas the other lists with a user_id send the
    // backend's id from the user document. The device goes only in its Base64 form.
    if (action == "CODE_EXCHANGE")
        return ParamList{{"code", st.code},
                         {"user_name", r.fullName()},
                         {"user_id", r.ud("id")},
                         {"user_email", r.ud("email")},
                         {"user_device", r.deviceId64()},
                         {"user", ""},
                         {"campaign_id", r.campaignID()},
                         {"isIAPActive", r.isIAP()},
                         {"typeOfGame", r.actualGame()}};
    // An unknown action gives nullopt and not an empty list, so the caller can tell it from an
    // action with parameters.
    return std::nullopt;
}

} // namespace plinkora
