// Fuzz target: a backend reply through the answer dispatcher, over the scripted transport,
// then a follow-up request built from what the reply stored (documents and shared state),
// as the next screen would send it.
//
// Input: byte 0 the action the reply answers, byte 1 the follow-up action, byte 2 flags
// (1: a transport failure instead of the reply, 2: an iOS device, 4: press every alert's
// button, 8: a sponsored campaign is current, 16: an error status), then the reply text.
#include "fuzz_support.hpp"

#include "app/core/api_client.hpp"
#include "app/core/profile_documents.hpp"
#include "app/core/shared_state.hpp"

#include "engine/http.hpp"
#include "engine/scripted_transport.hpp"

#include <array>
#include <memory>
#include <vector>

using namespace plinkora;

namespace {

constexpr std::array<std::string_view, 12> kActions = {
    api::LOGIN,           api::SIGN,         api::REGISTER,        api::GET_CAMPAIGN, api::GET_USER,
    api::GET_LEADERBOARD, api::SEND_SCORE,   api::ADD_LEADERBOARD, api::SEND_SHARE,   api::TAKE_LIFE,
    api::PLUS_LIFE,       api::CODE_EXCHANGE};

// The documents of a player who has logged in once: each input starts from them.
void layAccount(const FileStore& files) {
    files.saveData(R"({"id":"10150000000000001","first_name":"Ana","last_name":"López","name":"Ana López",)"
                   R"("email":"ana.lopez@example.com","gender":"female"})",
                   doc::userdata);
    files.saveData(R"({"first_name":"Ana","last_name":"López","gender":"Female","email":"ana.lopez@example.com",)"
                   R"("birth":"14/05/1990","country":"México","stateText":"Jalisco","id":"10150000000000001"})",
                   doc::userdata_2);
    files.saveData(R"({"id":1001,"token":"tok-ana","lives":3})", doc::token);
    files.saveData(R"({"id":1001,"token":"tok-ana","lives":3})", doc::user);
    files.saveData("0123456789abcdef0123456789abcdef", doc::sessionToken);
}

void send(ApiClient& client, std::string_view action) {
    if (action == api::GET_CAMPAIGN)
        client.requestGET(action);
    else
        client.requestPOST(action);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietStart();
    if (size < 3) return 0;
    const std::string_view action = kActions[data[0] % kActions.size()];
    const std::string_view followUp = kActions[data[1] % kActions.size()];
    const std::uint8_t flags = data[2];
    const std::string reply(fuzz::asText(data + 3, size - 3));

    fuzz::clearDocuments();
    const FileStore files = fuzz::scratchStore();
    layAccount(files);
    SharedState state;
    state.campaignID = "101";
    state.actualGame = "munchora";
    if (flags & 8) {
        state.isBrand = true;
        state.positionTable = 1;
    }
    auto transport = std::make_unique<engine::ScriptedTransport>();
    engine::ScriptedTransport& scripted = *transport;
    engine::Http http(std::move(transport));
    std::vector<AlertSpec> alerts;
    UiHooks ui;
    ui.toast = [](std::string, int) {};
    ui.alert = [&alerts](AlertSpec a) { alerts.push_back(std::move(a)); };
    ui.forcedLogout = [] {};
    ui.openUrl = [](std::string) {};
    ui.trackPurchase = [](std::string, double) {};
    ui.hideActivityIndicator = [] {};
    ApiClient client(ApiClient::Deps{state, files, fuzz::localSettings(), http, "0123456789abcdef0123456789abcdef",
                                     flags & 2 ? "iOS" : "Android", ui, [] { return 1798000000; }, [] { return 0.5; }});

    const auto answer = [&](std::string_view a) {
        client.lifes = 2;
        client.buy = 1;
        send(client, a);
        if (scripted.held().empty()) return;
        engine::ScriptedReply r =
            flags & 1 ? engine::ScriptedReply::failure() : engine::ScriptedReply::ok(reply, flags & 16 ? 500 : 200);
        scripted.complete(scripted.held().back(), std::move(r));
        for (int i = 0; i < 2; ++i)
            http.poll();
        if (flags & 4) {
            // Buttons are pressed after the dispatcher returns, as a player would.
            const std::vector<AlertSpec> shown = std::move(alerts);
            alerts.clear();
            for (const AlertSpec& s : shown)
                if (s.onButton) s.onButton(1);
        }
    };
    answer(action);
    // The next request reads what this reply left: the stored session, the user record,
    // the campaign store.
    answer(followUp);
    UserData user;
    readUserRecord(user, files, doc::userdata);
    return 0;
}
