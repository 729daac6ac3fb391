// The app's automation commands: `net`, `backend`, `expect state`, `wait-for state`, `expect document`,
// `expect no-document`, and the app's sections of a dump.
#include "app/core/app_commands.hpp"

#include "app/core/api_client.hpp"
#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "app/core/sounds.hpp"

#include "engine/files.hpp"
#include "engine/http.hpp"
#include "engine/scope.hpp"
#include "engine/tcp_probe.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace plinkora {
namespace {

using engine::Automation;
using engine::CommandArgs;
using engine::StepResult;
using engine::automation::joinArgs;
using nlohmann::json;

// The record's own dotted-name lookup, over its redacted view.
std::optional<std::string> textAt(const json& root, std::string_view name) {
    // A path that is not there and an explicit null both come back as nullopt, so callers handle
    // one kind of absence.
    const json* node = valueAt(root, name);
    if (!node || node->is_null()) return std::nullopt;
    return valueText(*node);
}

// An unset optional becomes a JSON null, which keeps "no value yet" apart from a stored false.
// Both stateMismatch and apiFlagsJson test for that null.
template <class T> json optionalJson(const std::optional<T>& v) { return v ? json(*v) : json(); }

// The actions the local backend takes answer modes for, as it spells them.
constexpr std::array<std::string_view, 13> kBackendActions = {api::LOGIN,      api::SIGN,
                                                              api::REGISTER,   api::GET_CAMPAIGN,
                                                              api::GET_USER,   api::GET_LEADERBOARD,
                                                              api::SEND_SCORE, api::ADD_LEADERBOARD,
                                                              api::SEND_SHARE, api::TAKE_LIFE,
                                                              api::PLUS_LIFE,  api::CODE_EXCHANGE,
                                                              "probe"};
// Unlike action names, modes must be written exactly like this, case included, because they go to
// the backend as the script wrote them.
const std::set<std::string, std::less<>> kModes = {"ok", "html", "invalid-token", "ban", "stall", "drop", "reply"};

// Case-blind equality, byte by byte. The size test comes first because the loop indexes `b` with
// positions taken from `a`.
bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The backend's spelling of an action as a script writes it ("login", "Get_User", "PROBE").
std::optional<std::string> backendAction(std::string_view written) {
    // Returns the table's entry instead of the script's text, so `PROBE` is sent as `probe`.
    for (std::string_view a : kBackendActions) {
        if (sameLetters(a, written)) return std::string(a);
    }
    return std::nullopt;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Returns the complaint, or nullopt when the line is fine. setNetwork treats whatever is not
// "offline" as online, so a typo has to be stopped here.
std::optional<std::string> checkNet(const CommandArgs& a) {
    if (a.size() != 1) return std::string(a.empty() ? "missing argument" : "too many arguments");
    if (a[0] != "offline" && a[0] != "online") return "expected offline or online, not " + a[0];
    return std::nullopt;
}

// tellBackend dereferences backendAction(a[0]) and reads a[1] with no test of its own, so both
// must have been accepted here first.
std::optional<std::string> checkBackend(const CommandArgs& a) {
    if (a.size() < 2) return std::string("missing argument");
    if (!backendAction(a[0])) return "unknown backend action: " + a[0];
    if (kModes.count(a[1]) == 0) return "unknown answer mode: " + a[1];
    // Only `reply` may go past two arguments: `backend login reply a b` passes, `backend login ok
    // a` has too many, and `backend login reply` lacks its text.
    if (a[1] == "reply") {
        if (a.size() < 3) return std::string("reply needs the text to answer");
    } else if (a.size() > 2) {
        return std::string("too many arguments");
    }
    return std::nullopt;
}

// There is no upper limit on the arguments, since expectState joins everything after the field
// name into one value.
std::optional<std::string> checkState(const CommandArgs& a) {
    if (a.size() < 2) return std::string("missing argument");
    if (a[0].empty()) return std::string("empty field name");
    return std::nullopt;
}

// The name is checked before expectDocument hands it to the file store, so a script cannot ask
// about something that is not a plain document name.
std::optional<std::string> checkDocument(const CommandArgs& a) {
    if (a.size() != 1) return std::string(a.empty() ? "missing argument" : "too many arguments");
    if (!engine::isSafeName(a[0])) return "not a document name: " + inQuotes(a[0]);
    return std::nullopt;
}

// Requests and connection probes are switched together, so the app does not see one kind of
// traffic working while the other fails.
StepResult setNetwork(const AppCommandDeps& d, const CommandArgs& a) {
    const bool offline = a[0] == "offline";
    d.http.setOffline(offline);
    if (d.tcpProbe) d.tcpProbe->setOffline(offline);
    return StepResult::pass();
}

// Posts the action and mode to the backend's control path, then runs frames until the reply
// arrives or real time runs out. It passes only on a 200 whose body is exactly `ok`, so the next
// script line can rely on the mode being set.
StepResult tellBackend(Automation& au, const AppCommandDeps& d, const CommandArgs& a) {
    if (d.settings.KEY.API.empty()) return StepResult::fail("the settings name no backend address");
    // Two pairs that each start with a string make nlohmann build an object here, not an array:
    // `backend LOGIN reply a b` gives action, mode `reply` and, from the next line, a text joined
    // from the arguments at index 2 onwards.
    json body = {{"action", *backendAction(a[0])}, {"mode", a[1]}};
    if (a[1] == "reply") body["text"] = joinArgs(a, 2);

    engine::HttpRequest req;
    req.method = "POST";
    // The path is appended to the base address as it stands, so the setting should not end in a
    // slash.
    req.url = d.settings.KEY.API + "/__control/next";
    req.headers = {{"Content-Type", "application/json"}};
    req.body = body.dump();
    // The transport gets the same limit as the wait below, so either one may end a slow exchange;
    // both outcomes fail the step.
    req.limits.connectTimeoutMs = d.controlTimeoutMs;
    req.limits.totalTimeoutMs = d.controlTimeoutMs;
    // A redirect is not followed, so it ends up in the status check below as a refusal.
    req.limits.maxRedirects = 0;

    // Declared before the scope, so a completion after a time-out is dropped, not written.
    std::optional<engine::HttpResponse> got;
    engine::Scope scope;
    // The control request is the script's own, not the app's: `net offline` must not stop
    // a script from setting up the backend.
    const bool wasOffline = d.http.offline();
    // The switch is lifted just around the start of this one request and put back before any frame
    // runs, so the app's own requests still meet the state the script chose.
    d.http.setOffline(false);
    d.http.request(std::move(req), scope, [&got](const engine::HttpResponse& r) { got = r; });
    d.http.setOffline(wasOffline);

    // The reply comes in real time while frames run on the virtual clock: yield a little
    // between frames so that the wait costs the app few frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.controlTimeoutMs);
    // Ten virtual minutes, 600000 ms, is only a backstop; the real-time deadline is meant to end
    // the wait. With a 1 ms sleep per check, 5000 ms allows at most about 5000 checks, or 80000
    // virtual ms if each frame advances 16 ms.
    constexpr std::int64_t kVirtualCapMs = 10 * 60 * 1000;
    au.waitUntil(
        [&] {
            // Passing the deadline also returns true, so the end of the wait says nothing about
            // success; `got` decides that afterwards.
            if (got || std::chrono::steady_clock::now() >= deadline) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        },
        kVirtualCapMs);

    const std::string where = "the local backend at " + d.settings.KEY.API;
    if (!got) return StepResult::fail(where + " did not answer in " + std::to_string(d.controlTimeoutMs) + " ms");
    // A transport failure is told apart before the status is read, since there is no backend
    // answer to judge in that case.
    if (got->isError) return StepResult::fail(where + " could not be reached: " + got->errorText);
    if (got->status != 200 || got->response != "ok") {
        // Long bodies, such as an HTML error page, are cut to their first 200 bytes to keep the
        // failure message readable.
        constexpr std::size_t kShown = 200;
        return StepResult::fail(where + " refused: status " + std::to_string(got->status) + ": " +
                                got->response.substr(0, kShown));
    }
    return StepResult::pass();
}

// Every API client flag by name; a flag with no value is null.
std::vector<std::pair<const char*, json>> apiFlags(const ApiClient& api) {
    // The one table behind `expect state`, `wait-for state` and the "api" dump section. A flag
    // added here appears in all three, and its string is the name scripts use. Values are copied,
    // so each call is a fresh snapshot.
    return {{"URL", api.URL},
            {"ACTION", api.ACTION},
            {"isLogin", api.isLogin},
            {"isSign", optionalJson(api.isSign)},
            {"isRegister", optionalJson(api.isRegister)},
            {"isCampaignActive", optionalJson(api.isCampaignActive)},
            {"isGetUser", api.isGetUser},
            {"isDoneT", optionalJson(api.isDoneT)},
            {"isScoreSend", api.isScoreSend},
            {"isTakeLife", api.isTakeLife},
            {"isPlus", api.isPlus},
            {"isDoneLast", optionalJson(api.isDoneLast)},
            {"buy", api.buy},
            {"lifes", api.lifes},
            {"actual_lifes", api.actual_lifes},
            {"isLoginFailed", api.isLoginFailed},
            {"isSignFailed", api.isSignFailed},
            {"isRegisterFailed", api.isRegisterFailed},
            {"isTakeLifeFailed", api.isTakeLifeFailed},
            {"isPlusFailed", api.isPlusFailed},
            {"isDoneTFailed", api.isDoneTFailed}};
}

// An API client flag by its name: nullopt when no flag has that name.
std::optional<json> apiFlag(const ApiClient& api, std::string_view name) {
    // The table is a temporary that lives until the loop ends, so moving the value out of it is
    // fine and leaves the client untouched.
    for (auto& [key, value] : apiFlags(api)) {
        if (name == key) return std::move(value);
    }
    // nullopt means the name is unknown, while a JSON null inside the optional means the flag
    // exists without a value. Callers depend on the difference.
    return std::nullopt;
}

// Whether the field holds `want`; otherwise why not.
std::optional<std::string> stateMismatch(const AppCommandDeps& d, const std::string& name, const std::string& want) {
    // `actual` is what gets compared and `shown` is what may be printed; they differ for secrets,
    // which can be tested without being revealed.
    std::optional<std::string> actual;
    std::optional<std::string> shown; // what a failure may print
    std::optional<json> flag = apiFlag(d.api, name);
    // The API flags are looked up first, then the sound switches, then the record, so an API flag
    // hides a record field of the same name.
    if (!flag && d.sounds && (name == "isMusic" || name == "isEffects"))
        flag = json(name == "isMusic" ? d.sounds->isMusic : d.sounds->isEffects);
    if (flag) {
        // A null flag leaves `actual` empty. With isSign unset, `expect state isSign absent`
        // therefore passes, and any other value fails with "isSign is absent".
        if (!flag->is_null()) actual = valueText(*flag);
        shown = actual;
    } else {
        // A mistyped name must not pass for an absent value.
        if (!d.state.knowsField(name)) return "no field " + inQuotes(name) + " in the state";
        actual = d.state.fieldText(name);
        // A secret is never printed, nor one inside a record that holds it (userData).
        shown = isSecretField(name) ? (actual ? std::optional<std::string>("<redacted>") : std::nullopt)
                                    : textAt(d.state.toRedactedJson(), name);
    }
    if (actual.value_or("absent") == want) return std::nullopt;
    return name + " is " + (shown ? inQuotes(*shown) : std::string("absent"));
}

// The value is all arguments from index 1 joined, so it may contain spaces without quoting.
StepResult expectState(const AppCommandDeps& d, const CommandArgs& a) {
    const std::optional<std::string> why = stateMismatch(d, a[0], joinArgs(a, 1));
    return why ? StepResult::fail(*why) : StepResult::pass();
}

// The frames run until the field holds VALUE (one argument), at most TIMEOUT_MS of the clock.
constexpr std::int64_t kStateWaitMs = 10000;

// Three arguments at most: the third is the timeout, so a value with spaces has to arrive as one
// argument, unlike in `expect state`.
std::optional<std::string> checkStateWait(const CommandArgs& a) {
    if (a.size() < 2 || a.size() > 3) return std::string(a.size() < 2 ? "missing argument" : "too many arguments");
    if (a[0].empty()) return std::string("empty field name");
    std::int64_t ms = 0;
    if (a.size() == 3 && std::from_chars(a[2].data(), a[2].data() + a[2].size(), ms).ec != std::errc())
        return "not a time: " + inQuotes(a[2]);
    return std::nullopt;
}

// `wait-for state lifes 5 2000` runs frames until lifes reads 5, for up to 2000 ms; without the
// third argument the limit is 10000.
StepResult waitForState(Automation& au, const AppCommandDeps& d, const CommandArgs& a) {
    std::int64_t ms = kStateWaitMs;
    if (a.size() == 3) std::from_chars(a[2].data(), a[2].data() + a[2].size(), ms);
    // A mistyped name fails at once.
    if (apiFlag(d.api, a[0]) || d.state.knowsField(a[0]))
        au.waitUntil([&] { return !stateMismatch(d, a[0], a[1]); }, ms);
    // The field is read once more after the wait, so a timeout reports the value it holds now, not
    // an earlier one.
    const std::optional<std::string> why = stateMismatch(d, a[0], a[1]);
    return why ? StepResult::fail(*why) : StepResult::pass();
}

// Serves both document commands; `present` says which outcome passes.
StepResult expectDocument(const AppCommandDeps& d, const CommandArgs& a, bool present) {
    const std::string& name = a[0];
    // A document is stored under its name with ".txt"; other files under their own name.
    std::optional<std::string> found;
    // The exact name wins over the ".txt" form. `jsonSkin` is looked for as it is, then as
    // `jsonSkin.txt`, and `found` keeps the match for the failure message.
    if (d.files.doesFileExist(name))
        found = name;
    else if (d.files.doesFileExist(name + ".txt"))
        found = name + ".txt";
    if (present == found.has_value()) return StepResult::pass();
    if (present) return StepResult::fail("no document " + inQuotes(name) + " in the documents folder");
    return StepResult::fail("the document " + inQuotes(name) + " is in the documents folder (as " + inQuotes(*found) +
                            ")");
}

std::optional<std::string> checkNoArguments(const CommandArgs& a) {
    if (!a.empty()) return std::string("too many arguments");
    return std::nullopt;
}

// Every document is whole: no temporary file of a write that did not finish, and every
// ".txt" document that opens as JSON reads as JSON to its end.
StepResult expectWholeDocuments(const AppCommandDeps& d) {
    namespace fs = std::filesystem;
    // With an error code the iterator does not throw when the folder cannot be opened: the loop is
    // skipped and the failure is reported after it.
    std::error_code ec;
    std::vector<std::string> broken;
    for (const auto& entry : fs::directory_iterator(d.files.documents().root(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        // Both conditions must hold, so `.a.txt.tmp-1` counts as unfinished while `a.tmp-1` does
        // not. This goes before the ".txt" test, which would skip such names.
        if (name.starts_with('.') && name.find(".tmp-") != std::string::npos) {
            broken.push_back(name + " (an unfinished write)");
            continue;
        }
        if (!name.ends_with(".txt")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        // Only a body whose first non-blank character opens an object or array is held to JSON.
        // `{"a":1` is reported, while `hello` or an empty document is passed over as plain text.
        const auto first = body.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || (body[first] != '{' && body[first] != '[')) continue;
        if (!json::accept(body)) broken.push_back(name + " (JSON cut short)");
    }
    if (ec) return StepResult::fail("the documents folder cannot be read: " + ec.message());
    if (broken.empty()) return StepResult::pass();
    std::string why = "not whole:";
    // All broken documents are listed together, so one run shows the full extent.
    for (const auto& b : broken)
        why += " " + b;
    return StepResult::fail(why);
}

} // namespace

// Flags without a value are left out rather than written as null, so a missing key in the dump
// means "not set".
json apiFlagsJson(const ApiClient& api) {
    json j = json::object();
    for (auto& [key, value] : apiFlags(api)) {
        if (!value.is_null()) j[key] = std::move(value);
    }
    return j;
}

// Each handler keeps its own copy of `deps`, so the argument may go away; the objects its
// references and pointers name are shared, not copied.
void registerAppCommands(engine::CommandRegistry& reg, AppCommandDeps deps) {
    reg.registerCommand(
        "net", "net offline|online", [deps](Automation&, const CommandArgs& a) { return setNetwork(deps, a); },
        checkNet);
    reg.registerCommand(
        "backend", "backend ACTION ok|html|invalid-token|ban|stall|drop | backend ACTION reply TEXT",
        [deps](Automation& au, const CommandArgs& a) { return tellBackend(au, deps, a); }, checkBackend);
    reg.registerCommand(
        "expect state", "expect state FIELD VALUE",
        [deps](Automation&, const CommandArgs& a) { return expectState(deps, a); }, checkState);
    reg.registerCommand(
        "wait-for state", "wait-for state FIELD VALUE [TIMEOUT_MS]",
        [deps](Automation& au, const CommandArgs& a) { return waitForState(au, deps, a); }, checkStateWait);
    reg.registerCommand(
        "expect document", "expect document NAME",
        [deps](Automation&, const CommandArgs& a) { return expectDocument(deps, a, true); }, checkDocument);
    reg.registerCommand(
        "expect no-document", "expect no-document NAME",
        [deps](Automation&, const CommandArgs& a) { return expectDocument(deps, a, false); }, checkDocument);
    reg.registerCommand(
        "expect whole-documents", "expect whole-documents",
        [deps](Automation&, const CommandArgs&) { return expectWholeDocuments(deps); }, checkNoArguments);
}

void addAppDumpSections(engine::Automation& automation, const AppCommandDeps& deps) {
    // The sections capture these two pointers instead of `deps`, which may end after this call.
    // They read through them when invoked, so the state and client must outlive the automation's
    // use of them.
    const SharedState* state = &deps.state;
    const ApiClient* api = &deps.api;
    automation.addDumpSection("state", [state] { return state->toRedactedJson(); });
    automation.addDumpSection("api", [api] { return apiFlagsJson(*api); });
}

} // namespace plinkora
