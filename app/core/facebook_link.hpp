// The Facebook link: logs the player in, fetches and keeps the profile (user record,
// documents, profile picture), applies the 30-day rule, and posts to the feed. It never
// calls back into a screen: outcomes are flags that the waiting screen polls and resets.
#pragma once

#include "app/core/api_client.hpp"

#include "engine/clock.hpp"
#include "engine/http.hpp"
#include "engine/platform/facebook.hpp"
#include "engine/scope.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

struct SharedState;
struct Settings;
struct UserData;
class FileStore;

// The profile picture's file name: name, lastName and id of the user record one after
// the other, then ".png"; absent when that is not a safe single file name (no avatar).
std::optional<std::string> profilePictureName(const UserData& user);

// The day count of the 30-day rule: each month counts 30 days and each year 390.
double facebookDayCount(const engine::CalendarDate& run, double lastDay, double lastMonth, double lastYear);

class FacebookLink {
  public:
    struct Deps {
        SharedState& state;
        const FileStore& files;
        const Settings& settings;
        engine::Facebook& facebook;
        engine::Http& http;
        // The date of the run, taken when the link is loaded; every date stored or
        // compared is this one, also past midnight.
        engine::CalendarDate runDate;
        std::function<void(AlertSpec)> alert;
    };
    explicit FacebookLink(Deps deps);

    // True when the stored account must log in again; false after the user record was
    // restored from the stored profile and `isFacebook` set.
    bool checkFacebookDays();
    // Starts a log-in: success sets `isFacebook`; a log-in that ends without an account
    // sets `isFacebookFailed`.
    void loginUser();
    // Starts a feed post: its end sets `responseMSG`, with `fail` telling how it went.
    void postMessage();

    static constexpr std::string_view POST_MSG = "post";

    bool responseMSG = false;
    bool fail = false;
    std::optional<std::string> fbCommand;
    // A log-in ended without an account (cancelled, failed, no token, no profile, no id
    // or no name). Cleared when a log-in starts; the screen that polls it resets it.
    bool isFacebookFailed = false;

  private:
    void onLogin(const engine::FacebookLoginEvent& ev);
    void onProfile(const engine::GraphReply& reply);
    void downloadPicture(const std::string& id);
    void onPost(const engine::FacebookLoginEvent& ev);
    engine::FeedDialogParams feedParams() const;
    void loginFailed(std::string_view why);
    void alert(std::string title, std::string text, std::function<void(int)> onButton = {});

    Deps d_;
    engine::Scope scope_; // app-wide: a scene change does not drop a log-in or a post
};

} // namespace plinkora
