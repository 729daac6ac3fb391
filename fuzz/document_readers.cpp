// Fuzz target: a stored document as a broken or hostile device could hold it, read by
// every reader of the documents folder: the file store's operations, the user record, the
// parameter list of every backend action, profile completion, the Facebook link's 30-day
// rule, the Twitter client's stored token, the analytics distinct id and the skin colours.
//
// Input: byte 0 picks the document, the rest is its content; the other documents hold
// what a logged-in player's would.
#include "fuzz_support.hpp"

#include "app/core/action_params.hpp"
#include "app/core/analytics.hpp"
#include "app/core/facebook_link.hpp"
#include "app/core/profile_documents.hpp"
#include "app/core/shared_state.hpp"
#include "app/core/skin_game.hpp"
#include "app/core/twitter_client.hpp"

#include "engine/engine.hpp"
#include "engine/http.hpp"
#include "engine/platform/facebook.hpp"
#include "engine/platform/web_popup.hpp"
#include "engine/scripted_transport.hpp"
#include "engine/system_info.hpp"
#include "engine/tcp_probe.hpp"

#include <array>
#include <memory>

using namespace plinkora;

namespace {

constexpr std::array<std::string_view, 15> kFiles = {
    "userdata.txt",     "userdata_2.txt",   "token.txt",    "user.txt",          "userdataSign.txt",
    "sessionToken.txt", "lastDay.txt",      "lastYear.txt", "jsonSkin.txt",      "mixpanel.txt",
    "twitter.dat",      "tutorial_101.txt", ".device_id",   "sessionExpiry.txt", "lastMonth.txt"};

// Between them these lists read every stored value a request carries (token, user id, both
// profiles, the session text, the current record's share limits).
constexpr std::array<std::string_view, 4> kActions = {"LOGIN", "REGISTER", "SEND_SCORE", "ADD_LEADERBOARD"};

void layAccount(const FileStore& files) {
    files.saveData(
        R"({"id":"10150000000000001","first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
        R"("gender":"female"})",
        doc::userdata);
    files.saveData(R"({"first_name":"Ana","last_name":"López","gender":"Female","email":"ana.lopez@example.com",)"
                   R"("birth":"14/05/1990","country":"México","stateText":"Jalisco","id":"10150000000000001"})",
                   doc::userdata_2);
    files.saveData(R"({"id":1001,"token":"tok-ana","lives":3})", doc::token);
    files.saveData(R"({"id":1001,"token":"tok-ana","lives":3})", doc::user);
    files.saveData("0123456789abcdef0123456789abcdef", doc::sessionToken);
    files.saveNumber(14, doc::lastDay);
    files.saveNumber(4, doc::lastMonth);
    files.saveNumber(2026, doc::lastYear);
}

// The services that need an engine are made once: an engine per input would dwarf the
// readers themselves.
struct Services {
    engine::Engine engine{engine::EngineConfig{}};
    engine::FakeFacebook facebook{engine};
    engine::FakeWebPopup popup{engine};
    engine::TcpProbe probe;
};

Services& services() {
    static Services* s = new Services(); // lives to the end of the process
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietStart();
    if (size < 1) return 0;
    const std::string_view file = kFiles[data[0] % kFiles.size()];
    const std::string_view content = fuzz::asText(data + 1, size - 1);

    fuzz::clearDocuments();
    const FileStore files = fuzz::scratchStore();
    layAccount(files);
    files.saveFile(file, content);
    const std::string name(file.substr(0, file.rfind(".txt")));
    const Settings& settings = fuzz::localSettings();

    // The file store's own reads.
    (void)files.openData2(name);
    (void)files.openDocumentJson(name);
    (void)files.openData("id", name);
    (void)files.openDataColor(name, {"Campaigns", "1", "Campaign", "MainAssets"});
    (void)files.openDataColorCount(name, {"Campaigns"});
    (void)files.doesFileExist(file);

    // The user record and the lists every action sends.
    SharedState state;
    state.campaignID = "101";
    state.isBrand = data[0] & 0x80;
    state.positionTable = 1;
    readUserRecord(state.userData, files, doc::userdata);
    readUserRecord(state.userData, files, doc::userdata_2);
    for (const std::string_view action : kActions)
        (void)insertKeysAndVals(action, ActionSources{state, files, settings, "0123456789abcdef", "Android", 2});

    // Profile completion and the e-mail capture over the stored account.
    const auto stored = files.openDocumentJson(doc::userdata);
    (void)capturedEmailProfile(stored.value_or(nlohmann::json::object()), "ana.lopez@example.com", "Ana");
    CompletedProfile profile;
    profile.firstName = "Ana";
    profile.email = "ana.lopez@example.com";
    saveCompletedProfile(files, profile);

    Services& s = services();
    auto transport = std::make_unique<engine::ScriptedTransport>();
    engine::Http http(std::move(transport));
    engine::CalendarDate today;
    today.day = 20;
    today.month = 4;
    today.year = 2026;
    FacebookLink link(FacebookLink::Deps{state, files, settings, s.facebook, http, today, [](AlertSpec) {}});
    (void)link.checkFacebookDays();

    Twitter twitter(Twitter::Deps{http,
                                  files,
                                  s.popup,
                                  settings.twitter,
                                  {},
                                  [] { return 1700000000; },
                                  [] { return 0.25; },
                                  [] { return std::string("b"); }});
    (void)twitter.newClient("ck", "cs", [](const TwitterEvent&) {})->isAuthorised();

    engine::SystemInfo system(files.documents(), "1.0.0", 1);
    MixpanelClient mixpanel(MixpanelClient::Deps{
        http, s.probe, files, system, s.engine.clock(), state, settings.analytics, {}, [] { return 0.5; }});
    (void)mixpanel.initialize("0123456789abcdef0123456789abcdef", std::string("Plinkora"), std::string("1.0.0"));
    mixpanel.logEvent("Home Campaigns", nlohmann::json::object());

    (void)getGradientColor(files, 1, skin::UIMainGradient);
    return 0;
}
