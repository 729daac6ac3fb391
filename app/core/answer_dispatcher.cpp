// The answer dispatcher: sorts each completion into a transport failure, an error page,
// the forced log-out or a reply, and hands a reply to the handler of its own action.
#include "app/core/api_client.hpp"
#include "app/core/platform_names.hpp"

#include "app/core/action_params.hpp"
#include "app/core/campaign_handler.hpp"
#include "app/core/file_store.hpp"
#include "app/core/profile_documents.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine/json_util.hpp"

#include <cmath>
#include <limits>

namespace plinkora {

using nlohmann::json;

namespace {

constexpr int kShortToast = 1500;
constexpr int kLongToast = 2500;

// A number, or a text holding one (the backend sends some numbers either way).
std::optional<double> numberOf(const json& v) { return engine::readNumber(&v); }

std::optional<double> memberNumber(const json& obj, const char* key) {
    return engine::readNumber(engine::jsonMember(obj, key));
}

// A count the record keeps as a whole number: a value beyond its range is of no use.
std::optional<int> countOf(std::optional<double> v) {
    // Written as a negated range so that NaN, which fails each comparison, is refused too. The
    // bounds lie one beyond the int range and are exclusive: 2147483647.9 passes and is cut to
    // 2147483647, 2147483648 does not. Casting a value outside them would be undefined.
    if (!v || !(*v > std::numeric_limits<int>::min() - 1.0 && *v < std::numeric_limits<int>::max() + 1.0))
        return std::nullopt;
    // The cast drops the fraction, so 3.7 becomes 3.
    return static_cast<int>(*v);
}

std::optional<int> memberCount(const json& obj, const char* key) { return countOf(memberNumber(obj, key)); }

// The backend's user id as a number, whole when it is one (it may come as text).
std::optional<json> idNumber(const std::optional<json>& v) {
    if (!v) return std::nullopt;
    const std::optional<double> n = numberOf(*v);
    if (!n) return std::nullopt;
    // A whole id is stored as a JSON integer, so the text "42" becomes 42 and not 42.0. The 9.0e15
    // limit keeps the conversion exact, as in wireNumber.
    if (std::trunc(*n) == *n && std::fabs(*n) < 9.0e15) return json(static_cast<long long>(*n));
    return json(*n);
}

// A member set to null counts as missing, as the other readers of backend JSON take it.
bool hasMember(const json& obj, const char* key) {
    const json* m = engine::jsonMember(obj, key);
    return m && !m->is_null();
}

// True for both the bare and the JSON-quoted form of a code.
bool isBareOrQuoted(std::string_view body, std::string_view code) { return engine::textIs(body, code); }

// The session members later requests send back: a list, an object or a flag there is no
// session, and storing it would hand it to every later request.
bool hasUsableSession(const json& reply) {
    // A missing or null member passes; only a value of the wrong kind is refused. Callers must ask
    // this before they save the body.
    for (const char* key : {"id", "token"}) {
        const json* m = engine::jsonMember(reply, key);
        if (m && !m->is_null() && !m->is_string() && !m->is_number()) return false;
    }
    return true;
}

} // namespace

// No handler is attached, so pressing the button reports nothing back. A caller that needs the
// request settled does it itself, as onSendScore does.
void ApiClient::banAlert() {
    alert({"¡Te descubrimos!",
           "¡Has sido baneado de Plinkora por hacer trampa!, si tienes dudas escríbenos a " + d_.settings.supportEmail,
           {"Acepto mi culpa"},
           {}});
}

void ApiClient::getParamsOfJson(std::string_view action, const engine::HttpResponse& event) {
    // Tested before the phase, so a transport error counts in whatever phase it arrives, while
    // other events before "ended" are passed over.
    if (event.isError) {
        toast("Se perdió la conexión 33", kLongToast);
        failureOutcome(action);
        return;
    }
    if (event.phase != "ended") return;
    const std::string& body = event.response;
    // A reply that was already decoded is reused. The shared pointer has to stay in scope, because
    // `reply` refers into it during the whole dispatch.
    const std::shared_ptr<const json> decoded = event.json ? event.json : engine::decodeJsonReply(body);
    const json& reply = *decoded;
    // An error page holds "html" and is not JSON: a document linking to .html pages is fine.
    if (body.find("html") != std::string::npos && reply.is_discarded()) {
        if (action == api::GET_CAMPAIGN)
            toast("No se pudo obtener la campaña actual, intentelo mas tarde.", kLongToast);
        failureOutcome(action);
        return;
    }
    // The body is the JSON form of the text, so the quotes belong to the comparison. It is tested
    // before the dispatch because any action can be answered this way, and no handler should take
    // it for a malformed reply.
    if (body == "\"Invalid_Token\"") {
        toast("Actualiza tu perfil", kLongToast);
        forcedLogout();
        return;
    }
    // Handlers with an outcome to report set their flags themselves; those that read fixed codes
    // get the raw body beside or instead of the decoded reply.
    if (action == api::LOGIN)
        onLogin(body, reply);
    else if (action == api::SIGN)
        onSign(body, reply);
    else if (action == api::REGISTER)
        onRegister(body);
    else if (action == api::GET_USER)
        onGetUser(reply);
    else if (action == api::GET_LEADERBOARD)
        onLeaderboard(body, reply);
    else if (action == api::SEND_SCORE)
        onSendScore(body, reply);
    else if (action == api::SEND_SHARE)
        onSendShare(reply);
    else if (action == api::TAKE_LIFE || action == api::PLUS_LIFE)
        onLives(action, reply);
    else if (action == api::CODE_EXCHANGE)
        onCodeExchange(reply);
    else if (action == api::GET_CAMPAIGN)
        onCampaign(body, reply);
    else
        return; // ADD_LEADERBOARD and unknown actions: the reply is not read
    // Cleared only after a handler has run; the early returns above leave the parameters as they
    // were.
    params_.clear();
}

// Also called by handlers when a reply arrived but cannot be used, so the waiting screens see the
// same flags for a lost connection and a bad answer.
void ApiClient::failureOutcome(std::string_view action) {
    SharedState& s = d_.state;
    if (action == api::GET_CAMPAIGN) {
        // ACTION is cleared only while it still names this request, as a newer action may have
        // taken its place.
        isCampaignActive = campaignDocumentFailed(s);
        if (ACTION == api::GET_CAMPAIGN) ACTION.clear();
    } else if (action == api::GET_USER) {
        // The wait ends here as it does on success, with score 0 and "-" for the position.
        s.userData.score = 0;
        s.userData.pos = "-";
        isGetUser = true;
    } else if (action == api::GET_LEADERBOARD) {
        // `isDoneT` as ever, so a wait that only needs the reply to end (the campaign
        // loader) ends; the failure beside it tells the leaderboards the page did not come.
        isDoneT = true;
        isDoneTFailed = true;
        markFailed(api::GET_LEADERBOARD, replying_);
    } else if (action == api::SEND_SCORE) {
        // Dismissed, the score is still unsent: the overlay gives its buttons back to send again.
        const std::uint64_t serial = replying_;
        // The serial is copied into the callback because the alert is answered later, when
        // replying_ may already belong to another reply.
        alert({"Se perdió la conexión 2", "Verifica tu conexión", {"OK"}, [this, serial](int) {
                   scoreSendFailed(serial);
               }});
    } else if (action == api::SEND_SHARE) {
        // A failed share is settled, not marked failed: the wait ends and the share limits keep
        // their values.
        s.shareResponse = true;
        markSettled(api::SEND_SHARE, replying_);
    } else if (action == api::CODE_EXCHANGE) {
        // The empty result is what tells a failure from an answer, since isCode is set in both
        // cases.
        s.result.reset();
        s.isCode = true;
        markSettled(api::CODE_EXCHANGE, replying_);
    } else if (action == api::LOGIN) {
        isLoginFailed = true;
    } else if (action == api::SIGN) {
        isSignFailed = true;
    } else if (action == api::REGISTER) {
        isRegisterFailed = true;
    } else if (action == api::TAKE_LIFE) {
        isTakeLifeFailed = true;
        markFailed(api::TAKE_LIFE, replying_);
    } else if (action == api::PLUS_LIFE) {
        isPlusFailed = true;
        markFailed(api::PLUS_LIFE, replying_);
    }
}

void ApiClient::forcedLogout() {
    // The Facebook flag and the token are touched only if userdata was really removed; the
    // screen's own log-out step runs either way.
    if (d_.files.removeData(doc::userdata)) {
        d_.state.isFacebook = false;
        d_.files.removeData(doc::token);
    }
    if (d_.ui.forcedLogout) d_.ui.forcedLogout();
}

void ApiClient::onLogin(const std::string& body, const json& reply) {
    SharedState& s = d_.state;
    // Compared as raw text before the JSON is looked at: 500 is also a valid JSON number and would
    // otherwise end as an ordinary failed login.
    if (body == "500") {
        banAlert(); // a terminal stop: no outcome to recover from
        return;
    }
    // An undecodable reply, a list or a reply without lives stops here, before anything is written
    // over the kept session.
    if (!hasMember(reply, "lives") || !reply.is_object() || !hasUsableSession(reply)) {
        isLoginFailed = true;
        return;
    }
    // One body serves both documents. The saves come first because the id and the token below are
    // read back from them; a member that cannot be read leaves its field unchanged.
    d_.files.saveData(body, doc::user);
    d_.files.saveData(body, doc::token);
    if (const auto id = idNumber(d_.files.openData("id", doc::user))) s.userData.idAPI = *id;
    if (const auto lives = memberCount(reply, "lives")) s.lives = *lives;
    if (const auto token = d_.files.openData("token", doc::token)) s.userData.token = *token;
    readUserRecord(s.userData, d_.files, doc::userdata);
    // Set last, when the documents and the user record are already filled for whoever waits on it.
    isLogin = true;
}

void ApiClient::onSign(const std::string& body, const json& reply) {
    SharedState& s = d_.state;
    // An empty or null reply is a refusal and only clears isSign; isSignFailed is kept for replies
    // that cannot be used.
    if (body.empty() || isBareOrQuoted(body, "null")) {
        isSign = false;
        return;
    }
    if (!hasMember(reply, "lives")) {
        isSignFailed = true;
        return;
    }
    // Checked before the saves, so an account with an unverified address leaves no session behind.
    if (engine::valueIs(engine::jsonMember(reply, "is_verify_email"), "false")) {
        alert({"¡Verifica tu mail!", "¡", {"Ok"}, {}});
        if (d_.ui.hideActivityIndicator) d_.ui.hideActivityIndicator();
        isSignFailed = true;
        return;
    }
    if (!hasUsableSession(reply)) {
        isSignFailed = true;
        return;
    }
    const FileStore& f = d_.files;
    // The same body is kept under four names. The sessionToken copy is what later LOGIN and
    // REGISTER requests send whole as auth_query.
    for (const auto name : {doc::user, doc::token, doc::userdataSign, doc::sessionToken})
        f.saveData(body, name);
    if (const auto id = idNumber(f.openData("id", doc::user))) s.userData.idAPI = *id;
    if (const auto lives = memberCount(reply, "lives")) s.lives = *lives;
    if (const auto token = f.openData("token", doc::token)) s.userData.token = *token;
    const std::string name = wireText(f.openData("name", doc::userdataSign));
    const std::string email = wireText(f.openData("email", doc::userdataSign));
    s.userData.name = name;
    s.userData.id = wireText(f.openData("facebook_id", doc::userdataSign));
    s.userData.email = email;
    // userdata is written anew with the signed-in name and address and an empty last name. It has
    // to come before readUserRecord, which would otherwise load the previous user's data.
    f.saveData(emailAccountProfile(name, "", email).dump(), doc::userdata);
    readUserRecord(s.userData, f, doc::userdata);
    isSign = true;
}

void ApiClient::onRegister(const std::string& body) {
    // Three outcomes: created, already existing (isRegister false), and any other reply, which
    // counts as a failure. Only the last sets isRegisterFailed.
    if (isBareOrQuoted(body, "100")) {
        toast("Registro exitoso ", kShortToast);
        isRegister = true;
    } else if (isBareOrQuoted(body, "200")) {
        toast("Ya existe el usuario", kShortToast);
        isRegister = false;
    } else {
        toast("Locuras ", kShortToast);
        isRegisterFailed = true;
    }
}

void ApiClient::onGetUser(const json& reply) {
    SharedState& s = d_.state;
    // This check also guards reply["id"] below: indexing a const object with a key it lacks is
    // undefined.
    if (!hasMember(reply, "id")) {
        toast("Error en el servidor", kShortToast);
        failureOutcome(api::GET_USER);
        return;
    }
    // An id of 0, as a number or a text, resets score and position but leaves the lives alone. An
    // id that is no number compares unequal to 0 and takes the other branch.
    if (numberOf(reply["id"]) == 0.0) {
        s.userData.score = 0;
        s.userData.pos = "-";
    } else {
        // Each field is replaced only if the reply brings a usable value, so a partial reply keeps
        // the rest.
        if (const auto v = memberCount(reply, "lives")) s.lives = *v;
        if (const auto v = memberCount(reply, "lives_campaign")) s.livesCampaign = *v;
        if (const auto v = memberNumber(reply, "score")) s.userData.score = *v;
        if (hasMember(reply, "pos")) s.userData.pos = reply["pos"];
        if (hasMember(reply, "lives_enabled"))
            s.showGifts = engine::readFlag(engine::jsonMember(reply, "lives_enabled"));
    }
    isGetUser = true;
}

void ApiClient::onLeaderboard(const std::string& body, const json& reply) {
    // An empty page is a success, not a failure. It returns before the rows are cleared, so those
    // already held stay.
    if (body == "null" || (reply.is_array() && reply.empty())) {
        isDoneT = true;
        markSettled(api::GET_LEADERBOARD, replying_);
        return;
    }
    // The empty list was handled above, which is what makes reply[0] valid. Only the first row is
    // tested here; the loop checks each row again.
    if (!reply.is_array() || !hasMember(reply[0], "pos")) {
        toast("Error en el servidor", kShortToast);
        failureOutcome(api::GET_LEADERBOARD);
        return;
    }
    // Cleared only after the reply has proved usable, so a bad answer does not wipe the rows on
    // screen. When the flag is off, the new rows are added to the held ones.
    if (replyWith_.replacesRows) d_.state.users.clear();
    for (const json& row : reply) {
        // A row without a usable position is skipped, not treated as an error. A position found
        // also proves the row is an object, which row.value() needs or it throws.
        const auto pos = memberCount(row, "pos");
        if (!pos) continue;
        // Keyed by position, so a row for the same place overwrites the earlier one. A missing
        // score or name is stored as null.
        d_.state.users[*pos] = LeaderboardRow{row["pos"], row.value("score", json()), row.value("name", json())};
    }
    isDoneT = true;
    markSettled(api::GET_LEADERBOARD, replying_);
}

void ApiClient::onSendScore(const std::string& body, const json& reply) {
    SharedState& s = d_.state;
    const std::uint64_t serial = replying_; // alerts settle it later, when pressed
    // These codes all end the request as sent, without a message and without touching position or
    // score.
    if (body == "200" || body == "600" || body == "300" || body == "100" || body == "400") {
        scoreSent(serial);
    } else if (body == "500") {
        // The ban notice has no callback, so the score is settled at once instead of on the
        // button.
        banAlert();
        scoreSent(serial);
    } else if (isBareOrQuoted(body, "false")) {
        // The request stays open until the player presses OK, whereas the toast appears at once.
        alert({"Lo sentimos", "La Campaña finalizó, tu puntuación ya no es válida", {"OK"}, [this, serial](int) {
                   scoreSent(serial);
               }});
        toast("Campaña agotada", kShortToast);
    } else if (body == "700") {
        // iOS only informs and settles at once. Elsewhere the score is settled when the button is
        // pressed, after the store page has been opened.
        if (isIos(d_.platform)) {
            alert({"Nueva version", "¡Hemos mejorado Plinkora!", {"OK"}, {}});
            scoreSent(serial);
        } else {
            alert({"¡Oops!",
                   "¡Hemos mejorado Plinkora!, para seguir concursando es necesario que actualices la "
                   "aplicación.",
                   {"OK"},
                   [this, serial](int) {
                       if (d_.ui.openUrl) d_.ui.openUrl(d_.settings.storePageUrl);
                       scoreSent(serial);
                   }});
        }
    } else if (hasMember(reply, "pos")) {
        // The position is kept as the JSON value received, number or text. The limits that follow
        // change only when the reply holds them.
        s.userData.pos = reply["pos"];
        if (const auto v = memberNumber(reply, "score")) s.userData.score = *v;
        if (const auto v = memberNumber(reply, "sharesLimitDay")) s.shareForDay = *v;
        if (const auto v = memberNumber(reply, "sharesLimit")) s.shareForGame = *v;
        if (const auto v = memberNumber(reply, "sharesLimitCampaign")) s.shareForCampaign = *v;
        scoreSent(serial);
    } else {
        // An unrecognised reply gets the same alert as a lost connection, and the score stays
        // unsent.
        failureOutcome(api::SEND_SCORE);
    }
}

void ApiClient::onSendShare(const json& reply) {
    SharedState& s = d_.state;
    if (reply.is_object()) {
        // The member names start with a capital here, unlike those in the SEND_SCORE reply.
        if (const auto v = memberNumber(reply, "SharesLimit")) s.shareForGame = *v;
        if (const auto v = memberNumber(reply, "SharesLimitDay")) s.shareForDay = *v;
        if (const auto v = memberNumber(reply, "SharesLimitCampaign")) s.shareForCampaign = *v;
        if (const auto v = memberCount(reply, "SharesTimer")) s.shareTime = *v;
        // Shares left in this game cancel the waiting time: a limit of 3 with a timer of 60 ends
        // with shareTime 0. It must follow both reads, or the timer just received would put the
        // wait back.
        if (s.shareForGame > 0) s.shareTime = 0;
    }
    // Set even when the reply is no object, so that the wait for a share ends in any case.
    s.shareResponse = true;
    markSettled(api::SEND_SHARE, replying_);
}

void ApiClient::onLives(std::string_view action, const json& reply) {
    SharedState& s = d_.state;
    const bool plus = action == api::PLUS_LIFE;
    // Only a bare JSON number counts; a number sent as text leaves the lives unchanged.
    const std::optional<int> n = reply.is_number() ? countOf(reply.get<double>()) : std::nullopt;
    if (n) {
        s.lives = s.livesCampaign = *n;
        // Adds the amount kept with this reply and not the current `lifes`, which may have changed
        // since the request was sent.
        if (plus) actual_lifes += replyWith_.lifes;
        // A purchase is reported only for a numeric reply and has to come before `buy` is reset
        // below, or it would never be seen.
        if (plus && buy == 1 && d_.ui.trackPurchase) d_.ui.trackPurchase("Life", 0.99);
    }
    // The action counts as done even when the reply held no number; only the lives are left
    // untouched then.
    if (plus) {
        isPlus = true;
        buy = 0;
        lifes = 0;
        markSettled(api::PLUS_LIFE, replying_);
    } else {
        isTakeLife = true;
        markSettled(api::TAKE_LIFE, replying_);
    }
    if (n == -1) alert({"Error", "No Existe el usuario", {"OK"}, {}});
}

void ApiClient::onCodeExchange(const json& reply) {
    SharedState& s = d_.state;
    // Stricter than the other readers: a result sent as text is not accepted.
    const std::optional<double> result =
        hasMember(reply, "result") && reply["result"].is_number() ? numberOf(reply["result"]) : std::nullopt;
    // The result must be whole and fit an int, so 3.5 fails. The earlier result is then dropped by
    // failureOutcome instead of being mistaken for this answer.
    if (!result || std::trunc(*result) != *result || !countOf(result)) {
        failureOutcome(api::CODE_EXCHANGE);
        return;
    }
    s.result = countOf(result);
    // Only 100 changes the grant fields; any other result is stored and left for the screen to
    // read.
    if (*s.result == 100) {
        // A grant the reply leaves out keeps the field as it was; one that is no number is none.
        const auto param = memberNumber(reply, "param");
        if (hasMember(reply, "param")) s.var = param;
        if (param && d_.state.actualGame == "blipdash") {
            // One less than the grant is added: param 3 with 2 campaign lives gives 3 - 1 + 2 = 4.
            // The sum is made in double, so it cannot overflow, and a total outside the int range
            // leaves the lives as they were.
            if (const auto grown = countOf(std::trunc(*param) - 1 + s.livesCampaign)) s.livesCampaign = *grown;
        }
        const std::string bonus =
            hasMember(reply, "bonus_text") ? wireText(engine::jsonMember(reply, "bonus_text")) : "";
        // Without a bonus text both prize fields are emptied, so an earlier code's prize does not
        // show again. With one, a reply that has no `premio` keeps the previous prize name.
        if (bonus.empty()) {
            s.premio.clear();
            s.codeTxt.clear();
        } else {
            if (hasMember(reply, "premio")) s.premio = wireText(engine::jsonMember(reply, "premio"));
            s.codeTxt = bonus;
        }
    }
    // Raised after all the fields above are filled, since it is the signal that the answer can be
    // read.
    s.isCode = true;
    markSettled(api::CODE_EXCHANGE, replying_);
}

void ApiClient::onCampaign(const std::string& body, const json& reply) {
    // A body that is not JSON goes down the same path as a failed download; otherwise the document
    // is applied to the shared state. Either way the returned value decides whether a campaign is
    // active.
    isCampaignActive = reply.is_discarded() ? campaignDocumentFailed(d_.state)
                                            : applyCampaignDocument(d_.state, body, reply, d_.files);
    // Only while it is still current: a newer action must not be erased.
    if (ACTION == api::GET_CAMPAIGN) ACTION.clear();
}

} // namespace plinkora
