// The Facebook link: log-in, profile, picture, the 30-day rule and the feed post.
#include "app/core/facebook_link.hpp"

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine/crypto.hpp"
#include "engine/files.hpp"
#include "engine/json_util.hpp"
#include "engine/log.hpp"

namespace plinkora {

namespace {

using nlohmann::json;

// Joined by commas, this is the "fields" value of the profile request; the members read back in
// onProfile and checkFacebookDays are all named here, so a member dropped from the list would read
// as absent there.
constexpr std::string_view kProfileFields = "id,name,first_name,middle_name,last_name,gender,email";

// Profile values come from outside: a control byte must not forge another log line.
void log(std::string text) {
    // The cast matters where char is signed: the bytes of an accented letter in UTF-8 would be
    // negative, compare below 0x20 and be turned into question marks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    engine::logLine("FACEBOOK-----> " + text);
}

// A profile member as text: texts as they are, numbers in decimal; absent otherwise.
std::optional<std::string> member(const json& object, const char* key) {
    return engine::readScalarText(engine::jsonMember(object, key));
}

// onProfile and checkFacebookDays both take the last name from here, so a restored user gets the
// same last name, and with it the same picture file name, as at log-in. The middle name stands in
// only when there is no last name.
std::string lastNameOf(const json& profile) {
    if (auto v = member(profile, "last_name")) return *v;
    if (auto v = member(profile, "middle_name")) return *v;
    return "";
}

// A date document as a number: decimal text with nothing else around it but blanks.
std::optional<double> numberDocument(const FileStore& files, std::string_view name) {
    const auto text = files.openData2(name);
    if (!text) return std::nullopt;
    // The view points into `text`, so trimming copies nothing, and `text` has to stay alive until
    // the parse below. " 12\n" is parsed as "12".
    std::string_view t = *text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return engine::parseNumberText(t);
}

} // namespace

// The parts are joined without separators: "Ana", "Ruiz" and id "12" give "AnaRuiz12.png". The
// name check runs on the finished name, since these parts come from the profile and may hold
// characters a file name cannot take.
std::optional<std::string> profilePictureName(const UserData& user) {
    const std::string name = user.name + user.lastName + user.id.value_or("") + ".png";
    if (!engine::isSafeName(name)) return std::nullopt;
    return name;
}

double facebookDayCount(const engine::CalendarDate& run, double lastDay, double lastMonth, double lastYear) {
    // From day 20 of month 1 to day 15 of month 2 in one year this gives -5 + 30 = 25, below the
    // limit. From 20 December to 5 January it gives -15 - 330 + 390 = 45, past it. The differences
    // are taken part by part, so a single one may be negative.
    return (run.day - lastDay) + 30 * (run.month - lastMonth) + 390 * (run.year - lastYear);
}

FacebookLink::FacebookLink(Deps deps) : d_(std::move(deps)) {}

void FacebookLink::alert(std::string title, std::string text, std::function<void(int)> onButton) {
    // With no alert function set the message is dropped, and `onButton` is then never called, so
    // nothing essential may depend on it.
    if (!d_.alert) return;
    d_.alert(AlertSpec{std::move(title), std::move(text), {"OK"}, std::move(onButton)});
}

bool FacebookLink::checkFacebookDays() {
    const auto d0 = numberDocument(d_.files, doc::lastDay);
    const auto m0 = numberDocument(d_.files, doc::lastMonth);
    const auto y0 = numberDocument(d_.files, doc::lastYear);
    // A missing or unreadable date counts as expired, which is how onProfile forces a new log-in
    // by removing the dates. A count of 29 still restores the account, 30 does not. Returning here
    // leaves the user record and `isFacebook` untouched.
    if (!d0 || !m0 || !y0 || facebookDayCount(d_.runDate, *d0, *m0, *y0) >= 30) return true;

    // Text that is missing or not JSON becomes an empty object, so the lookups below simply find
    // nothing.
    const json profile = d_.files.openDocumentJson(doc::userdata).value_or(json::object());
    UserData& user = d_.state.userData;
    if (auto v = member(profile, "first_name")) user.name = *v;
    user.lastName = lastNameOf(profile);
    if (auto v = member(profile, "id")) user.id = *v;
    if (auto v = member(profile, "email")) user.email = *v;
    // The token and its expiry are not part of the profile; onLogin stored them as documents of
    // their own. Both are assigned even when absent, so the record mirrors what is on disk.
    user.sessionToken = d_.files.openData2(doc::sessionToken);
    user.sessionExpiry = d_.files.openData2(doc::sessionExpiry);
    user.gender = member(profile, "gender").value_or("-");
    d_.state.isFacebook = true;
    return false;
}

// Each failure of the log-in chain ends here, so a waiting screen has one flag to poll whichever
// step stopped it. `isFacebook` is not changed.
void FacebookLink::loginFailed(std::string_view why) {
    log("login ended without an account: " + std::string(why));
    isFacebookFailed = true;
}

void FacebookLink::loginUser() {
    // Cleared before the request goes out, so that a failure left from an earlier attempt is not
    // taken for the result of this one.
    isFacebookFailed = false;
    log("login");
    d_.facebook.login(d_.settings.KEY.FACEBOOK_ID, {"user_friends", "email", "user_birthday"}, scope_,
                      [this](const engine::FacebookLoginEvent& ev) { onLogin(ev); });
}

// Second step of the log-in: it stores the session, then asks for the profile. The log-in is not
// complete yet, because `isFacebook` is set only at the end of onProfile.
void FacebookLink::onLogin(const engine::FacebookLoginEvent& ev) {
    using Phase = engine::FacebookLoginEvent::Phase;
    if (ev.phase == Phase::loginCancelled) return loginFailed("cancelled");
    if (ev.phase == Phase::loginFailed) return loginFailed("failed");
    // An event that is neither cancelled nor failed may still carry no token, and without one
    // there is no session to store or use.
    if (ev.token.empty()) return loginFailed("no access token");

    // The expiry is turned into text once, so the record and the document hold the same
    // characters, and checkFacebookDays can read the document back as plain text.
    const std::string expiry = std::to_string(ev.expiry);
    d_.state.userData.sessionToken = ev.token;
    d_.state.userData.sessionExpiry = expiry;
    d_.files.saveData(ev.token, doc::sessionToken);
    d_.files.saveData(expiry, doc::sessionExpiry);
    log("logged in; asking for the profile");
    d_.facebook.request("me", "GET", {{"fields", std::string(kProfileFields)}}, scope_,
                        [this](const engine::GraphReply& reply) { onProfile(reply); });
}

void FacebookLink::onProfile(const engine::GraphReply& reply) {
    if (reply.isError) return loginFailed("the profile request failed");
    // A static null value gives the reference something to bind to when the reply has no JSON; no
    // member is found in it, so such a reply ends in the missing id case below. Neither branch
    // copies the profile.
    static const json none;
    const json& profile = reply.json ? *reply.json : none;
    const auto id = member(profile, "id");
    if (!id) {
        alert("¡Oops!", "¡Hola! Facebook no está dando los permisos para acceder a la applicación");
        return loginFailed("no id in the profile");
    }

    // The reply is stored as received, for checkFacebookDays to decode at a later start. This
    // comes after the id check, so a reply without an id does not replace the profile already
    // stored.
    d_.files.saveData(reply.response, doc::userdata);
    UserData& user = d_.state.userData;
    user.id = *id;
    user.lastName = lastNameOf(profile);
    user.gender = member(profile, "gender").value_or("-");

    // The full name stands in when there is no first name; only when both are missing does the
    // log-in fail.
    auto name = member(profile, "first_name");
    if (!name) name = member(profile, "name");
    if (!name) {
        // The profile now stored has no name: dates of an earlier log-in must not let the
        // next start restore it, so it logs in again.
        for (const auto d : {doc::lastDay, doc::lastMonth, doc::lastYear})
            d_.files.removeData(d);
        alert("¡Oops!", "¡Hola! Facebook no está dando los permisos para acceder a tu nombre");
        return loginFailed("no name in the profile");
    }
    user.name = *name;

    // The dates are written only once an id and a name are known. They start the 30-day period
    // during which checkFacebookDays restores the account without a log-in.
    d_.files.saveNumber(d_.runDate.day, doc::lastDay);
    d_.files.saveNumber(d_.runDate.month, doc::lastMonth);
    d_.files.saveNumber(d_.runDate.year, doc::lastYear);

    // Must follow the assignments of id, last name and name, because the picture's file name is
    // built from the user record. The download runs on its own: its failure shows an alert but
    // does not undo the log-in.
    downloadPicture(*id);

    if (const auto email = member(profile, "email")) {
        user.email = *email;
    } else {
        // A missing email does not fail the log-in: the player is told to add it in the next step,
        // and the second message opens once the first is answered.
        alert("¡Oops!",
              "¡Hola! Facebook no está dando los permisos para tu correo, por ello es de suma importacia que lo "
              "añadas en el siguiente paso para poder participar por los premios. ¡Gracias!",
              [this](int) {
                  alert("Posibles soluciones", "1.-Verifique que su cuenta , para no limitar su correo ó 2.-Cambie "
                                               "el correo de facebook en caso de que este reportado como spam");
              });
    }
    d_.state.isFacebook = true;
    log("profile stored");
}

void FacebookLink::downloadPicture(const std::string& id) {
    const auto name = profilePictureName(d_.state.userData);
    if (!name) {
        log("no profile picture: the name cannot be a file name");
        return;
    }
    // A stored picture is not fetched again. Since the file name holds the names and the id, a
    // changed name or another account leads to a new download.
    if (d_.files.doesFileExist(*name)) return;
    const HttpSettings& h = d_.settings.http;
    engine::HttpLimits limits{h.connectTimeoutMs, h.downloadTimeoutMs, h.maxRedirects, h.maxReplyBytes};
    std::string base = d_.settings.facebookGraphUrl;
    // Trailing slashes are removed so that the join below puts exactly one between the address and
    // the id.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // The id goes into the path: encoded, it cannot reach another address.
    const std::string url = base + "/" + engine::crypto::percentEncodeRfc3986(id) + "/picture?width=200&height=200";
    // The callback holds its own copy of the file name, because the local one is gone by the time
    // the reply arrives.
    d_.http.download(url, d_.files.documents(), *name, limits, scope_,
                     [this, file = *name](const engine::HttpResponse& r) {
                         if (!r.isError && r.status >= 200 && r.status < 300) {
                             log("profile picture saved as " + file);
                             return;
                         }
                         log("profile picture download failed");
                         alert("Network Error", "Download of profile picture failed, please check your network "
                                                "connection");
                     });
}

void FacebookLink::postMessage() {
    // Marks a post as waiting before the log-in starts; onPost takes the mark and opens the feed
    // dialog only if it was there. Publishing needs its own permission, hence a second log-in.
    fbCommand = std::string(POST_MSG);
    log("post");
    d_.facebook.login(d_.settings.KEY.FACEBOOK_ID, {"publish_actions"}, scope_,
                      [this](const engine::FacebookLoginEvent& ev) { onPost(ev); });
}

void FacebookLink::onPost(const engine::FacebookLoginEvent& ev) {
    const bool pending = fbCommand == POST_MSG;
    // The mark is used up whatever the outcome, so another successful log-in event for the same
    // post does not open a second dialog.
    fbCommand.reset();
    if (ev.phase != engine::FacebookLoginEvent::Phase::login || ev.token.empty()) {
        log("publishing log-in did not succeed");
        // The failure is reported through the same two flags as the end of the dialog, so the
        // polling screen does not wait for a dialog that never opens.
        fail = true;
        responseMSG = true;
        return;
    }
    if (!pending) return;
    d_.facebook.showFeedDialog(feedParams(), scope_, [this](const engine::FeedDialogResult& result) {
        // Only a result address holding the success marker counts as posted; a result without an
        // address is reported as a failure.
        const bool posted = result.url && result.url->find("fbconnect://success") != std::string::npos;
        log(posted ? "posted" : "not posted");
        fail = !posted;
        responseMSG = true;
    });
}

engine::FeedDialogParams FacebookLink::feedParams() const {
    const SharedState& s = d_.state;
    // A brand post needs all three: the brand switch, a campaign place and a text place. If one is
    // missing, the default text is used without a log line.
    if (s.isBrand.value_or(false) && s.positionTable && s.pos) {
        const auto& campaigns = s.json.campaign;
        const int r = *s.positionTable, p = *s.pos;
        // Both places count from 1, so `positionTable` 2 and `pos` 1 pick
        // campaigns[1].social_fb[0]. The test for at least 1 comes before the cast, as a negative
        // value would turn into a huge unsigned one.
        if (r >= 1 && static_cast<std::size_t>(r) <= campaigns.size()) {
            const auto& texts = campaigns[static_cast<std::size_t>(r - 1)].social_fb;
            if (p >= 1 && static_cast<std::size_t>(p) <= texts.size()) {
                const FacebookShareText& e = texts[static_cast<std::size_t>(p - 1)];
                const std::string landing = e.urllanding.value_or("");
                // The landing address fills two of the dialog's fields, as in the default below.
                // Absent members become empty texts instead of falling back to the default ones.
                return {landing, e.shareimg.value_or(""), e.titulo.value_or(""), landing, e.description.value_or("")};
            }
        }
        log("no such share text; posting the default one");
    }
    return {s.landingPage, s.shareImage, s.fb_title, s.landingPage, s.fb_message};
}

} // namespace plinkora
