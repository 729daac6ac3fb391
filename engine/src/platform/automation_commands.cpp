// The automation mode's platform commands: they answer whichever service the app uses,
// after waiting for the app to ask.
#include "engine/platform/automation_commands.hpp"

namespace engine {

namespace {

// Argument checks return the error text, or nullopt when the arguments are acceptable.
std::optional<std::string> noArgs(const CommandArgs& a) {
    if (!a.empty()) return std::string("too many arguments");
    return std::nullopt;
}

// Commands that use this check read a[0] without testing the size themselves, so it has to admit
// exactly one argument.
std::optional<std::string> oneArg(const CommandArgs& a) {
    if (a.empty()) return std::string("missing argument");
    if (a.size() > 1) return std::string("too many arguments");
    return std::nullopt;
}

// Waits for `asked`, then runs `answer`.
StepResult whenAsked(Automation& au, const std::function<bool()>& asked, const std::string& what,
                     const std::function<bool()>& answer) {
    // The two failures differ: the first means the app did not ask within the default timeout, the
    // second that it asked but the service turned the answer down.
    if (!au.waitUntil(asked, au.defaultTimeoutMs())) return StepResult::fail("no " + what + " was asked for");
    if (!answer()) return StepResult::fail(what + " could not be answered");
    return StepResult::pass();
}

// A command for a service that was not supplied fails at once instead of waiting for a request
// that cannot be answered.
StepResult missing(const char* service) {
    return StepResult::fail(std::string("no ") + service + " service to answer");
}

} // namespace

// Each command copies its service handle out of c at registration. A null handle does not keep the
// command from being registered; it makes the command fail when run, so a script gets a clear
// message rather than an unknown command.
void registerPlatformCommands(CommandRegistry& reg, PlatformControls c) {
    using LA = FacebookControl::LoginAnswer;
    // Each entry pairs a command's full name with the answer it gives; the name doubles as the
    // usage text because these commands take no arguments.
    const std::pair<const char*, LA> logins[] = {
        {"facebook login", LA::login}, {"facebook cancel", LA::cancel}, {"facebook fail", LA::fail}};
    // The answer is copied into each handler, since the loop variable is gone by the time the
    // command runs.
    for (const auto& [name, answer] : logins) {
        reg.registerCommand(
            name, name,
            [fb = c.facebook, answer = answer](Automation& au, const CommandArgs&) {
                if (!fb) return missing("Facebook");
                return whenAsked(
                    au, [fb] { return fb->loginPending(); }, "Facebook log-in",
                    [fb, answer] { return fb->answerLogin(answer); });
            },
            noArgs);
    }
    reg.registerCommand(
        "facebook dialog", "facebook dialog success|cancel",
        [fb = c.facebook](Automation& au, const CommandArgs& a) {
            if (!fb) return missing("Facebook");
            // Anything but "success" counts as cancel here, which is sound only because the check
            // below admits just those two words.
            const bool share = a[0] == "success";
            return whenAsked(
                au, [fb] { return fb->dialogPending(); }, "Facebook feed dialog",
                [fb, share] { return fb->answerDialog(share); });
        },
        [](const CommandArgs& a) -> std::optional<std::string> {
            // The count is checked first, so a[0] exists when its text is compared.
            if (auto e = oneArg(a)) return e;
            if (a[0] != "success" && a[0] != "cancel") return "not success or cancel: " + a[0];
            return std::nullopt;
        });

    using SA = StoreControl::Answer;
    const std::pair<const char*, SA> purchases[] = {
        {"store approve", SA::approve}, {"store cancel", SA::cancel}, {"store fail", SA::fail}};
    // All three commands wait for a pending purchase and answer the one at the front of the
    // store's queue; a script that buys two products needs two of these commands.
    for (const auto& [name, answer] : purchases) {
        reg.registerCommand(
            name, name,
            [st = c.store, answer = answer](Automation& au, const CommandArgs&) {
                if (!st) return missing("store");
                return whenAsked(
                    au, [st] { return st->purchasePending(); }, "purchase",
                    [st, answer] { return st->answerPurchase(answer); });
            },
            noArgs);
    }

    // Unlike the other commands this one does not wait for the app: an ad has to be available
    // before the app asks for a video, otherwise the request ends in an adStart error.
    reg.registerCommand(
        "ad ready", "ad ready",
        [ads = c.ads](Automation&, const CommandArgs&) {
            if (!ads) return missing("rewarded video");
            ads->makeAdReady();
            return StepResult::pass();
        },
        noArgs);
    using AA = AdControl::Answer;
    const std::pair<const char*, AA> views[] = {
        {"ad complete", AA::complete}, {"ad skip", AA::skip}, {"ad error", AA::error}};
    // These wait until a video is showing, so a script runs "ad ready" before the app's request;
    // without a cached ad nothing starts showing and the wait runs into its timeout.
    for (const auto& [name, answer] : views) {
        reg.registerCommand(
            name, name,
            [ads = c.ads, answer = answer](Automation& au, const CommandArgs&) {
                // "ad error" waits in the same way, because a failed start is also an answer to a
                // video the app has asked for.
                if (!ads) return missing("rewarded video");
                return whenAsked(
                    au, [ads] { return ads->adShowing(); }, "video ad",
                    [ads, answer] { return ads->answerAd(answer); });
            },
            noArgs);
    }

    // The token is held back until the app has registered for push, which mirrors the order on a
    // device: registration first, then the token.
    reg.registerCommand(
        "push token", "push token T",
        [push = c.push](Automation& au, const CommandArgs& a) {
            if (!push) return missing("push");
            const std::string token = a[0];
            return whenAsked(
                au, [push] { return push->registered(); }, "push registration",
                [push, token] {
                    // deliverToken gives no result, so once the app has registered the command
                    // always passes.
                    push->deliverToken(token);
                    return true;
                });
        },
        oneArg);

    reg.registerCommand(
        "webpopup goto", "webpopup goto URL",
        [wp = c.webPopup](Automation& au, const CommandArgs& a) {
            if (!wp) return missing("web pop-up");
            const std::string url = a[0];
            // The pop-up itself decides whether the address is accepted; a false result turns into
            // "web pop-up could not be answered".
            return whenAsked(
                au, [wp] { return wp->popupOpen(); }, "web pop-up", [wp, url] { return wp->gotoUrl(url); });
        },
        oneArg);
    // Closes the pop-up as a user would, and fails if none opens before the timeout.
    reg.registerCommand(
        "webpopup close", "webpopup close",
        [wp = c.webPopup](Automation& au, const CommandArgs&) {
            if (!wp) return missing("web pop-up");
            return whenAsked(
                au, [wp] { return wp->popupOpen(); }, "web pop-up", [wp] { return wp->closeByHand(); });
        },
        noArgs);
}

} // namespace engine
