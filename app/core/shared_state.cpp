// Default groups of the shared state record, and its JSON view for the automation mode.
#include "app/core/shared_state.hpp"

#include "app/core/settings.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <set>

namespace plinkora {

namespace {

// Lays the starting values of the shared state and presents that state as JSON. Three apply
// functions fill separate groups of fields, each once per state under its own flag. toJson builds
// a fresh snapshot on which toRedactedJson, fieldText and knowsField all work, so changing a
// returned value does not change the state. Absent optional fields are left out of the snapshot,
// which is why knowsField keeps its own lists of their names. fieldText reads the snapshot without
// redaction; isSecretField is the separate test for names whose values are to be withheld.
const char* const kRedacted = "<redacted>";

// Dotted names of the secret fields.
constexpr std::array<std::string_view, 3> kSecretFields = {"userData.sessionToken", "userData.password",
                                                           "userData.token"};

// An absent value adds no key at all, so a lookup finds nothing rather than a null.
template <class T> void putOptional(nlohmann::json& out, const char* name, const std::optional<T>& value) {
    if (value) out[name] = *value;
}

nlohmann::json rgbJson(const Rgb& c) { return nlohmann::json::array({c.r, c.g, c.b}); }
nlohmann::json pairJson(const RgbPair& p) { return nlohmann::json::array({rgbJson(p.odd), rgbJson(p.even)}); }

// Every item is a pair that starts with a text, which makes the JSON library build an object
// instead of an array. The member is `default_` because `default` is a C++ keyword; the key has no
// underscore.
nlohmann::json colorSetJson(const ColorSet& s) {
    return {{"background", rgbJson(s.background)}, {"menu", rgbJson(s.menu)},        {"first", rgbJson(s.first)},
            {"second", rgbJson(s.second)},         {"third", pairJson(s.third)},     {"fourth", pairJson(s.fourth)},
            {"fifth", pairJson(s.fifth)},          {"default", pairJson(s.default_)}};
}

// Index tables become objects keyed by the index as text, so dotted names reach them.
template <class T, int F, int L, class Fn> nlohmann::json tableJson(const IndexedTable<T, F, L>& table, Fn&& item) {
    // Created as an object explicitly, since a plain JSON value starts as null. Both F and L are
    // included: with F 1 and L 3 the keys are "1", "2" and "3".
    nlohmann::json out = nlohmann::json::object();
    for (int i = F; i <= L; ++i)
        out[std::to_string(i)] = item(table[i]);
    return out;
}

nlohmann::json userDataJson(const UserData& u) {
    nlohmann::json j = {{"name", u.name},       {"lastName", u.lastName}, {"email", u.email}, {"gender", u.gender},
                        {"country", u.country}, {"state", u.state},       {"birth", u.birth}, {"score", u.score}};
    // `pos` is itself a JSON value, so its absence is a null, not an empty optional.
    if (!u.pos.is_null()) j["pos"] = u.pos;
    putOptional(j, "id", u.id);
    putOptional(j, "sessionToken", u.sessionToken);
    putOptional(j, "sessionExpiry", u.sessionExpiry);
    putOptional(j, "password", u.password);
    putOptional(j, "idAPI", u.idAPI);
    putOptional(j, "token", u.token);
    return j;
}

// Takes a step only if all of it is a number within the list. For a list of 3, "2" gives index 1,
// while "0", "4", "2x" and an empty step give nothing.
std::optional<std::size_t> listIndex(std::string_view step, std::size_t size) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), n);
    if (ec != std::errc() || end != step.data() + step.size() || n < 1 || n > size) return std::nullopt;
    return n - 1; // the app counts list places from 1
}

} // namespace

// Matches a secret name exactly or as the parent of a longer one. "userData.token.x" is secret,
// but "userData.tokens" is not, because an "s" stands where the dot must be. The length is
// compared first so that the character after the prefix exists when it is read.
bool isSecretField(std::string_view name) {
    for (std::string_view secret : kSecretFields) {
        if (name == secret) return true;
        // A step below a secret field is secret too.
        if (name.size() > secret.size() && name.substr(0, secret.size()) == secret && name[secret.size()] == '.')
            return true;
    }
    return false;
}

nlohmann::json SharedState::toJson() const {
    nlohmann::json j;
    j["actualScene"] = actualScene;
    putOptional(j, "actualGame", actualGame);
    putOptional(j, "indexGame", indexGame);
    j["campaignID"] = campaignID;
    putOptional(j, "positionTable", positionTable);
    putOptional(j, "isBrand", isBrand);
    putOptional(j, "isImage", isImage);
    j["isDebug"] = isDebug;
    j["userData"] = userDataJson(userData);
    // The namespace is needed: inside this member, a bare toJson would find the member itself and
    // hide the free function.
    j["json"] = plinkora::toJson(json);

    j["lives"] = lives;
    j["livesCampaign"] = livesCampaign;
    j["showGifts"] = showGifts;
    j["isViewGifts"] = isViewGifts;
    j["isIAP"] = isIAP;
    j["isDoors"] = isDoors;
    j["isCodes"] = isCodes;

    j["shareCount"] = shareCount;
    j["shareNum"] = shareNum;
    putOptional(j, "codeCount", codeCount);
    j["codeNum"] = codeNum;
    j["adsCount"] = adsCount;
    j["buyCount"] = buyCount;
    j["buyNum"] = buyNum;
    putOptional(j, "var", var);
    j["shareReward"] = shareReward;
    j["resume"] = resume;
    j["isOut"] = isOut;
    putOptional(j, "isConnect", isConnect);
    putOptional(j, "modeAct", modeAct);

    j["shareForDay"] = shareForDay;
    j["shareForGame"] = shareForGame;
    putOptional(j, "shareForCampaign", shareForCampaign);
    j["shareTime"] = shareTime;
    if (timerShare) j["timerShare"] = timerShare->value;
    j["shareResponse"] = shareResponse;
    putOptional(j, "pos", pos);
    putOptional(j, "posTw", posTw);
    j["fb_message"] = fb_message;
    j["fb_title"] = fb_title;
    j["landingPage"] = landingPage;
    j["shareImage"] = shareImage;

    j["code"] = code;
    putOptional(j, "isCode", isCode);
    putOptional(j, "result", result);
    j["premio"] = premio;
    j["codeTxt"] = codeTxt;

    j["preAlpha"] = preAlpha;
    j["alpha"] = alpha;
    j["ceros"] = ceros;
    j["tableNum"] = tableNum;
    j["tableNumSco"] = tableNumSco;
    j["sco"] = sco;

    j["initTime"] = initTime;
    j["timePlay"] = timePlay;
    j["timeGamePlay"] = timeGamePlay;
    j["timeGamePlay2"] = timeGamePlay2;
    j["timeLost"] = timeLost;
    j["minLevel"] = minLevel;
    j["maxLevel"] = maxLevel;
    j["gameText"] = gameText;
    j["total"] = {{"stars", total.stars}};
    j["timeOver"] = timeOver;

    j["isFacebook"] = isFacebook;
    j["isDownloadImages"] = isDownloadImages;
    putOptional(j, "isNewImages", isNewImages);
    j["isFinished"] = isFinished;
    j["days"] = days;
    j["hours"] = hours;
    j["mins"] = mins;
    j["secs"] = secs;
    nlohmann::json gifts = nlohmann::json::array();
    // An empty entry is written as null rather than skipped, so the later ones keep their places
    // and "campaign.2" still means the second.
    for (const auto& g : campaign)
        gifts.push_back(g ? plinkora::toJson(*g) : nlohmann::json());
    j["campaign"] = std::move(gifts);

    // Keyed by position as text, not written as an array, so a row is reached by its own position
    // wherever the loaded rows begin: "users.101.name" works without the first hundred.
    nlohmann::json rows = nlohmann::json::object();
    for (const auto& [position, row] : users)
        rows[std::to_string(position)] = {{"pos", row.pos}, {"score", row.score}, {"name", row.name}};
    j["users"] = std::move(rows);
    j["limit"] = limit;
    j["offset"] = offset;
    j["total_prizes"] = total_prizes;

    j["isStore"] = isStore;
    j["isAds"] = isAds;
    j["showPrints"] = showPrints;

    j["tipografia"] = {{"reg", tableJson(tipografia.reg, [](auto& v) { return v; })},
                       {"bold", tableJson(tipografia.bold, [](auto& v) { return v; })},
                       {"italic", tableJson(tipografia.italic, [](auto& v) { return v; })}};
    j["color"] = tableJson(color, [](const ColorSet& s) { return colorSetJson(s); });
    j["desface"] = tableJson(desface, [](double v) { return v; });
    j["legend"] = tableJson(legend, [](const LegendEntry& e) { return nlohmann::json{{"load", e.load}}; });
    j["brand"] = tableJson(brand, [](const BrandSlot& b) { return nlohmann::json{{"campaignName", b.campaignName}}; });
    j["game"] = tableJson(game, [](const GameTableEntry& g) {
        return nlohmann::json{{"name", g.name},
                              {"campaignID", g.campaignID},
                              {"home_button_normal", g.home_button_normal},
                              {"home_button_pressed", g.home_button_pressed}};
    });
    return j;
}

// Works on a copy of the state, so the real values stay in place. To mask another field, add it to
// kSecretFields as "userData." and a member name, since only that object is looked at here.
nlohmann::json SharedState::toRedactedJson() const {
    nlohmann::json j = toJson();
    for (std::string_view secret : kSecretFields) {
        const std::string_view member = secret.substr(secret.find('.') + 1);
        nlohmann::json& user = j["userData"];
        // The test keeps an absent secret absent; assigning without it would create the key and
        // make it look as if a value were set.
        if (user.contains(member)) user[std::string(member)] = kRedacted;
    }
    return j;
}

// Follows a dotted name through objects by key and through arrays by place, counted from 1.
// Returns null when a step does not exist or when steps remain below a plain value. The result
// points into `root` and is valid only as long as that is alive and unchanged.
const nlohmann::json* valueAt(const nlohmann::json& root, std::string_view name) {
    const nlohmann::json* node = &root;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        const std::string_view step = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (node->is_object()) {
            const auto it = node->find(step);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            const std::optional<std::size_t> i = listIndex(step, node->size());
            if (!i) return nullptr;
            node = &(*node)[*i];
        } else {
            return nullptr;
        }
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

// Texts come out without quotes, everything else as JSON. A whole float loses its decimal point,
// so 12.0 reads "12" while 12.5 stays "12.5". The bound of 1e15 keeps the cast within long long; a
// larger value such as 1e36 is left to dump, as are infinity and NaN, which fail the test.
std::string valueText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::trunc(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    }
    return v.dump();
}

// Gives nothing both for an unknown name and for a field that has no value now; knowsField tells
// the two apart.
std::optional<std::string> SharedState::fieldText(std::string_view name) const {
    // Needs a name of its own, because the pointer found below refers into it.
    const nlohmann::json all = toJson();
    const nlohmann::json* node = valueAt(all, name);
    if (!node || node->is_null()) return std::nullopt;
    return valueText(*node);
}

// Tells whether a name can exist, even if it has no value now. Only the top step is checked, and
// for `userData` the member as well; deeper steps are not, so an index outside a table still
// counts as known. A new optional field must be added to the matching list here, or it is unknown
// while absent.
bool SharedState::knowsField(std::string_view name) const {
    // Fields left out of toJson while they are absent.
    static const std::set<std::string, std::less<>> optionalTop = {
        "actualGame", "indexGame",        "positionTable", "isBrand", "isImage", "codeCount",
        "var",        "shareForCampaign", "timerShare",    "pos",     "posTw",   "isCode",
        "result",     "isNewImages",      "isConnect",     "modeAct"};
    static const std::set<std::string, std::less<>> optionalUser = {
        "pos", "id", "sessionToken", "sessionExpiry", "password", "idAPI", "token"};
    const nlohmann::json all = toJson();
    const std::size_t dot = name.find('.');
    const std::string_view top = name.substr(0, dot);
    if (!all.contains(top) && !optionalTop.contains(top)) return false;
    if (top != "userData" || dot == std::string_view::npos) return true;
    const std::size_t dot2 = name.find('.', dot + 1);
    // For "userData.pos.x" the dots are at 8 and 12, so the length is 12 - 8 - 1 = 3 and the
    // member is "pos".
    const std::string_view member = name.substr(dot + 1, dot2 == std::string_view::npos ? dot2 : dot2 - dot - 1);
    return all["userData"].contains(member) || optionalUser.contains(member);
}

// The first call lays the values and returns true; later ones change nothing and return false, so
// values set during play are not reset. It overwrites its fields without looking at them, so it
// has to run before anything else writes them.
bool applyAppDataDefaults(SharedState& s, const Settings& settings, std::string_view platformName, double viewWidth) {
    if (s.appDataLaid) return false;
    s.appDataLaid = true;

    s.actualScene = "";
    s.campaignID = "0";
    s.isDebug = false;
    s.isIAP = true;

    s.shareCount = false;
    s.shareNum = 0;
    s.codeNum = 0;
    s.adsCount = false;
    s.buyCount = false;
    s.buyNum = 0;
    s.var = 0;
    s.resume = true;
    s.isOut = false;

    s.shareForDay = 1e36;
    s.shareForGame = 1;
    s.shareTime = 0;
    s.shareResponse = false;
    s.fb_message = settings.shareTexts.fb_message;
    s.fb_title = settings.shareTexts.fb_title;
    s.landingPage = settings.shareTexts.landingPage;
    s.shareImage = settings.shareTexts.shareImage;

    s.code = "";
    s.premio = "";
    s.codeTxt = "";

    s.preAlpha.clear();
    s.alpha.clear();
    s.ceros.clear();
    s.tableNum.clear();
    s.tableNumSco.clear();
    s.sco = 1;

    s.initTime = 10;
    s.timePlay = 10;
    s.timeGamePlay = 0;
    s.timeGamePlay2 = 0;
    s.timeLost = 0;
    s.minLevel = 21;
    s.maxLevel = 30;
    s.gameText = "¡Rompe las Galletas!";
    s.total.stars = 5;
    s.timeOver = false;

    s.isFacebook = false;
    s.isDownloadImages = false;
    s.isNewImages = true;

    s.isStore = false;
    s.isAds = false;
    s.showPrints = false;

    // The tables are built for this platform name and view width. As the flag above lets this run
    // only once, a later change of width does not rebuild them.
    StyleTables t = makeStyleTables(platformName, viewWidth);
    s.tipografia = std::move(t.tipografia);
    s.color = std::move(t.color);
    s.desface = std::move(t.desface);
    s.legend = std::move(t.legend);
    s.brand = std::move(t.brand);
    s.game = std::move(t.game);
    return true;
}

bool applyJsonDataDefaults(SharedState& s) {
    if (s.jsonDataLaid) return false;
    s.jsonDataLaid = true;

    // Built aside and then moved over the whole of `json`, so campaign data stored before the
    // first call would be lost.
    CampaignStore store;
    store.game["munchora"] = GameEntry{std::string("1"), true};
    store.game["blipdash"] = GameEntry{std::string("2"), true};
    store.image = {{"munchora_default_share", ""}, {"blipdash_default_share", ""}, {"appSkin_cover", ""}};
    store.total_campaigns = 0;
    s.json = std::move(store);
    return true;
}

// Besides the user record this resets the lives, gift and leaderboard fields, so it belongs before
// any log-in reply is stored. `id`, `sessionToken`, `sessionExpiry` and `password` are not touched
// and stay absent until something sets them.
bool applyUserDataDefaults(SharedState& s, std::string_view deviceId) {
    if (s.userDataLaid) return false;
    s.userDataLaid = true;

    UserData& u = s.userData;
    u.name = "New User";
    u.lastName = " ";
    u.email = std::string(deviceId);
    u.gender = "-";
    u.country = "";
    u.state = "";
    u.birth = "";
    u.score = 0;
    // A text, not a null, so from here on toJson includes `pos`.
    u.pos = "-";
    // Written by the log-in replies; laid as 0 so a reader before any log-in sees a value.
    u.idAPI = 0;
    u.token = 0;

    s.lives = 0;
    s.livesCampaign = 0;
    s.showGifts = false;
    s.isViewGifts = "";
    s.isDoors = false;
    s.isCodes = false;
    s.shareReward = false;

    s.users.clear();
    s.limit = 100;
    s.offset = 0;
    return true;
}

} // namespace plinkora
