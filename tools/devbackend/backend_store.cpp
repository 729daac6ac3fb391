// The local backend's game service (see the header). Replies take the forms the app
// reads: JSON objects and lists, bare numbers, bare codes, null and false.
#include "backend_store.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace devbackend {

using nlohmann::json;

namespace {

// EVP_Digest sets len to the digest's real size, so one loop serves both hashes: MD5's 16 bytes
// give 32 characters and SHA-1's 20 give 40. The high half of each byte goes first, so 0xAF
// becomes "af".
std::string digestHex(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned int i = 0; i < len; ++i) {
        s += hex[out[i] >> 4];
        s += hex[out[i] & 15];
    }
    return s;
}

// A field that was not sent reads as empty text, so callers cannot tell it from one sent empty.
std::string param(const FormPairs& f, std::string_view key) { return lastValue(f, key).value_or(""); }

// The whole text has to be one finite number. "12abc" fails because only 2 of its 5 characters are
// used, "nan" and "inf" parse but are not finite, and "1e400" makes stod throw, which also ends as
// nullopt.
std::optional<double> number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const double v = std::stod(std::string(text), &used);
        if (used != text.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// Reads a field as text whatever its JSON type, so an id written as 101 or as "101" compares
// equal. Missing and null both give empty text.
std::string text(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Keeps whole values free of a decimal part in the reply: 12.0 is sent as 12, while 12.5 stays
// real. The 9e15 bound keeps the cast within the range where a double still holds each whole
// number exactly.
json wholeOrReal(double v) {
    if (std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<long long>(v);
    return v;
}

Reply jsonReply(const json& j) { return {200, j.dump(), "application/json"}; }
Reply textReply(std::string body) { return {200, std::move(body), "text/plain; charset=utf-8"}; }

// The quotes are part of the body: the reply is a JSON string, sent with status 200 like the other
// refusals of the game actions.
const Reply kInvalidToken{200, "\"Invalid_Token\"", "application/json"};

// The year-month-day form with leading zeros sorts as text in date order, which codeExchange
// relies on when it compares dates as strings.
std::string todayUtc(std::int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

} // namespace

std::string md5Hex(std::string_view data) { return digestHex(EVP_md5(), data); }
std::string sha1Hex(std::string_view data) { return digestHex(EVP_sha1(), data); }

// Pads the list to count entries by repeating the document's own campaigns; a count at or below
// the present size changes nothing. With 3 campaigns and a count of 5, the added ones are copies
// of the first and second, with ids "1004" and "1005" and names ending in 4 and 5.
json withCampaigns(json document, int count) {
    if (!document.is_object() || !document.contains("Campaigns") || !document["Campaigns"].is_array()) return document;
    json& list = document["Campaigns"];
    // The original size is fixed before the loop, so copies are taken from the document's own
    // entries and number suffixes do not pile up. It also divides below, hence the return on zero.
    const std::size_t own = list.size();
    if (own == 0) return document;
    for (std::size_t i = own; i < static_cast<std::size_t>(std::max(count, 0)); ++i) {
        json copy = list[i % own];
        json& c = copy["Campaign"];
        // Setting the id first turns a missing Campaign into an object, which the value() call on
        // the next line needs.
        c["Campaign_id"] = std::to_string(1000 + i + 1);
        c["Name"] = c.value("Name", std::string("Reto")) + " " + std::to_string(i + 1);
        list.push_back(std::move(copy));
    }
    return document;
}

// Cuts the prizes of the campaign with this id down to the first count entries. It does not add
// any: a count of 2 leaves 2 of 5 prizes, but a list of 1 stays at 1. A negative count empties the
// list.
json withPrizes(json document, const std::string& id, int count) {
    if (!document.is_object() || !document.contains("Campaigns") || !document["Campaigns"].is_array()) return document;
    for (json& entry : document["Campaigns"]) {
        if (!entry.is_object() || !entry.contains("Campaign") || !entry["Campaign"].is_object()) continue;
        json& c = entry["Campaign"];
        if (text(c, "Campaign_id") != id || !c.contains("Prizes") || !c["Prizes"].is_array()) continue;
        json& prizes = c["Prizes"];
        while (static_cast<int>(prizes.size()) > std::max(count, 0))
            prizes.erase(prizes.size() - 1);
    }
    return document;
}

// The same n gives the same player each time, so pages of the ranking agree between requests. n
// counts from 1. The term n % 9 / 8 is 1 only when n % 9 is 8, so player 8 gets player 7's
// exponent and ties with it, as 17 does with 16. Scores stop falling at 10.
std::pair<std::string, double> madeUpPlayer(int n) {
    // Names of every length, accents and long ones included, so the list's cuts show.
    static const char* const first[] = {"Valeria",  "Santiago",  "Ximena",  "Emiliano",    "Renata", "Leonardo",
                                        "Camila",   "Sebastián", "Regina",  "Maximiliano", "Itzel",  "Joaquín",
                                        "Fernanda", "Íker",      "Daniela", "Rodrigo"};
    static const char* const last[] = {"Hernández", "García",  "Martínez", "López", "González de la Garza",
                                       "Pérez",     "Sánchez", "Ramírez",  "Cruz",  "Flores",
                                       "Gómez",     "Díaz",    "Vázquez",  "Reyes", "Morales",
                                       "Jiménez",   "Ruiz",    "Ortiz",    "Núñez"};
    // The two lists have 16 and 19 names, and the last name moves on one extra step every three
    // players, so a repeated first name gets another surname: player 1 is Valeria Hernández,
    // player 17 Valeria Martínez.
    const auto i = static_cast<std::size_t>(n - 1);
    std::string name = std::string(first[i % std::size(first)]) + " " + last[(i / 3 + i) % std::size(last)];
    // Falling scores, from about 250,000 down, with a tie now and then.
    const double score = std::max(10.0, std::round(250000.0 * std::pow(0.9955, n - n % 9 / 8)));
    return {name, score};
}

BackendStore::BackendStore(Fixtures fixtures, std::string secretKey)
    : fixtures_(std::move(fixtures)), secretKey_(std::move(secretKey)) {
    // The fixtures are already moved into fixtures_ here, and reset reads them from there.
    reset();
}

// Returns to the fixtures' state: players, scores, shares and used codes gathered since are
// dropped. Ids are handed out in fixture order from 1001, so the same fixtures give the same ids.
// newAccountLives_ is not touched.
void BackendStore::reset() {
    accounts_.clear();
    entries_.clear();
    seeded_.clear();
    usedCodes_.clear();
    nextId_ = 1001;
    nextOrder_ = 1;
    const json& acc = fixtures_.accounts;
    if (acc.contains("accounts") && acc["accounts"].is_array()) {
        for (const auto& a : acc["accounts"]) {
            if (!a.is_object()) continue;
            // The name is passed empty because the fixture has first and last name apart, while
            // create would split one text at its first blank.
            Account& made = create(text(a, "email"), text(a, "facebook_id"), "", text(a, "password_md5"));
            made.firstName = text(a, "first_name");
            made.lastName = text(a, "last_name");
            made.lives = a.value("lives", 0);
            made.verified = a.value("is_verify_email", true);
            made.banned = a.value("banned", false);
        }
    }
    if (acc.contains("leaderboards") && acc["leaderboards"].is_object()) {
        for (const auto& [campaign, rows] : acc["leaderboards"].items()) {
            if (!rows.is_array()) continue;
            // Fixture rows draw from the same nextOrder_ counter as players listed later, so an
            // order identifies one row within a ranking, and at equal scores the fixture rows come
            // before those players.
            for (const auto& r : rows)
                if (r.is_object()) seeded_[campaign].push_back({text(r, "name"), r.value("score", 0.0), nextOrder_++});
        }
    }
}

std::string BackendStore::tokenFor(std::string_view email) const {
    // Stable across restarts, so a token document kept by the app stays good.
    return sha1Hex("devbackend-token:" + std::string(email)).substr(0, 32);
}

// Adds an account without looking for an existing one; callers check for duplicates first. It
// leaves lives to the caller, and the result refers to the stored account, so what they set on it
// is kept.
BackendStore::Account& BackendStore::create(std::string email, std::string facebookId, std::string name,
                                            std::string password) {
    Account a;
    a.id = nextId_++;
    // The token has to be made before the moves below empty both texts. The Facebook id stands in
    // when there is no e-mail.
    a.token = tokenFor(email.empty() ? facebookId : email);
    a.email = std::move(email);
    a.facebookId = std::move(facebookId);
    // Only the first blank splits the name: "Ana María López" becomes "Ana" and "María López".
    // Without a blank the whole text is the first name.
    const std::size_t blank = name.find(' ');
    a.firstName = name.substr(0, blank);
    a.lastName = blank == std::string::npos ? "" : name.substr(blank + 1);
    a.password = std::move(password);
    accounts_.push_back(std::move(a));
    return accounts_.back();
}

// Returns null for an unknown or empty token, which the handlers answer with kInvalidToken.
BackendStore::Account* BackendStore::byToken(std::string_view token) {
    if (token.empty()) return nullptr;
    for (auto& a : accounts_)
        if (a.token == token) return &a;
    return nullptr;
}

// The match is exact, including case. Accounts made from a Facebook id alone have an empty e-mail,
// so without the first check an empty search would find one of them.
BackendStore::Account* BackendStore::byEmail(std::string_view email) {
    if (email.empty()) return nullptr;
    for (auto& a : accounts_)
        if (a.email == email) return &a;
    return nullptr;
}

// Compares as text, so an id that is not a number simply finds nothing, and "01001" does not match
// 1001.
BackendStore::Account* BackendStore::byId(std::string_view id) {
    for (auto& a : accounts_)
        if (std::to_string(a.id) == id) return &a;
    return nullptr;
}

// Creates the entry on first use, even for a plain read such as getUser. An entry's existence
// therefore does not mean the player is in the ranking; the listed flag does.
BackendStore::Entry& BackendStore::entry(std::string_view campaign, long long userId) {
    return entries_[std::string(campaign)][userId];
}

// Builds the full ranking anew on each call from three sources: the campaign's fixture rows,
// made-up players filling up to fixtures_.players, and the listed entries of real accounts, which
// come on top of that number.
std::vector<BackendStore::Row> BackendStore::ranking(std::string_view campaign) const {
    std::vector<Row> rows;
    if (const auto it = seeded_.find(std::string(campaign)); it != seeded_.end()) rows = it->second;
    // Made-up players were listed before anyone the backend lists: at equal scores they rank
    // first (their orders are counted down from -1, below every real one).
    for (int n = static_cast<int>(rows.size()) + 1; n <= fixtures_.players; ++n) {
        auto [name, score] = madeUpPlayer(n);
        // With 100 players and 5 fixture rows, n runs from 6 to 100 and the orders from -95 to -1,
        // so made-up players also keep their own sequence when they tie.
        rows.push_back({std::move(name), score, -static_cast<long long>(fixtures_.players - n) - 1});
    }
    // Names are read from the accounts now and not stored in the entry. An entry whose account is
    // not found adds no row.
    if (const auto it = entries_.find(std::string(campaign)); it != entries_.end()) {
        for (const auto& [id, e] : it->second) {
            if (!e.listed) continue;
            for (const auto& a : accounts_)
                if (a.id == id)
                    rows.push_back(
                        {a.lastName.empty() ? a.firstName : a.firstName + " " + a.lastName, e.score, e.order});
        }
    }
    // Higher scores come first; at equal scores the one listed earlier does.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
        return x.score != y.score ? x.score > y.score : x.order < y.order;
    });
    return rows;
}

// Returns the place counted from 1, or 0 for a player who is not listed in the campaign.
long long BackendStore::positionOf(std::string_view campaign, long long userId) const {
    const auto cit = entries_.find(std::string(campaign));
    if (cit == entries_.end()) return 0;
    const auto eit = cit->second.find(userId);
    if (eit == cit->second.end() || !eit->second.listed) return 0;
    const Entry& me = eit->second;
    long long pos = 1;
    for (const Row& r : ranking(campaign)) {
        // The order is the key because names and scores can repeat between rows.
        if (r.order == me.order) return pos;
        ++pos;
    }
    return 0;
}

// The state is the text field "Campaign" inside the record of the same name. The first record with
// the id decides, and an unknown campaign or an unusable document counts as not ended.
bool BackendStore::campaignEnded(std::string_view campaign) const {
    const json& doc = fixtures_.campaignDocument;
    if (!doc.is_object() || !doc.contains("Campaigns") || !doc["Campaigns"].is_array()) return false;
    for (const auto& c : doc["Campaigns"]) {
        if (!c.is_object() || !c.contains("Campaign") || !c["Campaign"].is_object()) continue;
        const json& rec = c["Campaign"];
        if (text(rec, "Campaign_id") == campaign) return text(rec, "Campaign") == "Ended";
    }
    return false;
}

// Gives empty text for an unknown path. The std::less<> comparison lets the map be searched with
// the string_view directly. handle has no branch for "probe" or for empty text and answers both
// with 404.
std::string BackendStore::actionForPath(std::string_view path) {
    static const std::map<std::string, std::string, std::less<>> paths = {
        {"/user/login", "LOGIN"},
        {"/user/sign", "SIGN"},
        {"/user/register", "REGISTER"},
        {"/user/get", "GET_USER"},
        {"/leaderboard/get", "GET_LEADERBOARD"},
        {"/score/send", "SEND_SCORE"},
        {"/score/addtoleaderboard", "ADD_LEADERBOARD"},
        {"/user/shared", "SEND_SHARE"},
        {"/user/take", "TAKE_LIFE"},
        {"/user/plus", "PLUS_LIFE"},
        {"/code/exchange", "CODE_EXCHANGE"},
        {"/backend/json", "GET_CAMPAIGN"},
        {"/probe", "probe"},
    };
    const auto it = paths.find(path);
    return it == paths.end() ? "" : it->second;
}

// Only shares and code exchanges depend on the time, which the caller passes in as seconds since
// 1970.
Reply BackendStore::handle(std::string_view action, const FormPairs& f, std::int64_t now) {
    if (action == "LOGIN") return login(f);
    if (action == "SIGN") return sign(f);
    if (action == "REGISTER") return registerAccount(f);
    if (action == "GET_USER") return getUser(f);
    if (action == "GET_LEADERBOARD") return leaderboard(f);
    if (action == "SEND_SCORE") return sendScore(f);
    if (action == "ADD_LEADERBOARD") return addToLeaderboard(f);
    if (action == "SEND_SHARE") return share(f, now);
    if (action == "TAKE_LIFE") return takeLife(f);
    if (action == "PLUS_LIFE") return plusLife(f);
    if (action == "CODE_EXCHANGE") return codeExchange(f, now);
    return {404, "no such action", "text/plain; charset=utf-8"};
}

// The log-in trusts the e-mail (or Facebook id) it is given: it does not check auth_query.
Reply BackendStore::login(const FormPairs& f) {
    const std::string email = param(f, "email");
    const std::string fbId = param(f, "facebook_id");
    Account* a = byEmail(email);
    // The Facebook id counts only when no e-mail was sent. A new e-mail sent with a known Facebook
    // id therefore makes a new account.
    if (!a && email.empty() && !fbId.empty())
        for (auto& acc : accounts_)
            if (acc.facebookId == fbId) a = &acc;
    if (!a) {
        a = &create(email, fbId, param(f, "name"), "");
        // Only a new account gets the starting lives; a returning player keeps what is left.
        a->lives = newAccountLives_;
    }
    // This 500 is the body of a reply with status 200, as are the other bare codes.
    if (a->banned) return textReply("500");
    return jsonReply({{"id", a->id},
                      {"token", a->token},
                      {"lives", a->lives},
                      {"email", a->email},
                      {"name", a->firstName},
                      {"last_name", a->lastName},
                      {"facebook_id", a->facebookId}});
}

Reply BackendStore::sign(const FormPairs& f) {
    Account* a = byEmail(param(f, "email"));
    // An account first made by a log-in has no password, and an empty auth_query would equal it,
    // so such accounts are refused here. Unknown e-mail, wrong password and a ban all give the
    // same null.
    if (!a || a->password.empty() || a->password != param(f, "auth_query")) return textReply("null");
    if (a->banned) return textReply("null");
    return jsonReply({{"id", a->id},
                      {"token", a->token},
                      {"lives", a->lives},
                      {"is_verify_email", a->verified},
                      {"name", a->firstName},
                      {"facebook_id", "1"},
                      {"email", a->email}});
}

// Replies 200 for an e-mail already in use and 100 for a new account. auth_query is stored as
// sent, and sign later compares it with the same field, so both requests have to encode the
// password alike.
Reply BackendStore::registerAccount(const FormPairs& f) {
    const std::string email = param(f, "email");
    if (byEmail(email)) return textReply("200");
    create(email, param(f, "facebook_id"), param(f, "name"), param(f, "auth_query")).lives = newAccountLives_;
    return textReply("100");
}

Reply BackendStore::getUser(const FormPairs& f) {
    Account* a = byToken(param(f, "token"));
    if (!a) return kInvalidToken;
    const std::string campaign = param(f, "campaign_id");
    Entry& e = entry(campaign, a->id);
    // An id of 0 marks a player who is not in this campaign's ranking; the lives are still
    // reported.
    if (!e.listed) return jsonReply({{"id", 0}, {"lives", a->lives}, {"lives_campaign", e.livesCampaign}});
    return jsonReply({{"id", a->id},
                      {"lives", a->lives},
                      {"lives_campaign", e.livesCampaign},
                      {"score", wholeOrReal(e.score)},
                      {"pos", positionOf(campaign, a->id)},
                      {"lives_enabled", e.livesEnabled ? "t" : "f"}});
}

// offset skips rows and limit bounds the page: offset 100 with limit 50 gives places 101 to 150.
// Missing or unreadable values become 0 and 100. A page past the end is null, not an empty list.
Reply BackendStore::leaderboard(const FormPairs& f) {
    const auto rows = ranking(param(f, "campaign_id"));
    const long long limit = static_cast<long long>(number(param(f, "limit")).value_or(100));
    const long long offset = static_cast<long long>(number(param(f, "offset")).value_or(0));
    json page = json::array();
    for (long long i = std::max(0LL, offset); i < static_cast<long long>(rows.size()) && i < offset + limit; ++i)
        page.push_back({{"pos", i + 1},
                        {"score", wholeOrReal(rows[static_cast<std::size_t>(i)].score)},
                        {"name", rows[static_cast<std::size_t>(i)].name}});
    if (page.empty()) return textReply("null");
    return jsonReply(page);
}

// The checks run in a fixed order and the first failure picks the code, so a request with several
// faults reports only one. Nothing is stored until all have passed.
Reply BackendStore::sendScore(const FormPairs& f) {
    Account* a = byToken(param(f, "token"));
    if (!a) return kInvalidToken;
    if (a->banned) return textReply("500");
    // A missing or unreadable version counts as 0 and is refused too.
    if (number(param(f, "version")).value_or(0) < 5) return textReply("700");
    const std::string value = param(f, "value");
    const auto score = number(value);
    if (!score) return textReply("100");
    // The hash covers the value's text exactly as sent, so "50" and "50.0" need different hashes
    // although they are the same number.
    if (param(f, "z") != sha1Hex(secretKey_ + ":" + value)) return textReply("300");
    if (param(f, "user_id") != std::to_string(a->id)) return textReply("200");
    const std::string campaign = param(f, "campaign_id");
    if (campaignEnded(campaign)) return textReply("false");
    Entry& e = entry(campaign, a->id);
    // The order is taken once, at first listing. Improving a score later does not change who goes
    // first in a tie.
    if (!e.listed) {
        e.listed = true;
        e.order = nextOrder_++;
    }
    // Only the best score is kept: after 900, sending 700 replies with 900 and the place it holds.
    e.score = std::max(e.score, *score);
    return jsonReply({{"pos", positionOf(campaign, a->id)},
                      {"score", wholeOrReal(e.score)},
                      {"sharesLimitDay", wholeOrReal(e.sharesDay)},
                      {"sharesLimit", wholeOrReal(e.sharesGame)},
                      {"sharesLimitCampaign", wholeOrReal(e.sharesCampaign)}});
}

// Puts the player in the ranking without a new score and leaves an existing score alone.
Reply BackendStore::addToLeaderboard(const FormPairs& f) {
    Account* a = byToken(param(f, "token"));
    if (!a) return kInvalidToken;
    Entry& e = entry(param(f, "campaign_id"), a->id);
    if (!e.listed) {
        e.listed = true;
        e.order = nextOrder_++;
    }
    // The limits are taken from the first request only, so repeating it cannot refill shares
    // already used. sharesGameInitial keeps the full allowance for share to restore.
    if (!e.sharesSet) {
        e.sharesSet = true;
        e.sharesGame = e.sharesGameInitial = number(param(f, "sharesLimit")).value_or(0);
        e.sharesDay = number(param(f, "sharesLimitDay")).value_or(0);
        e.sharesCampaign = number(param(f, "sharesLimitCampaign")).value_or(0);
        e.sharesTimer = number(param(f, "sharesTimer")).value_or(0);
    }
    return textReply("true");
}

// A share uses one of each limit; the game's last share starts the cooldown, after which
// the game's allowance comes back.
Reply BackendStore::share(const FormPairs& f, std::int64_t now) {
    Account* a = byId(param(f, "user_id"));
    if (!a) return textReply("-1");
    Entry& e = entry(param(f, "campaign_id"), a->id);
    double timer = 0;
    // While the cooldown runs, a share uses nothing and the reply gives the seconds left. With 3
    // shares and a timer of 60, the third at time 1000 sets the end to 1060, and a try at 1030 is
    // told 30.
    if (e.cooldownUntil > now) {
        timer = static_cast<double>(e.cooldownUntil - now);
    } else {
        // A nonzero end that has passed means a cooldown is over, while 0 means none was started.
        // In that example a share at 1060 brings back 3 and uses one at once, leaving 2. The day
        // and campaign limits are not restored.
        if (e.cooldownUntil != 0) {
            e.sharesGame = e.sharesGameInitial;
            e.cooldownUntil = 0;
        }
        // All three limits need something left, otherwise none is reduced and the reply just
        // repeats them.
        if (e.sharesGame > 0 && e.sharesDay > 0 && e.sharesCampaign > 0) {
            e.sharesGame -= 1;
            e.sharesDay -= 1;
            e.sharesCampaign -= 1;
            // Without a timer no cooldown starts, so the game's allowance stays used up.
            if (e.sharesGame <= 0 && e.sharesTimer > 0) {
                e.cooldownUntil = now + static_cast<std::int64_t>(e.sharesTimer);
                timer = e.sharesTimer;
            }
        }
    }
    return jsonReply({{"SharesLimit", wholeOrReal(e.sharesGame)},
                      {"SharesLimitDay", wholeOrReal(e.sharesDay)},
                      {"SharesLimitCampaign", wholeOrReal(e.sharesCampaign)},
                      {"SharesTimer", wholeOrReal(timer)}});
}

Reply BackendStore::takeLife(const FormPairs& f) {
    Account* a = byToken(param(f, "token"));
    if (!a) return kInvalidToken;
    Entry& e = entry(param(f, "campaign_id"), a->id);
    // Campaign lives go before the account's own. With 1 and 2 the replies are 2, then 1, then 0,
    // and at 0 further calls change nothing.
    if (e.livesCampaign > 0)
        --e.livesCampaign;
    else if (a->lives > 0)
        --a->lives;
    return textReply(std::to_string(a->lives + e.livesCampaign));
}

Reply BackendStore::plusLife(const FormPairs& f) {
    Account* a = byToken(param(f, "token"));
    if (!a) return kInvalidToken;
    Entry& e = entry(param(f, "campaign_id"), a->id);
    // A missing or unreadable amount adds nothing, and a fraction is cut off.
    a->lives += static_cast<int>(number(param(f, "lives")).value_or(0));
    // Only the exact text "false" has an effect; other values leave the flag as it was. getUser
    // reports it as "t" or "f".
    if (param(f, "livesEnabled") == "false") e.livesEnabled = false;
    return textReply(std::to_string(a->lives + e.livesCampaign));
}

// Result 300 is an unknown code, 200 a used one, 500 another campaign's, 600 one outside its dates
// and 100 success, tested in that order.
Reply BackendStore::codeExchange(const FormPairs& f, std::int64_t now) {
    const std::string code = param(f, "code");
    const json* found = nullptr;
    if (fixtures_.codes.is_array())
        for (const auto& c : fixtures_.codes)
            if (c.is_object() && text(c, "code") == code && !code.empty()) found = &c;
    if (!found) return jsonReply({{"result", 300}});
    const json& c = *found;
    // Use is recorded per code and not per player, so one player's exchange of a single-use code
    // ends it for everyone until reset.
    if (c.value("used", false) || usedCodes_[code]) return jsonReply({{"result", 200}});
    if (text(c, "campaign_id") != param(f, "campaign_id")) return jsonReply({{"result", 500}});
    const std::string today = todayUtc(now);
    const std::string from = text(c, "valid_from"), until = text(c, "valid_until");
    // Both end days are included, and an empty date leaves that side open: valid until 2026-04-20
    // still works on that day in UTC.
    if ((!from.empty() && today < from) || (!until.empty() && today > until)) return jsonReply({{"result", 600}});
    // The code is marked only after all checks, so a refused try does not use it up. Codes count
    // as single-use unless the fixture says otherwise.
    if (c.value("single_use", true)) usedCodes_[code] = true;
    return jsonReply({{"result", 100},
                      {"param", c.contains("param") ? c["param"] : json(0)},
                      {"bonus_text", text(c, "bonus_text")},
                      {"premio", text(c, "premio")}});
}

} // namespace devbackend
