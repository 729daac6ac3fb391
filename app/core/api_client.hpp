// The backend API client: screens name an action, the client sends it (signed POST, or the
// campaign document GET) and the answer dispatcher turns each reply into documents, shared
// state and the outcome flags that screens poll.
#pragma once

#include "app/core/request_signer.hpp"

#include "engine/http.hpp"
#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinkora {

struct SharedState;
struct Settings;
class FileStore;

// A native alert: title, text and buttons; onButton gets the index of the button pressed.
struct AlertSpec {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    std::function<void(int button)> onButton;
};

// What the client needs of the display, scene and platform layers; the app wires them.
struct UiHooks {
    std::function<void(std::string text, int ms)> toast;
    std::function<void(AlertSpec)> alert;
    // Removes the scene named by `actualScene` and goes to the restart trampoline.
    std::function<void()> forcedLogout;
    std::function<void(std::string url)> openUrl;
    std::function<void(std::string item, double amount)> trackPurchase;
    std::function<void()> hideActivityIndicator;
};

// The backend action names and the paths of the signed ones.
namespace api {
inline constexpr std::string_view LOGIN = "LOGIN";
inline constexpr std::string_view SIGN = "SIGN";
inline constexpr std::string_view REGISTER = "REGISTER";
inline constexpr std::string_view GET_CAMPAIGN = "GET_CAMPAIGN";
inline constexpr std::string_view GET_USER = "GET_USER";
inline constexpr std::string_view GET_LEADERBOARD = "GET_LEADERBOARD";
inline constexpr std::string_view SEND_SCORE = "SEND_SCORE";
inline constexpr std::string_view ADD_LEADERBOARD = "ADD_LEADERBOARD";
inline constexpr std::string_view SEND_SHARE = "SEND_SHARE";
inline constexpr std::string_view TAKE_LIFE = "TAKE_LIFE";
inline constexpr std::string_view PLUS_LIFE = "PLUS_LIFE";
inline constexpr std::string_view CODE_EXCHANGE = "CODE_EXCHANGE";
// "/user/login" for LOGIN and so on; nullopt for GET_CAMPAIGN and unknown names.
std::optional<std::string_view> actionPath(std::string_view action);
} // namespace api

class ApiClient {
  public:
    struct Deps {
        SharedState& state;
        const FileStore& files;
        const Settings& settings;
        engine::Http& http;
        std::string deviceId;
        std::string platform; // the platform name the app runs as
        UiHooks ui;
        std::function<std::int64_t()> unixSeconds; // wall clock; std::time when empty
        NonceMaker::FractionSource nonceFraction;  // the engine's random fraction when empty
    };
    explicit ApiClient(Deps deps);

    // Sends a signed action and returns the serial of its request at once (0: an unknown
    // name, nothing sent). SEND_SCORE, TAKE_LIFE, PLUS_LIFE, SEND_SHARE (`shareResponse`) and
    // CODE_EXCHANGE (`isCode`) clear their outcome flags as they are sent, so only a reply to
    // this request raises them again.
    std::uint64_t requestPOST(std::string_view action);
    // GET_LEADERBOARD for a screen that shows one page at a time: its reply empties `users`
    // before it stores its rows, and only a reply with rows does; a failure leaves them.
    std::uint64_t requestLeaderboardPage();
    // Fetches the campaign document (GET_CAMPAIGN), unsigned.
    void requestGET(std::string_view action);
    // Rebuilds the current parameter list.
    void insertKeysAndVals(std::string_view action);
    // The answer dispatcher: handles one completion as the reply to `action`, the action its
    // request was sent for.
    void getParamsOfJson(std::string_view action, const engine::HttpResponse& event);

    const ParamList& params() const { return params_; }

    // Members that screens read and write directly.
    std::string URL;
    std::string ACTION;
    bool isLogin = false;
    std::optional<bool> isSign;
    std::optional<bool> isRegister;
    std::optional<bool> isCampaignActive;
    bool isGetUser = false;
    std::optional<bool> isDoneT;
    // Set beside `isDoneT` when GET_LEADERBOARD ended without a usable page (transport
    // failure, error page, a reply that is neither "null" nor rows), so the leaderboards can
    // tell a failure from an empty page; the screen that polls it resets it.
    bool isDoneTFailed = false;
    bool isScoreSend = false;
    bool isTakeLife = false;
    bool isPlus = false;
    std::optional<bool> isDoneLast;
    int buy = 0;
    int lifes = 0;
    // The lives of every PLUS_LIFE whose reply granted them since the campaign home last
    // counted them (each request's own `lifes`, so two packs bought in one visit both count).
    int actual_lifes = 0;

    // Set when LOGIN, SIGN, REGISTER, TAKE_LIFE or PLUS_LIFE ended without an outcome
    // (transport failure, error page, a reply of no use), so a waiting form can recover;
    // the screen that polls one resets it.
    bool isLoginFailed = false;
    bool isSignFailed = false;
    bool isRegisterFailed = false;
    bool isTakeLifeFailed = false;
    bool isPlusFailed = false;
    // SEND_SCORE's "Se perdió la conexión 2" was dismissed: the score was not sent, and the
    // waiting overlay gives its buttons back so it can be sent again.
    bool isScoreSendFailed = false;

    // Whether the reply to request `serial` of `action` raised the action's flag (settled)
    // or its failure flag (failed). A wait holds the serial of its own request, so a flag
    // raised by the late reply of an earlier request never ends it.
    bool settled(std::string_view action, std::uint64_t serial) const;
    bool failed(std::string_view action, std::uint64_t serial) const;
    // The outcome of request `serial` itself, not of a later one of its action: true when its
    // reply raised the action's flag, false when it failed, none until then (remembered for
    // the latest requests answered). For a wait that another screen's request of the same
    // action must not end (a purchase's PLUS_LIFE beside a gift pick's).
    std::optional<bool> outcomeOf(std::uint64_t serial) const;

  private:
    struct Outcome {
        std::uint64_t sent = 0, settled = 0, failed = 0; // request serials
    };
    // What a reply's handler needs of the request it answers.
    struct SentWith {
        int lifes = 0;             // PLUS_LIFE: the `lifes` sent
        bool replacesRows = false; // GET_LEADERBOARD: rows replace `users`
    };
    std::uint64_t send(std::string action, engine::HttpRequest request, SentWith with);
    std::uint64_t post(std::string_view action, SentWith with);
    // Records that the reply being handled (or the one `serial` names) settled or failed `action`.
    void markSettled(std::string_view action, std::uint64_t serial);
    void markFailed(std::string_view action, std::uint64_t serial);
    void noteOutcome(std::uint64_t serial, bool settled);
    void scoreSent(std::uint64_t serial);
    void scoreSendFailed(std::uint64_t serial);
    void failureOutcome(std::string_view action);
    void forcedLogout();
    void banAlert();
    void toast(std::string text, int ms);
    void alert(AlertSpec spec);
    engine::HttpLimits limits() const;

    // Reply handlers: the reply text and its decoded JSON (discarded when not JSON).
    void onLogin(const std::string& body, const nlohmann::json& reply);
    void onSign(const std::string& body, const nlohmann::json& reply);
    void onRegister(const std::string& body);
    void onGetUser(const nlohmann::json& reply);
    void onLeaderboard(const std::string& body, const nlohmann::json& reply);
    void onSendScore(const std::string& body, const nlohmann::json& reply);
    void onSendShare(const nlohmann::json& reply);
    void onLives(std::string_view action, const nlohmann::json& reply);
    void onCodeExchange(const nlohmann::json& reply);
    void onCampaign(const std::string& body, const nlohmann::json& reply);

    Deps d_;
    NonceMaker nonces_;
    ParamList params_;
    std::map<std::string, Outcome, std::less<>> outcomes_;
    std::map<std::uint64_t, bool> exactOutcomes_; // outcomeOf, the latest few
    std::uint64_t lastSerial_ = 0;
    std::uint64_t replying_ = 0; // the serial of the request whose reply is being handled
    SentWith replyWith_;         // what was sent with the request whose reply is being read
    engine::Scope scope_;        // app-wide: a scene change does not drop a reply
};

} // namespace plinkora
