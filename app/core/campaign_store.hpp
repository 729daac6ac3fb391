// The campaign store: the typed form of the backend's campaign document (games, app
// cover, sponsored campaigns with their image maps), and the parser that builds it.
#pragma once

#include "app/core/gift_record.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

// Local picture name -> address. A name repeated while building keeps the later address.
using ImageMap = std::map<std::string, std::string>;

// Every member the document leaves out stays absent; readers decide what to show.
using OptText = std::optional<std::string>;
using OptNumber = std::optional<double>;
using OptFlag = std::optional<bool>;
using OptValue = std::optional<nlohmann::json>; // carried as the document gave it

struct GameEntry {
    OptText id;       // `Id` (a number is kept as its decimal text)
    OptFlag isActive; // the built-in game is offered
};

struct GameTexts {
    OptText codeButtonText, gameOverText, gamePtsText, gameText, giveUpText, legalesButtonText, legalesButtonUrl,
        playAgainText, preShareText, saveScoreText, shareAndWinText, timesUpText, pwrDwnRayo, pwrDwnTijeras,
        pwrUpEscudo;
};

// Orbizoom tuning; times in milliseconds.
struct GameVariables {
    OptNumber asteroidDmg1, asteroidDmg2, bonusAppear, quasmo;
    OptValue gameOverExplosion; // on or off, in whatever form the document uses
    OptNumber gap, groupCant, iniTime, levelIncrease, timeShieldAppear, objectsCollisionRadius, playerCollisionRadius,
        powerDwnDuration, powerUpDuration, totalLives, transitionTime, vel, velIncrease;
};

struct Prize {
    OptValue place;
    OptText name, description;
    OptValue range;
    OptNumber range_init, range_end;
    OptValue isShowRange;
};

struct FacebookShareText {
    OptText description, shareimg, titulo, urllanding;
};

struct TwitterShareText {
    OptText description, titulo;
    OptText urllanding; // holds the text's picture address (`share_img`)
};

struct Segmentacion {
    OptValue age_fin, age_ini, gender, platform;
};

struct CampaignRecord {
    int pos = 0;             // place in the campaign list, counted from 1
    OptText id, campaign_id; // both hold the campaign id
    OptText name;
    OptText status;               // "Active", "NotActive", "Ended" or "Suspended"
    OptFlag isActive;             // status is "Active"
    OptText typeOfGame;           // "munchora", "blipdash" or "orbizoom"
    std::optional<int> indexGame; // 1 munchora, 2 blipdash, 3 orbizoom
    OptFlag isLike;
    OptFlag isLoadImages;
    OptNumber current_time, init_time, end_time; // seconds on the server's clock
    OptText bgEffect;                            // "none", "mask" or "slide_up"
    int numOfBackgrounds = 0;
    GameTexts game_texts;
    std::optional<GameVariables> gameVariables; // orbizoom campaigns only
    std::vector<Prize> prizes;
    int total_prizes = 0;
    std::vector<OptText> loadingTxt; // the five loader captions, "1" to "5"
    OptNumber shareForDay, shareForGame, shareForCampaign;
    OptNumber sharesLimitDay, sharesLimit, sharesLimitCampaign;
    OptNumber sharesTimer; // seconds; the campaign home counts it down in place
    OptNumber sharesReward;
    OptNumber codesLimit;
    OptFlag isCodeButton, isVideoButton, isPurchaseButton, isDoorsButton, isSharesButton;
    std::vector<FacebookShareText> social_fb;
    std::vector<TwitterShareText> social_tw;
    bool is_fb_shares = false, is_tw_shares = false;
    ImageMap url_image_home;                  // tile pictures, fetched for every campaign at start-up
    ImageMap url_image;                       // the campaign's own pictures, fetched when it is opened
    std::optional<GiftDoorsRecord> giftDoors; // what the campaign's gift doors grant

    // Carried for no reader.
    OptValue highScore, type, game_id, isBrandeable, isInterna, budget, lvlUpVal, isAdsInternButton;
    Segmentacion segmentacion;
    int total_instructions = 0;
    std::vector<OptText> loadingTexts;
    int shareTime = 0;
};

// The store `json` of the shared state record, replaced whole by each document.
struct CampaignStore {
    std::map<std::string, GameEntry> game; // by game id; a missing id is not offered
    ImageMap image;                        // the default share pictures and the app cover
    std::vector<CampaignRecord> campaign;  // in document order
    int total_campaigns = 0;
};

// Builds the store from a decoded document; nullopt unless it is a JSON object.
// Members the document lacks stay absent, missing lists count as empty.
std::optional<CampaignStore> buildCampaignStore(const nlohmann::json& document);
// Decodes and builds; nullopt for text that is not a JSON object.
std::optional<CampaignStore> parseCampaignDocument(std::string_view text);

// What the startup loader fetches, the list image map: every entry of the store's `image`
// map, then the `url_image_home` entries of campaigns 1 to `total_campaigns` in order; a
// later key replaces an earlier one.
ImageMap listImageMap(const CampaignStore& store);

// The record's number member as text the backend takes ("10", "2.5"); nullopt when absent.
std::optional<std::string> numberText(const OptNumber& value);

// For console dumps and the state dump: absent members are left out.
nlohmann::json toJson(const CampaignRecord& record);
nlohmann::json toJson(const CampaignStore& store);

} // namespace plinkora
