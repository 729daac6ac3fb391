// The round launcher.
#include "app/games/round/round_launch.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/round/round_params.hpp"
#include "app/ui/app_scene.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/log.hpp"

#include <functional>

namespace plinkora {

namespace {

// Takes the round options from the command line and registers a scene that leads straight to a
// round. The scene is a chain of steps: log in if an account is stored, fetch the campaigns, set
// the shared round context, load a sponsored campaign's pictures, fetch the user after a login,
// enter the round. Each fetching step clears its flag, sets a wait on it, sends the request and
// goes on in the wait's callback. The parsed RoundLaunch is copied into the scene, where it picks
// the context and the round.
constexpr const char* kLog = "[round]----->";

const char* gameList() { return "munchora, blipdash or orbizoom"; }

// Fetches and enters, one step after the other, each waiting for its flag.
class RoundLaunchScene : public AppScene {
  public:
    RoundLaunchScene(App& app, RoundLaunch launch) : AppScene(app, RecordsScene::never), launch_(std::move(launch)) {}

  protected:
    void create(const engine::SceneEvent&) override {
        // What the startup loader's first load lays, which this launch stands in for.
        SharedState& s = app_.state();
        applyJsonDataDefaults(s);
        applyUserDataDefaults(s, app_.system().deviceId());
    }

    void show(const engine::SceneEvent& ev) override {
        // The chain starts in the will phase only; starting it in did as well would send the
        // requests twice.
        if (ev.phase != engine::ScenePhase::will) return;
        engine::Engine& e = app_.engine();
        const float W = e.viewWidth(), H = e.viewHeight();
        auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
        bg->setFill(0.05f, 0.27f, 0.46f);
        addCaption(e, view(), "Cargando ronda...", CaptionStyle{font::bold, 16}, W / 2, H / 2);
        logIn();
    }

  private:
    // Both files must exist; one alone counts as no account.
    bool accountStored() const {
        const FileStore& f = app_.files();
        return f.doesFileExist("userdata.txt") && f.doesFileExist("userdata_2.txt");
    }

    // GET_USER carries the session token that LOGIN gives, so a stored account logs in first.
    void logIn() {
        // On this path loggedIn_ stays false, so fetchUser later goes straight to the round.
        if (!accountStored()) {
            engine::logLine(std::string(kLog) + " no account stored: no LOGIN and no GET_USER");
            fetchCampaigns();
            return;
        }
        ApiClient& api = app_.api();
        // Cleared before the wait is set, since a value left by an earlier login would end the
        // wait at once.
        api.isLogin = false;
        api.isLoginFailed = false;
        waiter_.wait([&api] { return api.isLogin || api.isLoginFailed; },
                     [this, &api] {
                         if (api.isLoginFailed) engine::logLine(std::string(kLog) + " LOGIN failed");
                         // Saved before the flags are cleared, because fetchUser decides by it. A
                         // failed login does not stop the launch: the chain goes on without
                         // GET_USER.
                         loggedIn_ = api.isLogin;
                         api.isLogin = false;
                         api.isLoginFailed = false;
                         fetchCampaigns();
                     });
        api.requestPOST(api::LOGIN);
    }

    void fetchCampaigns() {
        ApiClient& api = app_.api();
        api.isCampaignActive.reset();
        // The wait tests that a value is present, not what it is, so an answer of false ends it
        // too.
        waiter_.wait([&api] { return api.isCampaignActive.has_value(); },
                     [this, &api] {
                         api.isCampaignActive.reset();
                         // Runs after the campaign answer because it searches s.json.campaign.
                         // When it returns false the chain stops here and the loading scene takes
                         // over.
                         if (!setRoundContext(app_, launch_)) {
                             leaveScene(*this, scene_id::loading);
                             return;
                         }
                         fetchPictures();
                     });
        api.requestGET(api::GET_CAMPAIGN);
    }

    void fetchPictures() {
        SharedState& s = app_.state();
        // The built-in game has no campaign record to take pictures from, so it skips the
        // download.
        if (!s.isBrand.value_or(false) || !s.positionTable) {
            fetchUser();
            return;
        }
        // positionTable counts from 1. There is no range check here because setRoundContext has
        // just set it from an index inside this list.
        const CampaignRecord& r = s.json.campaign[static_cast<std::size_t>(*s.positionTable - 1)];
        s.isNewImages = r.isLoadImages;
        s.isDownloadImages = false;
        waiter_.wait([&s] { return s.isDownloadImages; },
                     [this, &s] {
                         s.isDownloadImages = false;
                         fetchUser();
                     });
        // By the time a tile is pressed the startup loader has fetched the campaign's home
        // pictures (orbizoom's ship, objects and burst among them); the launcher stands in for it.
        ImageMap pictures = r.url_image_home;
        // Laid over the home pictures, so where both maps hold a key the address from url_image
        // wins.
        for (const auto& [key, address] : r.url_image)
            pictures[key] = address;
        app_.downloader().loadImages(pictures);
    }

    void fetchUser() {
        if (!loggedIn_) {
            enterRound();
            return;
        }
        ApiClient& api = app_.api();
        api.isGetUser = false;
        waiter_.wait([&api] { return api.isGetUser; },
                     [this, &api] {
                         api.isGetUser = false;
                         enterRound();
                     });
        api.requestPOST(api::GET_USER);
    }

    void enterRound() {
        RoundParams p;
        p.isConnected = true;
        p.mode = true;
        engine::SceneOptions o;
        o.effect = "fade";
        o.time = 500;
        o.params = p.toScene();
        engine::logLine(std::string(kLog) + " entering " + roundRules(launch_.game).sceneId);
        leaveScene(*this, roundRules(launch_.game).sceneId, std::move(o));
    }

    RoundLaunch launch_;
    bool loggedIn_ = false;
};

} // namespace

RoundLaunchParse takeRoundOptions(const std::vector<std::string>& args) {
    RoundLaunchParse out;
    std::optional<std::string> game, campaign;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Splits at the first "=", and only for names starting with "--": "--campaign=a=b" gives
        // the name "--campaign" and the value "a=b".
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name != "--round" && name != "--campaign") {
            // Passes on the argument as given, since name may have lost its "=value" part above.
            out.rest.push_back(args[i]);
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) return {std::nullopt, {}, name + " needs a value"};
            // Moves the index too, so the value is not read again as an argument of its own.
            value = args[++i];
        }
        (name == "--round" ? game : campaign) = *value;
    }
    // Checked after the loop because the two options may come in either order. An option given
    // twice keeps its last value.
    if (campaign && !game) return {std::nullopt, {}, "--campaign needs --round"};
    if (!game) return out;
    const std::optional<GameKind> kind = gameKindOfId(*game);
    if (!kind) return {std::nullopt, {}, "unknown game " + *game + " for --round (" + gameList() + ")"};
    if (campaign && campaign->empty()) return {std::nullopt, {}, "--campaign needs a campaign id"};
    out.launch = RoundLaunch{*kind, campaign};
    return out;
}

std::string roundLaunchUsage() {
    return "  --round GAME               enter a round of GAME (munchora, blipdash, orbizoom) directly,\n"
           "                             after the campaign document and the player's data\n"
           "  --campaign ID              with --round: the sponsored campaign ID instead of the built-in game\n";
}

bool setRoundContext(App& app, const RoundLaunch& launch) {
    SharedState& s = app.state();
    const RoundRules& rules = roundRules(launch.game);
    // The numbering of gameKindOfIndex, which must stay in step with it. A parsed launch never
    // holds practice, since gameKindOfId does not return it.
    const int index = launch.game == GameKind::munchora ? 1 : launch.game == GameKind::blipdash ? 2 : 3;
    if (!launch.campaign) {
        s.isBrand = false;
        const GameTableEntry* entry = s.game.at(index);
        // Without an entry, or with an empty id in it, the id is the index less one: blipdash,
        // index 2, gets "1".
        s.campaignID = entry && !entry->campaignID.empty() ? entry->campaignID : std::to_string(index - 1);
        s.indexGame = index;
        s.actualGame = rules.gameId;
        return true;
    }
    const auto& list = s.json.campaign;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CampaignRecord& r = list[i];
        if (r.campaign_id != launch.campaign) continue;
        // The id matched but the campaign is for another game. The search ends before any shared
        // state has been changed.
        if (r.typeOfGame != rules.gameId) {
            engine::logLine(std::string(kLog) + " campaign " + *launch.campaign + " binds " +
                            r.typeOfGame.value_or("no game") + ", not " + rules.gameId);
            return false;
        }
        // Stored counting from 1, as currentRecord and fetchPictures expect: the first record, i =
        // 0, becomes 1.
        s.positionTable = static_cast<int>(i) + 1;
        s.isBrand = true;
        s.campaignID = *launch.campaign;
        s.indexGame = index;
        s.actualGame = rules.gameId;
        s.shareForDay = r.shareForDay.value_or(0);
        s.shareForGame = r.shareForGame.value_or(0);
        s.shareForCampaign = r.shareForCampaign;
        return true;
    }
    engine::logLine(std::string(kLog) + " campaign " + *launch.campaign + " is not in the campaign document");
    return false;
}

void registerRoundLaunch(App& app, RoundLaunch launch) {
    App* a = &app;
    // The factory keeps its own copy of launch but only a pointer to the app, so the app must
    // outlive the registration.
    app.scenes().registerScene(kRoundLaunchScene,
                               [a, launch] { return std::make_unique<RoundLaunchScene>(*a, launch); });
}

} // namespace plinkora
