// Reads the campaign document into the typed campaign store. Values are read with the
// engine's tolerant readers: a member that is missing, null or of another kind is absent.
#include "app/core/campaign_store.hpp"

#include "app/core/action_params.hpp"

#include "engine/json_util.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace plinkora {
namespace {

using nlohmann::json;

// The static gives the fallback a lifetime beyond the call, so the references that `object` hands
// out never point at a temporary. It is const because every caller shares the same instance.
const json& emptyObject() {
    static const json empty = json::object();
    return empty;
}

// A member that is there and not null.
const json* member(const json& obj, std::string_view key) {
    // Missing and null both come out as a null pointer here, so the readers below need only one
    // test: `{"Name": null}` reads the same as `{}`.
    const json* m = engine::jsonMember(obj, key);
    return m && !m->is_null() ? m : nullptr;
}

// A missing object counts as an object whose members are all missing.
const json& object(const json& obj, std::string_view key) {
    // A member of the wrong kind also falls back to the empty object. That is what lets calls be
    // nested, as in `object(object(doc, "AppSkin"), "cover")`, with no check between the steps.
    const json* m = member(obj, key);
    return (m && m->is_object()) ? *m : emptyObject();
}

// A missing list counts as empty.
const json& list(const json& obj, std::string_view key) {
    // The result refers either into the document or to this static, so callers may hold it by
    // reference and loop over it without asking whether the list was there. The document must
    // outlive that reference.
    static const json empty = json::array();
    const json* m = member(obj, key);
    return (m && m->is_array()) ? *m : empty;
}

// Text, with a number taken as its decimal text ("12", never "12.0").
OptText text(const json& obj, std::string_view key) { return engine::readScalarText(member(obj, key)); }

// A number, or a text that holds one.
OptNumber number(const json& obj, std::string_view key) { return engine::readNumber(member(obj, key)); }

OptFlag flag(const json& obj, std::string_view key) { return engine::readBool(member(obj, key)); }

// A flag that the backend may also send as one of a few texts.
OptFlag flagOrText(const json& obj, std::string_view key, std::initializer_list<std::string_view> truths) {
    return engine::readFlagText(member(obj, key), truths);
}

OptValue value(const json& obj, std::string_view key) {
    // The member is copied whole with its kind unchanged, be it number, text, flag or object, for
    // fields whose form is left to their readers. Null still counts as absent, because `member`
    // filters it out.
    const json* v = member(obj, key);
    if (!v) return std::nullopt;
    return *v;
}

// An address given directly as text.
OptText url(const json& obj, std::string_view key) {
    const json* v = member(obj, key);
    // Stricter than `text`: a number is not turned into its decimal text here, so an address sent
    // as 12 stays absent and no picture entry is made for it.
    if (v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

// A picture is an object whose `assetretina` is the address.
OptText pictureUrl(const json& picture) { return url(picture, "assetretina"); }

// An absent address leaves the map as it was, including an entry already stored under that name. A
// present one replaces the earlier entry, so the order of the `put` calls decides which address
// survives when two names are equal.
void put(ImageMap& map, std::string name, const OptText& address) {
    if (address) map[std::move(name)] = *address;
}

// The order carries meaning: `gameIndex` returns the place in this array plus one, so moving an
// entry changes `indexGame`. The same texts are the member names looked up under `Games` and the
// keys of the store's `game` map.
constexpr std::array<const char*, 3> kGameIds{"munchora", "blipdash", "orbizoom"};

// The MainAssets pictures that go to the campaign's own map; the loading background
// and logo go to the tile map instead.
constexpr std::array<const char*, 29> kOwnAssets{"UISharesBackground",
                                                 "UICodesButton",
                                                 "UICodesButtonPressed",
                                                 "UIAdsInternoButton",
                                                 "UIAdsInternoButtonPressed",
                                                 "UIEndGameGiveUp",
                                                 "UIEndGameGiveUpPressed",
                                                 "UIEndGamePlayAgain",
                                                 "UIEndGamePlayAgainPressed",
                                                 "UIGameSceneBackground",
                                                 "UIInAppPurchasesButton",
                                                 "UIInAppPurchasesButtonPressed",
                                                 "UILeaderboardButton",
                                                 "UILeaderboardButtonPressed",
                                                 "UIMainMenuLogo",
                                                 "UIMainMenuSceneLogo",
                                                 "UIPrizeListButton",
                                                 "UIPrizeListButtonPressed",
                                                 "UIRedeemCodesBottomImg",
                                                 "UIRedeemCodesButton",
                                                 "UIRedeemCodesButtonPressed",
                                                 "UIRedeemCodesTopImg",
                                                 "UIShareButton",
                                                 "UIShareButtonPressed",
                                                 "UIVideoAdsButton",
                                                 "UIVideoAdsButtonPressed",
                                                 "UIPlayButton",
                                                 "UIPlayButtonPressed",
                                                 "UIBarraDeEstado"};

// `status` is compared with the record's status exactly, case included, and is also built into the
// local picture name. `normal` and `pressed` are member names looked up in the document's
// `MainButtons`.
struct TilePair {
    const char* status;
    const char* normal;
    const char* pressed;
};
constexpr std::array<TilePair, 4> kTilePairs{{
    {"Active", "homeButton_active", "homeButtonPressed_active"},
    {"NotActive", "homeButton_notActive", "homeButtonPressed_notActive"},
    {"Ended", "homeButton_ended", "homeButtonPressed_ended"},
    {"Suspended", "homeButton_suspended", "homeButtonPressed_suspended"},
}};

GameTexts readGameTexts(const json& t) {
    GameTexts g;
    g.codeButtonText = text(t, "CodeButtonText");
    g.gameOverText = text(t, "GameOverText");
    g.gamePtsText = text(t, "GamePtsText");
    g.gameText = text(t, "GameText");
    g.giveUpText = text(t, "GiveUpText");
    g.legalesButtonText = text(t, "LegalesButtonText");
    g.legalesButtonUrl = text(t, "LegalesButtonUrl");
    g.playAgainText = text(t, "PlayAgainText");
    g.preShareText = text(t, "PreShareText");
    g.saveScoreText = text(t, "SaveScoreText");
    g.shareAndWinText = text(t, "ShareAndWinText");
    g.timesUpText = text(t, "TimesUpText");
    g.pwrDwnRayo = text(t, "PwrDwnRayo");
    g.pwrDwnTijeras = text(t, "PwrDwnTijeras");
    g.pwrUpEscudo = text(t, "PwrUpEscudo");
    return g;
}

GameVariables readGameVariables(const json& v) {
    GameVariables g;
    g.asteroidDmg1 = number(v, "AsteroidDmg1");
    g.asteroidDmg2 = number(v, "AsteroidDmg2");
    g.bonusAppear = number(v, "BonusAppear");
    g.quasmo = number(v, "Quasmo");
    g.gameOverExplosion = value(v, "GameOverExplosion");
    g.gap = number(v, "Gap");
    g.groupCant = number(v, "GroupCant");
    g.iniTime = number(v, "IniTime");
    g.levelIncrease = number(v, "LevelIncrease");
    // The document's key differs from the field here: `ShieldTimer` fills `timeShieldAppear`. The
    // dump writes the field's name, so searching for one spelling does not find the other.
    g.timeShieldAppear = number(v, "ShieldTimer");
    g.objectsCollisionRadius = number(v, "ObjectsCollisionRadius");
    g.playerCollisionRadius = number(v, "PlayerCollisionRadius");
    g.powerDwnDuration = number(v, "PowerDwnDuration");
    g.powerUpDuration = number(v, "PowerUpDuration");
    g.totalLives = number(v, "TotalLives");
    g.transitionTime = number(v, "TransitionTime");
    g.vel = number(v, "Vel");
    g.velIncrease = number(v, "VelIncrease");
    return g;
}

std::vector<OptText> readLoadingTexts(const json& t) {
    std::vector<OptText> out;
    // An entry is pushed for each key even when its text is absent, so the vector holds five slots
    // and the index stays tied to the caption. With only "1" and "3" in the document, slots 0 and
    // 2 are filled and the others are empty.
    for (const char* k : {"1", "2", "3", "4", "5"})
        out.push_back(text(t, k));
    return out;
}

// The match is exact, case included. "blipdash" is found at i = 1 and gives 2; an absent or
// unknown game gives nullopt rather than 0, so a reader can't mistake it for a position.
std::optional<int> gameIndex(const OptText& game) {
    if (!game) return std::nullopt;
    for (std::size_t i = 0; i < kGameIds.size(); ++i)
        if (*game == kGameIds[i]) return static_cast<int>(i) + 1;
    return std::nullopt;
}

// Both picture maps; without a campaign id no picture name can be formed.
void buildImageMaps(CampaignRecord& r, const json& c) {
    if (!r.id) return;
    // The id suffix keeps the pictures of different campaigns apart when `listImageMap` merges
    // their maps: for id "57" the like picture becomes "likeBtn_57". Two campaigns with the same
    // id form the same names.
    const std::string sfx = "_" + *r.id;
    const json& assets = object(c, "MainAssets");
    const json& buttons = object(c, "MainButtons");
    const json& objects = list(c, "Objetos");

    ImageMap& home = r.url_image_home;
    // The like picture is listed only when the flag is present and true; an absent flag counts as
    // off. The cover below depends on nothing but its own address.
    if (r.isLike.value_or(false)) put(home, "likeBtn" + sfx, url(c, "Like_button"));
    put(home, "Testers_cover" + sfx, url(c, "Testers_cover"));
    for (const TilePair& p : kTilePairs) {
        // An absent status equals none of the four, so such a record gets no home button pictures.
        // As the four texts differ, at most one pair is stored, for example "HomeButton_Active_57"
        // and "HomeButtonPressed_Active_57".
        if (r.status != p.status) continue;
        put(home, "HomeButton_" + std::string(p.status) + sfx, pictureUrl(object(buttons, p.normal)));
        put(home, "HomeButtonPressed_" + std::string(p.status) + sfx, pictureUrl(object(buttons, p.pressed)));
    }
    put(home, "UIGameLoadingBackground" + sfx, pictureUrl(object(assets, "UIGameLoadingBackground")));
    put(home, "UIGameLoadingLogo" + sfx, pictureUrl(object(assets, "UIGameLoadingLogo")));
    put(home, "EndSprite" + sfx, url(c, "EndSprite"));
    // Only each object's first asset goes to the home map. Numbering follows the place in the
    // list, so an object without assets leaves a gap: if the second of three has none, the names
    // are "obj1" and "obj3" plus the suffix.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& first = list(objects[i], "assets");
        if (!first.empty()) put(home, "obj" + std::to_string(i + 1) + sfx, pictureUrl(first[0]));
    }

    ImageMap& own = r.url_image;
    const json& prizes = list(c, "Prizes");
    // The number in the name is the place in the document's list plus one, and `readCampaign`
    // pushes one `Prize` for each entry of that same list. "Prize2" therefore belongs to
    // `prizes[1]`, even when another prize has no picture.
    for (std::size_t k = 0; k < prizes.size(); ++k)
        put(own, "Prize" + std::to_string(k + 1) + sfx, url(prizes[k], "ImgRetina"));
    const json& pages = list(c, "Instrucciones");
    for (std::size_t k = 0; k < pages.size(); ++k)
        put(own, "Instrucciones_" + std::to_string(k + 1) + sfx, pictureUrl(pages[k]));
    const json& tutorial = list(c, "Tutorial");
    for (std::size_t k = 0; k < tutorial.size(); ++k)
        put(own, "tutorial_" + std::to_string(k + 1) + sfx, pictureUrl(tutorial[k]));
    // An absent effect compares unequal to "none", so the backgrounds are listed then too; only an
    // explicit "none" leaves them out.
    if (r.bgEffect != "none") {
        const json& fondos = list(object(assets, "UIGameSceneBackgroundLevel"), "Fondos");
        for (std::size_t k = 0; k < fondos.size(); ++k)
            put(own, "fondo_" + std::to_string(k + 1) + sfx, pictureUrl(fondos[k]));
    }
    for (const char* name : kOwnAssets)
        put(own, name + sfx, pictureUrl(object(assets, name)));
    // Indices are written back to back, so object 1 asset 11 and object 11 asset 1 share
    // a name; the board reads these names, so the later one stays.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& all = list(objects[i], "assets");
        for (std::size_t j = 0; j < all.size(); ++j)
            put(own, "obj" + std::to_string(i + 1) + std::to_string(j + 1) + sfx, pictureUrl(all[j]));
    }
    // `social_tw` is filled from this same list without skipping entries, so "tw_image_1" is the
    // picture of `social_tw[0]`.
    const json& tw = list(c, "Social_tw");
    for (std::size_t k = 0; k < tw.size(); ++k)
        put(own, "tw_image_" + std::to_string(k + 1) + sfx, url(tw[k], "share_img"));
    // The brand door pictures, fetched with the campaign's own.
    addGiftPictures(own, c, *r.id);
}

// Builds one record from the object inside a campaign entry. Absent members never stop it: an
// empty object still gives a record with its `pos`, empty lists and unset optionals, so the
// caller's positions stay in step with the document.
CampaignRecord readCampaign(const json& c, int pos) {
    CampaignRecord r;
    r.pos = pos;
    r.id = text(c, "Campaign_id");
    r.campaign_id = r.id;
    r.name = text(c, "Name");
    r.status = text(c, "Campaign");
    // Without a status `isActive` stays unset, which differs from the false that any status other
    // than "Active" gives.
    if (r.status) r.isActive = (*r.status == "Active");
    r.typeOfGame = text(c, "Game");
    r.indexGame = gameIndex(r.typeOfGame);
    r.isLike = flagOrText(c, "Like", {"true"});
    r.isLoadImages = flag(c, "LoadImages");
    r.current_time = number(c, "Current_time");
    r.init_time = number(c, "Ini_time");
    r.end_time = number(c, "End_time");
    r.bgEffect = text(c, "BgEffect");
    const json& assets = object(c, "MainAssets");
    // The count comes from the document whatever `bgEffect` says, so a campaign with three entries
    // and the effect "none" has the count 3 and no "fondo_" names in its map.
    r.numOfBackgrounds = static_cast<int>(list(object(assets, "UIGameSceneBackgroundLevel"), "Fondos").size());
    r.game_texts = readGameTexts(object(c, "GameTexts"));
    // An absent game compares unequal, so it leaves `gameVariables` unset. For an orbizoom
    // campaign it is set even when the document has no `GameVariables`, and its members are then
    // all absent.
    if (r.typeOfGame == "orbizoom") r.gameVariables = readGameVariables(object(c, "GameVariables"));

    for (const json& p : list(c, "Prizes")) {
        Prize prize;
        prize.place = value(p, "Place");
        prize.name = text(p, "Name");
        prize.description = text(p, "Description");
        prize.range = value(p, "Range");
        prize.range_init = number(p, "Range_ini");
        prize.range_end = number(p, "Range_end");
        prize.isShowRange = value(p, "Show_range");
        r.prizes.push_back(std::move(prize));
    }
    r.total_prizes = static_cast<int>(r.prizes.size());
    r.loadingTxt = readLoadingTexts(object(c, "LoadingTexts"));
    r.loadingTexts = r.loadingTxt;

    // Each of these three lines gives the limit and its `shareFor` partner the same starting value
    // from one read. A missing limit leaves both absent, not zero.
    r.shareForDay = r.sharesLimitDay = number(c, "SharesLimitDay");
    r.shareForGame = r.sharesLimit = number(c, "SharesLimit");
    r.shareForCampaign = r.sharesLimitCampaign = number(c, "SharesLimitCampaign");
    r.sharesTimer = number(c, "SharesTimer");
    r.sharesReward = number(c, "SharesReward");
    r.codesLimit = number(c, "CodesLimit");
    r.isCodeButton = flag(c, "Codes_button");
    r.isVideoButton = flag(c, "Video_button");
    r.isPurchaseButton = flag(c, "Purchases_button");
    // This switch also accepts the text "t", unlike `Like` above, which accepts only the text
    // "true". `giftDoorsDue` and `campaignOfferFlags` depend on the result.
    r.isDoorsButton = flagOrText(c, "Doors_button", {"t", "true"});
    r.isSharesButton = flag(c, "Shares_button");

    // The braces fill the members by position, so the values must follow the declaration order in
    // the header. All members have the same type, so a swapped pair would still compile. The same
    // holds for the Twitter texts and `segmentacion` below.
    for (const json& s : list(c, "Social_fb"))
        r.social_fb.push_back({text(s, "description"), url(s, "share_img"), text(s, "titulo"), text(s, "urllanding")});
    for (const json& s : list(c, "Social_tw"))
        r.social_tw.push_back({text(s, "description"), text(s, "titulo"), url(s, "share_img")});
    // Set by the number of entries alone: one entry whose texts are all absent still makes it
    // true.
    r.is_fb_shares = !r.social_fb.empty();
    r.is_tw_shares = !r.social_tw.empty();

    r.highScore = value(c, "HighScore");
    r.type = value(c, "Tipo");
    r.game_id = value(c, "Game_id");
    r.isBrandeable = value(c, "Brandeable");
    r.isInterna = value(c, "Interna");
    r.budget = value(c, "Budget");
    r.lvlUpVal = value(c, "LvlUpVal");
    r.isAdsInternButton = value(c, "Ads_internos_button");
    const json& seg = object(c, "Segmentacion");
    r.segmentacion = {value(seg, "Age_fin"), value(seg, "Age_ini"), value(seg, "Gender"), value(seg, "Platform")};
    r.total_instructions = static_cast<int>(list(c, "Instrucciones").size());
    r.shareTime = 0;
    r.giftDoors = readGiftRecord(c);

    // This has to follow the reads above, because it takes the id, status, like flag and
    // background effect from `r` rather than from the document. Called earlier, it would find no
    // id and return with both maps empty.
    buildImageMaps(r, c);
    return r;
}

// An absent value writes no key at all, so a dump tells "not in the document" apart from false, 0
// or empty text.
template <class T> void set(json& out, const char* key, const std::optional<T>& v) {
    if (v) out[key] = *v;
}

json textsJson(const std::vector<OptText>& texts) {
    json out = json::array();
    // Unlike `set`, an absent text is written as null here. Dropping it would shift the later
    // captions to lower places: with "2" missing, caption "3" must still be the third element.
    for (const auto& t : texts)
        out.push_back(t ? json(*t) : json());
    return out;
}

} // namespace

std::optional<CampaignStore> buildCampaignStore(const nlohmann::json& doc) {
    // Only a document of another kind is refused. An empty object succeeds and gives a store with
    // three game entries whose members are unset, no campaigns and a total of 0.
    if (!doc.is_object()) return std::nullopt;
    CampaignStore store;
    const json& games = object(doc, "Games");
    for (const char* g : kGameIds) {
        const json& entries = list(games, g);
        // Only the first entry of a game's list is read. Both branches are references to const
        // JSON, so nothing is copied, and an empty list never reaches `entries[0]`.
        const json& first = entries.empty() ? emptyObject() : entries[0];
        store.game[g] = GameEntry{text(first, "Id"), flag(first, "Active")};
        put(store.image, std::string(g) + "_default_share", url(first, "Default_share"));
    }
    // The cover belongs to the app rather than to a campaign, so its name has no id suffix.
    put(store.image, "appSkin_cover", pictureUrl(object(object(doc, "AppSkin"), "cover")));

    const json& campaigns = list(doc, "Campaigns");
    store.total_campaigns = static_cast<int>(campaigns.size());
    store.campaign.reserve(campaigns.size());
    // Each list entry wraps its data in a `Campaign` member. An entry without one still gets a
    // record, so `campaign.size()` equals `total_campaigns` and the record at index i has `pos` i
    // + 1, the numbering `currentRecord` relies on.
    for (std::size_t i = 0; i < campaigns.size(); ++i)
        store.campaign.push_back(readCampaign(object(campaigns[i], "Campaign"), static_cast<int>(i) + 1));
    return store;
}

std::optional<CampaignStore> parseCampaignDocument(std::string_view text) {
    const std::optional<json> doc = engine::decodeJson(text);
    // Undecodable text and a decoded value that isn't an object both end as nullopt, so the caller
    // can't tell them apart.
    if (!doc) return std::nullopt;
    return buildCampaignStore(*doc);
}

ImageMap listImageMap(const CampaignStore& store) {
    ImageMap map = store.image;
    // The total is tested before the cast because a negative number would become a huge unsigned
    // one. With 3 records a total of 5 gives 3, a total of 2 gives 2, and 0 or less gives none, so
    // the loop can't run past the vector.
    const std::size_t n = std::min<std::size_t>(
        store.campaign.size(), store.total_campaigns > 0 ? static_cast<std::size_t>(store.total_campaigns) : 0);
    // Assignment replaces an entry with the same name, so walking the campaigns in ascending order
    // is what makes the later one win, also over the shared pictures copied in first.
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [name, address] : store.campaign[i].url_image_home)
            map[name] = address;
    return map;
}

std::optional<std::string> numberText(const OptNumber& v) {
    if (!v) return std::nullopt;
    return wireNumber(*v);
}

nlohmann::json toJson(const CampaignRecord& r) {
    // The keys are the record's member names, not the document's, so the result can't be read back
    // through `buildCampaignStore`. Plain numbers and flags are always written; optional members
    // go through `set`.
    json o = json::object();
    o["pos"] = r.pos;
    set(o, "id", r.id);
    set(o, "campaign_id", r.campaign_id);
    set(o, "name", r.name);
    set(o, "status", r.status);
    set(o, "isActive", r.isActive);
    set(o, "typeOfGame", r.typeOfGame);
    set(o, "indexGame", r.indexGame);
    set(o, "isLike", r.isLike);
    set(o, "isLoadImages", r.isLoadImages);
    set(o, "current_time", r.current_time);
    set(o, "init_time", r.init_time);
    set(o, "end_time", r.end_time);
    set(o, "bgEffect", r.bgEffect);
    o["numOfBackgrounds"] = r.numOfBackgrounds;

    const GameTexts& t = r.game_texts;
    json texts = json::object();
    set(texts, "codeButtonText", t.codeButtonText);
    set(texts, "gameOverText", t.gameOverText);
    set(texts, "gamePtsText", t.gamePtsText);
    set(texts, "gameText", t.gameText);
    set(texts, "giveUpText", t.giveUpText);
    set(texts, "legalesButtonText", t.legalesButtonText);
    set(texts, "legalesButtonUrl", t.legalesButtonUrl);
    set(texts, "playAgainText", t.playAgainText);
    set(texts, "preShareText", t.preShareText);
    set(texts, "saveScoreText", t.saveScoreText);
    set(texts, "shareAndWinText", t.shareAndWinText);
    set(texts, "timesUpText", t.timesUpText);
    set(texts, "pwrDwnRayo", t.pwrDwnRayo);
    set(texts, "pwrDwnTijeras", t.pwrDwnTijeras);
    set(texts, "pwrUpEscudo", t.pwrUpEscudo);
    // Written even when no text was present, as an empty object, whereas `gameVariables` below
    // appears only when the record has it.
    o["game_texts"] = std::move(texts);

    if (r.gameVariables) {
        const GameVariables& g = *r.gameVariables;
        json v = json::object();
        set(v, "asteroidDmg1", g.asteroidDmg1);
        set(v, "asteroidDmg2", g.asteroidDmg2);
        set(v, "bonusAppear", g.bonusAppear);
        set(v, "quasmo", g.quasmo);
        set(v, "gameOverExplosion", g.gameOverExplosion);
        set(v, "gap", g.gap);
        set(v, "groupCant", g.groupCant);
        set(v, "iniTime", g.iniTime);
        set(v, "levelIncrease", g.levelIncrease);
        set(v, "timeShieldAppear", g.timeShieldAppear);
        set(v, "objectsCollisionRadius", g.objectsCollisionRadius);
        set(v, "playerCollisionRadius", g.playerCollisionRadius);
        set(v, "powerDwnDuration", g.powerDwnDuration);
        set(v, "powerUpDuration", g.powerUpDuration);
        set(v, "totalLives", g.totalLives);
        set(v, "transitionTime", g.transitionTime);
        set(v, "vel", g.vel);
        set(v, "velIncrease", g.velIncrease);
        o["gameVariables"] = std::move(v);
    }

    // Started as an explicit array because a default JSON value is null; a campaign without prizes
    // then dumps as `[]`. The two share lists below start the same way.
    json prizes = json::array();
    for (const Prize& p : r.prizes) {
        json e = json::object();
        set(e, "place", p.place);
        set(e, "name", p.name);
        set(e, "description", p.description);
        set(e, "range", p.range);
        set(e, "range_init", p.range_init);
        set(e, "range_end", p.range_end);
        set(e, "isShowRange", p.isShowRange);
        prizes.push_back(std::move(e));
    }
    o["prizes"] = std::move(prizes);
    o["total_prizes"] = r.total_prizes;
    o["loadingTxt"] = textsJson(r.loadingTxt);
    set(o, "shareForDay", r.shareForDay);
    set(o, "shareForGame", r.shareForGame);
    set(o, "shareForCampaign", r.shareForCampaign);
    set(o, "sharesLimitDay", r.sharesLimitDay);
    set(o, "sharesLimit", r.sharesLimit);
    set(o, "sharesLimitCampaign", r.sharesLimitCampaign);
    set(o, "sharesTimer", r.sharesTimer);
    set(o, "sharesReward", r.sharesReward);
    set(o, "codesLimit", r.codesLimit);
    set(o, "isCodeButton", r.isCodeButton);
    set(o, "isVideoButton", r.isVideoButton);
    set(o, "isPurchaseButton", r.isPurchaseButton);
    set(o, "isDoorsButton", r.isDoorsButton);
    set(o, "isSharesButton", r.isSharesButton);

    json fb = json::array();
    for (const auto& s : r.social_fb) {
        json e = json::object();
        set(e, "description", s.description);
        set(e, "shareimg", s.shareimg);
        set(e, "titulo", s.titulo);
        set(e, "urllanding", s.urllanding);
        fb.push_back(std::move(e));
    }
    o["social_fb"] = std::move(fb);
    json tw = json::array();
    for (const auto& s : r.social_tw) {
        json e = json::object();
        set(e, "description", s.description);
        set(e, "titulo", s.titulo);
        set(e, "urllanding", s.urllanding);
        tw.push_back(std::move(e));
    }
    o["social_tw"] = std::move(tw);
    o["is_fb_shares"] = r.is_fb_shares;
    o["is_tw_shares"] = r.is_tw_shares;
    // The map converts to a JSON object of name and address pairs, and an empty map becomes `{}`.
    o["url_image_home"] = r.url_image_home;
    o["url_image"] = r.url_image;
    if (r.giftDoors) o["giftDoors"] = toJson(*r.giftDoors);

    set(o, "highScore", r.highScore);
    set(o, "type", r.type);
    set(o, "game_id", r.game_id);
    set(o, "isBrandeable", r.isBrandeable);
    set(o, "isInterna", r.isInterna);
    set(o, "budget", r.budget);
    set(o, "lvlUpVal", r.lvlUpVal);
    set(o, "isAdsInternButton", r.isAdsInternButton);
    json seg = json::object();
    set(seg, "age_fin", r.segmentacion.age_fin);
    set(seg, "age_ini", r.segmentacion.age_ini);
    set(seg, "gender", r.segmentacion.gender);
    set(seg, "platform", r.segmentacion.platform);
    o["segmentacion"] = std::move(seg);
    o["total_instructions"] = r.total_instructions;
    o["loadingTexts"] = textsJson(r.loadingTexts);
    o["shareTime"] = r.shareTime;
    return o;
}

nlohmann::json toJson(const CampaignStore& s) {
    json o = json::object();
    json games = json::object();
    // The map walks its keys in sorted order, so blipdash comes before munchora, unlike in
    // `kGameIds`.
    for (const auto& [id, g] : s.game) {
        json e = json::object();
        set(e, "id", g.id);
        set(e, "isActive", g.isActive);
        games[id] = std::move(e);
    }
    o["game"] = std::move(games);
    o["image"] = s.image;
    // This local hides the `list` helper for the rest of the function, so the helper can't be
    // called below this line.
    json list = json::array();
    for (const auto& r : s.campaign)
        list.push_back(toJson(r));
    o["campaign"] = std::move(list);
    o["total_campaigns"] = s.total_campaigns;
    return o;
}

} // namespace plinkora
