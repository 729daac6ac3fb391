// The shared state record: one per run, read and written directly by every screen and
// service, never saved. Its start values are laid by three once-only default groups.
#pragma once

#include "app/core/campaign_store.hpp"
#include "app/core/gift_record.hpp"
#include "app/core/styles.hpp"
#include "engine/timers.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

struct Settings;

struct UserData {
    std::string name;     // "New User"
    std::string lastName; // " "
    std::string email;    // the device id until a profile is read
    std::string gender;   // "-"
    std::string country;
    std::string state;
    std::string birth;
    std::optional<std::string> id;           // Facebook user id, or "1" for an e-mail account
    std::optional<std::string> sessionToken; // secret
    std::optional<std::string> sessionExpiry;
    std::optional<std::string> password; // MD5 hex of the typed password; secret
    double score = 0;
    nlohmann::json pos;                  // leaderboard position as the server sends it; "-"
    std::optional<nlohmann::json> idAPI; // the backend user id from the log-in reply
    std::optional<nlohmann::json> token; // the backend session token; secret
};

// A leaderboard row as the server sent it.
struct LeaderboardRow {
    nlohmann::json pos;
    nlohmann::json score;
    nlohmann::json name;
};

struct RoundTotal {
    int stars = 0;
};

struct SharedState {
    // Current context.
    std::string actualScene;
    std::optional<std::string> actualGame;
    std::optional<int> indexGame; // 1 munchora, 2 blipdash, 3 orbizoom
    std::string campaignID;
    std::optional<int> positionTable; // counted from 1
    std::optional<bool> isBrand;
    std::optional<bool> isImage;
    bool isDebug = false;

    UserData userData;
    CampaignStore json;

    // Lives and offers.
    int lives = 0;
    int livesCampaign = 0;
    bool showGifts = false;
    std::string isViewGifts;
    bool isIAP = false;
    bool isDoors = false;
    bool isCodes = false;

    // Allowances of the current game and the pending grant.
    bool shareCount = false;
    int shareNum = 0;
    std::optional<bool> codeCount;
    int codeNum = 0;
    bool adsCount = false;
    bool buyCount = false;
    int buyNum = 0;
    std::optional<double> var;
    bool shareReward = false;
    bool resume = false;
    bool isOut = false;
    // The round being played: its `isConnected` and `mode`, which the overlays and the replay
    // hop pass on without a reference to the round. Absent at start.
    std::optional<bool> isConnect;
    std::optional<bool> modeAct;

    // Share limits and cooldown; 250 or more shares means unlimited.
    double shareForDay = 0;
    double shareForGame = 0;
    std::optional<double> shareForCampaign;
    int shareTime = 0;
    std::optional<engine::TimerId> timerShare;
    bool shareResponse = false;
    std::optional<int> pos;   // chosen Facebook share text, counted from 1
    std::optional<int> posTw; // chosen Twitter share text, counted from 1
    std::string fb_message;
    std::string fb_title;
    std::string landingPage;
    std::string shareImage;

    // Redeem code.
    std::string code;
    std::optional<bool> isCode;
    std::optional<int> result;
    std::string premio;
    std::string codeTxt;

    // Score audit lists, sent with every score.
    std::vector<std::string> preAlpha, alpha, ceros, tableNum, tableNumSco;
    int sco = 0;

    // Munchora round values.
    double initTime = 0;
    double timePlay = 0;
    double timeGamePlay = 0;
    double timeGamePlay2 = 0;
    double timeLost = 0;
    int minLevel = 0;
    int maxLevel = 0;
    std::string gameText;
    RoundTotal total;
    bool timeOver = false;

    // Entry and download flags.
    bool isFacebook = false;
    bool isDownloadImages = false;
    std::optional<bool> isNewImages;
    int isFinished = 0; // the campaign loader's phase: 2, 3, 4 or 6 while it loads, else 0

    // The countdown parts of the last time left computed (list tiles, campaign home).
    std::string days, hours, mins;
    double secs = 0;

    // Gift records by campaign place (counted from 1, as `positionTable`); a campaign
    // without one has none. Laid with the campaign store from each campaign document.
    std::vector<std::optional<GiftDoorsRecord>> campaign;

    // Leaderboard paging: rows by position.
    std::map<long long, LeaderboardRow> users;
    int limit = 0;
    int offset = 0;
    int total_prizes = 0; // the prize count in effect on the leaderboard last shown

    bool isStore = false;
    bool isAds = false;
    bool showPrints = false;

    // Style tables and game table (laid with the app defaults).
    Tipografia tipografia;
    SkinTable<ColorSet> color;
    SkinTable<double> desface;
    IndexedTable<LegendEntry, 0, 3> legend;
    SkinTable<BrandSlot> brand;
    SkinTable<GameTableEntry> game;

    // Which default groups this run has laid.
    bool appDataLaid = false;
    bool jsonDataLaid = false;
    bool userDataLaid = false;

    // A field by its dotted name ("userData.email", "json.total_campaigns",
    // "color.2.menu"), as text: texts bare, numbers and flags as JSON writes them, records
    // as JSON. Absent: nullopt.
    std::optional<std::string> fieldText(std::string_view name) const;
    // False when the name's first step (and, under userData, its second) names no field of
    // the record, so a checker can tell a mistyped name from an absent value.
    bool knowsField(std::string_view name) const;
    // The whole record as JSON; absent fields are left out.
    nlohmann::json toJson() const;
    // As toJson, with every secret (tokens, password digest, session texts) "<redacted>".
    nlohmann::json toRedactedJson() const;
};

// The value at a dotted name of a JSON view of the record ("userData.email", "color.2.menu";
// list places counted from 1), or null when a step names nothing there.
const nlohmann::json* valueAt(const nlohmann::json& root, std::string_view name);
// How a value of the record reads as text: texts bare, whole reals without a decimal point
// (scores and limits read "10"), everything else as JSON writes it.
std::string valueText(const nlohmann::json& value);

// True for a field whose value must never be printed (its dotted name, as fieldText takes).
bool isSecretField(std::string_view name);

// The three default groups. Each lays its values only the first time it is applied in the
// run and answers whether it did. The app group is laid by the start-up before anything
// reads the record; the store and user groups by the startup loader's first load.
bool applyAppDataDefaults(SharedState& state, const Settings& settings, std::string_view platformName,
                          double viewWidth);
bool applyJsonDataDefaults(SharedState& state);
bool applyUserDataDefaults(SharedState& state, std::string_view deviceId);

} // namespace plinkora
