// The social log-in service: log-in with permissions, Graph requests and the feed
// dialog. A desktop sandbox draws its dialogs in the app's window and sends Graph
// requests over HTTP to a configured address; a fake lets tests and scripts answer.
#pragma once

#include "engine/http.hpp"
#include "engine/platform/event_pump.hpp"
#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Engine;
namespace detail {
class SandboxDialog;
}

struct FacebookLoginEvent {
    enum class Phase { login, loginCancelled, loginFailed };
    Phase phase = Phase::loginFailed;
    std::string token;       // login: the access token
    std::int64_t expiry = 0; // login: when the token expires, seconds since the epoch
    std::string errorText;   // loginFailed: why
};
using FacebookLoginListener = std::function<void(const FacebookLoginEvent&)>;

using GraphParams = std::vector<std::pair<std::string, std::string>>; // sent in this order

struct GraphReply {
    bool isError = false;               // no answer came (transport failure, bad path)
    long status = 0;                    // HTTP status of the answer
    std::string response;               // the answer's text, exactly as received
    std::optional<nlohmann::json> json; // the answer decoded, when it is JSON
    std::string errorText;              // isError: why, for logs
};
using GraphCallback = std::function<void(const GraphReply&)>;

struct FeedDialogParams {
    std::string link, picture, name, caption, description;
};
// The address the dialog ended on ("fbconnect://success?post_id=..."); absent when the
// player cancelled.
struct FeedDialogResult {
    std::optional<std::string> url;
};
using FeedDialogCallback = std::function<void(const FeedDialogResult&)>;

class Facebook {
  public:
    virtual ~Facebook() = default;
    // Logs in to the app `appId` asking for `permissions`. The outcome goes to `listener`,
    // which replaces the listener of an earlier log-in: there is one at a time.
    virtual void login(const std::string& appId, std::vector<std::string> permissions, const Scope& owner,
                       FacebookLoginListener listener) = 0;
    // A Graph request for `path` ("me", "me/feed") with `params`, carrying the token of
    // the last log-in. Paths with "?", "#", "..", blanks or control bytes are refused.
    virtual void request(const std::string& path, const std::string& method, GraphParams params, const Scope& owner,
                         GraphCallback done) = 0;
    // Opens the "feed" dialog.
    virtual void showFeedDialog(FeedDialogParams params, const Scope& owner, FeedDialogCallback done) = 0;
    // The token of the last successful log-in; empty before one.
    const std::string& accessToken() const { return token_; }

  protected:
    std::string token_;
};

// How tests and the automation mode answer the service.
class FacebookControl {
  public:
    enum class LoginAnswer { login, cancel, fail };
    virtual ~FacebookControl() = default;
    virtual bool loginPending() const = 0;
    // Ends the pending log-in; false when there is none.
    virtual bool answerLogin(LoginAnswer answer) = 0;
    virtual bool dialogPending() const = 0;
    // Ends the open feed dialog, shared or cancelled; false when there is none.
    virtual bool answerDialog(bool share) = 0;
};

// A Graph path a request may carry (see Facebook::request).
bool isGraphPath(const std::string& path);

struct DesktopFacebookOptions {
    std::string graphUrl;    // Graph base address, without a trailing "/"
    std::string profileName; // shown as "Log in as <name>"
    HttpLimits limits;
    std::int64_t tokenLifetimeSeconds = 60LL * 24 * 3600;
};

// The desktop sandbox: "Log in as <name>" with Log in / Cancel, a feed preview with
// Share / Cancel, Graph requests over `http` (which the app polls every frame).
class DesktopFacebook final : public Facebook, public FacebookControl {
  public:
    DesktopFacebook(Engine& engine, Http& http, DesktopFacebookOptions options);
    ~DesktopFacebook() override;

    void login(const std::string& appId, std::vector<std::string> permissions, const Scope& owner,
               FacebookLoginListener listener) override;
    void request(const std::string& path, const std::string& method, GraphParams params, const Scope& owner,
                 GraphCallback done) override;
    void showFeedDialog(FeedDialogParams params, const Scope& owner, FeedDialogCallback done) override;

    bool loginPending() const override { return loginDialog_ != nullptr; }
    bool answerLogin(LoginAnswer answer) override;
    bool dialogPending() const override { return feedDialog_ != nullptr; }
    bool answerDialog(bool share) override;

  private:
    Engine& engine_;
    Http& http_;
    DesktopFacebookOptions options_;
    detail::EventPump pump_;
    FacebookLoginListener listener_;
    FeedDialogCallback feedDone_;
    std::unique_ptr<detail::SandboxDialog> loginDialog_;
    std::unique_ptr<detail::SandboxDialog> feedDialog_;
};

// Records every call; log-ins and dialogs end through FacebookControl, Graph requests
// through answerGraph or a reply set beforehand for their path.
class FakeFacebook final : public Facebook, public FacebookControl {
  public:
    struct LoginCall {
        std::string appId;
        std::vector<std::string> permissions;
    };
    struct GraphCall {
        std::string path;
        std::string method;
        GraphParams params;
        std::string token; // the token the request carried
    };

    // `token` and `expiry` are what a successful log-in reports.
    FakeFacebook(Engine& engine, std::string token = "fake-access-token", std::int64_t expiry = 4102444800);

    void login(const std::string& appId, std::vector<std::string> permissions, const Scope& owner,
               FacebookLoginListener listener) override;
    void request(const std::string& path, const std::string& method, GraphParams params, const Scope& owner,
                 GraphCallback done) override;
    void showFeedDialog(FeedDialogParams params, const Scope& owner, FeedDialogCallback done) override;

    bool loginPending() const override { return loginPending_; }
    bool answerLogin(LoginAnswer answer) override;
    bool dialogPending() const override { return static_cast<bool>(feedDone_); }
    bool answerDialog(bool share) override;
    // Ends the open dialog with any address (absent = cancelled).
    bool answerDialogWith(std::optional<std::string> url);

    // Answers the oldest unanswered Graph request; false when none waits.
    bool answerGraph(GraphReply reply);
    // Every later request for `path` is answered on the next frame with this reply.
    void setGraphReply(const std::string& path, GraphReply reply);
    std::size_t pendingGraphRequests() const { return graphWaiting_.size(); }

    const std::vector<LoginCall>& logins() const { return logins_; }
    const std::vector<GraphCall>& graphRequests() const { return graphCalls_; }
    const std::vector<FeedDialogParams>& dialogs() const { return dialogs_; }

    // A JSON reply with status 200, decoded.
    static GraphReply jsonReply(const std::string& text);

  private:
    detail::EventPump pump_;
    std::string fakeToken_;
    std::int64_t fakeExpiry_;
    bool loginPending_ = false;
    FacebookLoginListener listener_;
    FeedDialogCallback feedDone_;
    std::deque<GraphCallback> graphWaiting_;
    std::map<std::string, GraphReply> presetReplies_;
    std::vector<LoginCall> logins_;
    std::vector<GraphCall> graphCalls_;
    std::vector<FeedDialogParams> dialogs_;
};

} // namespace engine
