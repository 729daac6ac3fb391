// The Facebook link over the fake social service and the scripted transport: the 30-day
// rule, the profile and what it writes, log-ins that end without an account, the
// profile picture, the log lines, and the feed post.
#include "app/core/facebook_link.hpp"

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"

#include "engine_test/log_capture.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using engine::ScriptedReply;
using LoginAnswer = engine::FacebookControl::LoginAnswer;

// The fake social service hands out this token at log-in, so the tests can look for it in the
// session document and search the log lines for it.
constexpr const char* kToken = "EAAGfbSessionTokenValue123";
// Has every requested field except middle_name. The accented last name also ends up in the
// picture's file name.
constexpr const char* kFullProfile = R"({"id":"10150000000000001","name":"Ana López","first_name":"Ana",)"
                                     R"("last_name":"López","gender":"female","email":"ana.lopez@example.com"})";

// Takes the day first, then the month and the year, the same order in which facebookDayCount takes
// its stored date.
engine::CalendarDate date(int day, int month, int year) {
    engine::CalendarDate d;
    d.day = day;
    d.month = month;
    d.year = year;
    return d;
}

// Members are built in declaration order and destroyed in reverse. eng_ must therefore stay above
// facebook_, which is constructed from it, and link_ below the state, the stores and the services
// it works on, so that the link goes first.
class FacebookLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
        auto t = std::make_unique<engine::ScriptedTransport>();
        // The raw pointer is taken before the move, because http_ owns the transport afterwards.
        // It stays valid only as long as that Http object does.
        transport_ = t.get();
        http_ = std::make_unique<engine::Http>(std::move(t));
        // HTTP work moves on only when a frame runs its network phase, so a test has to call
        // frames() before it looks at the outcome of a request.
        eng_.addFrameHook(
            engine::FramePhase::network, [this] { http_->poll(); }, scope_);
        settings_.KEY.FACEBOOK_ID = "100000000000001";
        settings_.facebookGraphUrl = "https://graph.test/";
        // These two values mark fields that a log-in left alone: a profile without a name must
        // leave "New User", and one without an e-mail must leave "device-42".
        state_.userData.name = "New User";
        state_.userData.email = "device-42";
        state_.fb_title = "Plinkora";
        state_.landingPage = "https://plinkora.test/";
        state_.shareImage = "https://plinkora.test/share.png";
        state_.fb_message = "¡Juega!";
        // This run date is the source of the "14", "4" and "2026" that later tests expect in the
        // date documents. The call comes last because makeLink dereferences http_.
        makeLink(date(14, 4, 2026));
    }

    // Replaces the link but keeps state_ and the stored documents, so calling it again with
    // another date plays a later start of the app. Alerts are not shown; the callback appends them
    // to alerts_ in the order they are raised.
    void makeLink(engine::CalendarDate run) {
        link_ = std::make_unique<FacebookLink>(
            FacebookLink::Deps{state_, files_, settings_, facebook_, *http_, run,
                               [this](AlertSpec a) { alerts_.push_back(std::move(a)); }});
    }
    void frames(int n = 3) { eng_.runFrames(n); }
    // Logs in and answers the profile request with `profile`.
    void loginWith(const std::string& profile) {
        // The order matters: the profile request goes out only after the log-in answer has been
        // delivered, so frames must run between the two answers. The last frames deliver the
        // profile. A failed ASSERT here leaves only this helper, and the calling test carries on.
        link_->loginUser();
        ASSERT_TRUE(facebook_.answerLogin(LoginAnswer::login));
        frames();
        ASSERT_TRUE(facebook_.answerGraph(engine::FakeFacebook::jsonReply(profile)));
        frames();
    }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> out;
        for (const auto& a : alerts_)
            out.push_back(a.title);
        return out;
    }

    engine::Engine eng_;
    engine::Scope scope_;
    engine::testing::TempFolder root_{"plk-facebook"};
    FileStore files_;
    engine::ScriptedTransport* transport_ = nullptr;
    std::unique_ptr<engine::Http> http_;
    // The number is the session expiry handed out with the token; the tests expect it back as the
    // text "1798000000" in the sessionExpiry document.
    engine::FakeFacebook facebook_{eng_, kToken, 1798000000};
    Settings settings_;
    SharedState state_;
    std::unique_ptr<FacebookLink> link_;
    std::vector<AlertSpec> alerts_;
    engine::testing::LogCapture log_;
};

// Each row stores a last log-in date, starts a link on its run date and checks whether
// checkFacebookDays asks for a new log-in or restores the stored profile and session instead.
TEST_F(FacebookLinkTest, ThirtyDayRuleCountsMonthsAsThirtyAndYearsAsThreeHundredNinety) {
    struct Row {
        const char* what;
        // No value means that the document is absent. An empty string is different: the document
        // is written, with nothing in it.
        std::optional<std::string> day, month, year;
        engine::CalendarDate run;
        bool logInAgain;
    };
    // The count is days plus 30 per month plus 390 per year, and 30 or more asks for a new log-in.
    // 15 March to 14 April gives 30 - 1 = 29, which still restores; one day later gives 30. A
    // clock set back from 20 June to 1 January gives -19 - 150 = -169, which also restores. A date
    // part that is missing or not wholly a number asks for a log-in.
    const std::vector<Row> rows = {
        {"15 March to 14 April", "15", "3", "2026", date(14, 4, 2026), false},
        {"15 March to 15 April", "15", "3", "2026", date(15, 4, 2026), true},
        {"31 December to 1 January", "31", "12", "2025", date(1, 1, 2026), true},
        {"the clock set back", "20", "6", "2026", date(1, 1, 2026), false},
        {"same day", "14", "4", "2026", date(14, 4, 2026), false},
        {"no day document", std::nullopt, "4", "2026", date(14, 4, 2026), true},
        {"no year document", "14", "4", std::nullopt, date(14, 4, 2026), true},
        {"a day that is not a number", "catorce", "4", "2026", date(14, 4, 2026), true},
        {"a month with trailing text", "14", "4x", "2026", date(14, 4, 2026), true},
        {"an empty year", "14", "4", "", date(14, 4, 2026), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        state_ = SharedState{};
        // Starting values that differ from the stored profile show whether a restore took place.
        // The "x" must turn into "-", the value for a profile without a gender.
        state_.userData.name = "New User";
        state_.userData.gender = "x";
        // With no last_name in the profile, the middle name is expected as the last name. The
        // profile and session are stored for every row, so only the dates decide the outcome.
        files_.saveData(R"({"id":"777","first_name":"Eva","middle_name":"María","email":"eva@example.com"})",
                        doc::userdata);
        files_.saveData("stored-session", doc::sessionToken);
        files_.saveData("1799999999", doc::sessionExpiry);
        // The pairs point at the row's own optionals, so below *value is the optional and **value
        // its text. A document without a value has to be removed, since an earlier row may have
        // written it.
        const std::pair<const std::optional<std::string>*, std::string_view> docs[] = {
            {&r.day, doc::lastDay}, {&r.month, doc::lastMonth}, {&r.year, doc::lastYear}};
        for (const auto& [value, name] : docs) {
            if (*value)
                files_.saveData(**value, name);
            else
                files_.removeData(name);
        }
        // The run date is handed over only at construction, so each row needs a new link.
        makeLink(r.run);
        EXPECT_EQ(link_->checkFacebookDays(), r.logInAgain);
        EXPECT_EQ(state_.isFacebook, !r.logInAgain);
        if (r.logInAgain) {
            EXPECT_EQ(state_.userData.name, "New User");
            EXPECT_FALSE(state_.userData.sessionToken);
        } else {
            EXPECT_EQ(state_.userData.name, "Eva");
            EXPECT_EQ(state_.userData.lastName, "María");
            EXPECT_EQ(state_.userData.id, "777");
            EXPECT_EQ(state_.userData.email, "eva@example.com");
            EXPECT_EQ(state_.userData.gender, "-");
            EXPECT_EQ(state_.userData.sessionToken, "stored-session");
            EXPECT_EQ(state_.userData.sessionExpiry, "1799999999");
        }
    }
    // The new year step in numbers: 1 - 31 = -30 days, (1 - 12) * 30 = -330 for the months and
    // +390 for the year make 30. One real day therefore reaches the limit.
    EXPECT_EQ(facebookDayCount(date(1, 1, 2026), 31, 12, 2025), 30);
}

// Runs a whole log-in for each profile and compares the record, the alerts and the documents. The
// rows show how far the link gets before it gives up: the id is needed first, then a name, while a
// missing e-mail only raises an alert.
TEST_F(FacebookLinkTest, ProfileAnswersFillTheRecordAndTheDocuments) {
    struct Row {
        const char* what;
        std::string profile;
        bool account;
        std::vector<std::string> alerts;
        std::string name, lastName, gender, email;
        bool userdataWritten, datesWritten;
        // Null where the alert's wording is not compared in this test.
        const char* alertText = nullptr;
    };
    constexpr const char* kNoId = "¡Hola! Facebook no está dando los permisos para acceder a la applicación";
    constexpr const char* kNoName = "¡Hola! Facebook no está dando los permisos para acceder a tu nombre";
    // Without an id nothing of the profile is kept, and an error body counts as such a profile.
    // With an id but no name, the last name, the gender and the userdata document are already
    // written, but no dates and no account follow. That row also lacks an e-mail, yet only the
    // name alert appears.
    const std::vector<Row> rows = {
        {"complete", kFullProfile, true, {}, "Ana", "López", "female", "ana.lopez@example.com", true, true},
        {"middle name, no gender",
         R"({"id":"2","first_name":"Luis","middle_name":"Ángel","email":"l@x.mx"})",
         true,
         {},
         "Luis",
         "Ángel",
         "-",
         "l@x.mx",
         true,
         true},
        {"name only",
         R"({"id":"3","name":"Solo Nombre","email":"s@x.mx"})",
         true,
         {},
         "Solo Nombre",
         "",
         "-",
         "s@x.mx",
         true,
         true},
        {"no e-mail",
         R"({"id":"4","first_name":"Rosa","last_name":"Paz"})",
         true,
         {"¡Oops!"},
         "Rosa",
         "Paz",
         "-",
         "device-42",
         true,
         true},
        {"no id",
         R"({"first_name":"Nadie","email":"n@x.mx"})",
         false,
         {"¡Oops!"},
         "New User",
         "",
         "",
         "device-42",
         false,
         false,
         kNoId},
        {"no name",
         R"({"id":"5","last_name":"Sin"})",
         false,
         {"¡Oops!"},
         "New User",
         "Sin",
         "-",
         "device-42",
         true,
         false,
         kNoName},
        {"an error answer",
         R"({"error":{"message":"bad token"}})",
         false,
         {"¡Oops!"},
         "New User",
         "",
         "",
         "device-42",
         false,
         false,
         kNoId},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Record, flag, alerts and documents go back to a known start, so that nothing left by the
        // row before can pass for this row's result.
        state_.userData = UserData{};
        state_.userData.name = "New User";
        state_.userData.email = "device-42";
        state_.isFacebook = false;
        alerts_.clear();
        for (auto d : {doc::userdata, doc::lastDay, doc::lastMonth, doc::lastYear, doc::sessionToken})
            files_.removeData(d);
        // A log-in that yields an account also requests the profile picture. Answering every
        // request keeps a failed download from adding its own alert to the lists compared below.
        transport_->addRule([](const engine::RecordedRequest&) { return true; }, ScriptedReply::ok("PNG"), true);

        loginWith(r.profile);
        // The fake keeps the calls of earlier rows too, so the newest entry is the one to check.
        ASSERT_EQ(facebook_.logins().back().permissions,
                  (std::vector<std::string>{"user_friends", "email", "user_birthday"}));
        EXPECT_EQ(facebook_.logins().back().appId, "100000000000001");
        EXPECT_EQ(facebook_.graphRequests().back().path, "me");
        EXPECT_EQ(facebook_.graphRequests().back().params,
                  (engine::GraphParams{{"fields", "id,name,first_name,middle_name,last_name,gender,email"}}));

        EXPECT_EQ(state_.isFacebook, r.account);
        EXPECT_EQ(link_->isFacebookFailed, !r.account);
        EXPECT_EQ(alertTitles(), r.alerts);
        if (r.alertText) {
            ASSERT_EQ(alerts_.size(), 1u);
            EXPECT_EQ(alerts_[0].text, r.alertText);
            EXPECT_EQ(alerts_[0].buttons, std::vector<std::string>{"OK"});
        }
        EXPECT_EQ(state_.userData.name, r.name);
        EXPECT_EQ(state_.userData.lastName, r.lastName);
        EXPECT_EQ(state_.userData.gender, r.gender);
        EXPECT_EQ(state_.userData.email, r.email);
        // The session is stored as soon as the log-in succeeds, so these checks hold even for rows
        // whose profile gives no account.
        EXPECT_EQ(files_.openData2(doc::sessionToken), kToken);
        EXPECT_EQ(files_.openData2(doc::sessionExpiry), "1798000000");
        EXPECT_EQ(state_.userData.sessionToken, kToken);
        // The document holds the reply's text exactly as it arrived, not a rebuilt form of it.
        EXPECT_EQ(files_.openData2(doc::userdata), r.userdataWritten ? std::optional(r.profile) : std::nullopt);
        EXPECT_EQ(files_.openData2(doc::lastDay), r.datesWritten ? std::optional<std::string>("14") : std::nullopt);
        EXPECT_EQ(files_.openData2(doc::lastMonth), r.datesWritten ? std::optional<std::string>("4") : std::nullopt);
        EXPECT_EQ(files_.openData2(doc::lastYear), r.datesWritten ? std::optional<std::string>("2026") : std::nullopt);
    }
}

TEST_F(FacebookLinkTest, MissingEmailShowsBothAlertsInTurnAndStillLogsIn) {
    loginWith(R"({"id":"4","first_name":"Rosa"})");
    EXPECT_TRUE(state_.isFacebook);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].text, "¡Hola! Facebook no está dando los permisos para tu correo, por ello es de suma "
                               "importacia que lo añadas en el siguiente paso para poder participar por los premios. "
                               "¡Gracias!");
    EXPECT_EQ(alerts_[0].buttons, std::vector<std::string>{"OK"});
    ASSERT_TRUE(alerts_[0].onButton);
    // Stands for pressing the only button. The second alert is raised from this callback, so until
    // then the list holds just one.
    alerts_[0].onButton(0);
    ASSERT_EQ(alerts_.size(), 2u);
    EXPECT_EQ(alerts_[1].title, "Posibles soluciones");
    EXPECT_EQ(alerts_[1].text, "1.-Verifique que su cuenta , para no limitar su correo ó 2.-Cambie el correo de "
                               "facebook en caso de que este reportado como spam");
}

TEST_F(FacebookLinkTest, AProfileWithoutANameMakesTheNextStartLogInAgain) {
    // A log-in a few days earlier left its dates; the new profile has no name.
    transport_->addRule([](const engine::RecordedRequest&) { return true; }, ScriptedReply::ok("PNG"), true);
    makeLink(date(10, 4, 2026));
    loginWith(kFullProfile);
    // Proves that the first log-in did write its dates; otherwise their absence further down would
    // say nothing about the second log-in.
    ASSERT_EQ(files_.openData2(doc::lastDay), "10");
    state_.isFacebook = false;
    loginWith(R"({"id":"5","last_name":"Sin"})");
    EXPECT_TRUE(link_->isFacebookFailed);
    EXPECT_EQ(files_.openData2(doc::userdata), R"({"id":"5","last_name":"Sin"})");
    for (auto d : {doc::lastDay, doc::lastMonth, doc::lastYear})
        EXPECT_FALSE(files_.openData2(d));

    // Only two days after the first log-in. Had its dates been left in place, the count would be
    // 12 - 10 = 2 and the nameless profile would be restored.
    makeLink(date(12, 4, 2026));
    EXPECT_TRUE(link_->checkFacebookDays());
    EXPECT_FALSE(state_.isFacebook);
}

// Covers the ends that come before any profile is read. They set the failure flag silently, unlike
// a profile without an id, which also raises an alert.
TEST_F(FacebookLinkTest, LogInsThatEndWithoutAnAccountPublishAFailure) {
    struct Row {
        const char* what;
        std::optional<LoginAnswer> answer;
        bool graphFails;
    };
    for (const Row& r : std::vector<Row>{{"cancelled", LoginAnswer::cancel, false},
                                         {"failed", LoginAnswer::fail, false},
                                         {"profile request failed", LoginAnswer::login, true}}) {
        SCOPED_TRACE(r.what);
        // Cleared by hand so that the flag seen at the end of the row was set by this row.
        link_->isFacebookFailed = false;
        link_->loginUser();
        facebook_.answerLogin(*r.answer);
        frames();
        if (r.graphFails) {
            // A reply marked as an error means the request itself failed. A normal reply whose
            // body holds an "error" object is read as a profile without an id instead.
            engine::GraphReply failed;
            failed.isError = true;
            ASSERT_TRUE(facebook_.answerGraph(failed));
            frames();
        }
        EXPECT_TRUE(link_->isFacebookFailed);
        EXPECT_FALSE(state_.isFacebook);
        EXPECT_TRUE(alerts_.empty());
        EXPECT_FALSE(files_.openData2(doc::userdata));
    }
    // A new log-in starts without the old failure.
    link_->loginUser();
    // Read without running a frame, so loginUser itself has to clear the flag.
    EXPECT_FALSE(link_->isFacebookFailed);
}

// A Graph reply nested past the JSON limit has no profile in it: the no-id alert, no account.
TEST_F(FacebookLinkTest, ADeeplyNestedProfileIsNoProfile) {
    // The brackets balance and the id and first name are present, so the nesting depth is the only
    // reason to reject this text.
    const std::string deep = std::string(R"({"id":"10150000000000001","first_name":"Ana","x":)") +
                             std::string(20000, '[') + std::string(20000, ']') + "}";
    loginWith(deep);
    EXPECT_TRUE(link_->isFacebookFailed);
    EXPECT_FALSE(state_.isFacebook);
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"¡Oops!"});
    EXPECT_EQ(alerts_[0].text, "¡Hola! Facebook no está dando los permisos para acceder a la applicación");
    EXPECT_FALSE(files_.openData2(doc::userdata));
}

TEST_F(FacebookLinkTest, ProfilePictureIsFetchedOnceUnderASafeNameAndFailuresAlert) {
    struct Row {
        const char* what;
        std::string profile;
        std::optional<ScriptedReply> reply; // none: nothing may be requested
        std::optional<std::string> file;
        bool alert;
    };
    // The file name is first name, last name and id followed by ".png". The last row would give
    // "../etc9.png", which leads out of the folder; the link then skips the download without an
    // alert and still logs in.
    const std::vector<Row> rows = {
        {"stored", kFullProfile, ScriptedReply::ok("PNGDATA"), "AnaLópez10150000000000001.png", false},
        {"not found", R"({"id":"9","first_name":"Eli","last_name":"Ruiz","email":"e@x.mx"})",
         ScriptedReply::ok("no such user", 404), std::nullopt, true},
        {"transport failure", R"({"id":"9","first_name":"Eli","last_name":"Ruiz","email":"e@x.mx"})",
         ScriptedReply::failure(), std::nullopt, true},
        {"a name that is a path", R"({"id":"9","first_name":"..","last_name":"/etc","email":"e@x.mx"})", std::nullopt,
         std::nullopt, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        alerts_.clear();
        transport_->clearRequests();
        // Must be queued before the log-in, because the picture request can go out during the
        // frames that loginWith runs.
        if (r.reply) transport_->queueReply(*r.reply);
        loginWith(r.profile);
        frames();
        EXPECT_TRUE(state_.isFacebook);
        if (!r.reply) {
            EXPECT_TRUE(transport_->requests().empty());
        } else {
            ASSERT_EQ(transport_->requests().size(), 1u);
            // The base address from the settings already ends in a slash, so the id follows it
            // directly.
            EXPECT_EQ(transport_->requests()[0].url,
                      "https://graph.test/" + *state_.userData.id + "/picture?width=200&height=200");
        }
        if (r.file) {
            EXPECT_EQ(profilePictureName(state_.userData), r.file);
            EXPECT_EQ(files_.openFile(*r.file), "PNGDATA");
        }
        EXPECT_EQ(alertTitles(), r.alert ? std::vector<std::string>{"Network Error"} : std::vector<std::string>{});
        if (r.alert) {
            EXPECT_EQ(alerts_[0].text, "Download of profile picture failed, please check your network connection");
        }
    }
    // Once stored, a later log-in of the same name fetches nothing.
    transport_->clearRequests();
    loginWith(kFullProfile);
    frames();
    EXPECT_TRUE(transport_->requests().empty());
}

TEST_F(FacebookLinkTest, LogLinesCarryThePrefixAndNeverTheToken) {
    transport_->queueReply(ScriptedReply::ok("PNG"));
    loginWith(kFullProfile);
    frames();
    // Guards the loop against passing on an empty log: at least one line must start with the
    // prefix.
    std::size_t prefixed = 0;
    for (const auto& l : log_.lines) {
        EXPECT_EQ(l.find(kToken), std::string::npos) << l;
        if (l.rfind("FACEBOOK----->", 0) == 0) ++prefixed;
    }
    EXPECT_GT(prefixed, 0u);
}

// Posting first asks for a publishing log-in, then opens the feed dialog, and reports its end
// through responseMSG, with fail telling success from failure. The rows stop this chain at each
// stage.
TEST_F(FacebookLinkTest, FeedPostUsesTheChosenShareTextAndReportsItsEnd) {
    CampaignRecord record;
    record.social_fb = {FacebookShareText{"uno", "https://img/1.png", "Título 1", "https://landing/1"},
                        FacebookShareText{"dos", "https://img/2.png", "Título 2", "https://landing/2"}};
    // The wanted record is second in the campaign list and the wanted text second in its share
    // list. The positions set to 2 below therefore count from one; counted from zero they would
    // run past both lists.
    state_.json.campaign = {CampaignRecord{}, record};

    struct Row {
        const char* what;
        bool brand;
        std::optional<LoginAnswer> login;
        std::optional<std::string> dialog; // the address the dialog ends on
        bool fail;
    };
    // The address on which the dialog ends decides the result: the success address counts with or
    // without a post id, any other is a failure. Rows whose log-in is refused have no address
    // because no dialog opens for them.
    const std::vector<Row> rows = {
        {"sponsored, posted", true, LoginAnswer::login, "fbconnect://success?post_id=1_2", false},
        {"own post, posted", false, LoginAnswer::login, "fbconnect://success", false},
        {"dialog cancelled", true, LoginAnswer::login, std::nullopt, true},
        {"dialog ended elsewhere", false, LoginAnswer::login, "fbconnect://cancel", true},
        {"publishing log-in cancelled", false, LoginAnswer::cancel, std::nullopt, true},
        {"publishing log-in failed", false, LoginAnswer::fail, std::nullopt, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        state_.isBrand = r.brand;
        state_.positionTable = 2;
        state_.pos = 2;
        // Both flags still hold the outcome of the previous row, so they are cleared before
        // posting.
        link_->responseMSG = false;
        link_->fail = false;
        // The fake keeps the dialogs of all rows. Comparing with the count taken here shows
        // whether this post opened exactly one, or none.
        const std::size_t dialogs = facebook_.dialogs().size();
        link_->postMessage();
        EXPECT_EQ(link_->fbCommand, "post");
        EXPECT_EQ(facebook_.logins().back().permissions, std::vector<std::string>{"publish_actions"});
        facebook_.answerLogin(*r.login);
        frames();
        if (*r.login == LoginAnswer::login) {
            ASSERT_EQ(facebook_.dialogs().size(), dialogs + 1);
            const engine::FeedDialogParams& p = facebook_.dialogs().back();
            if (r.brand) {
                EXPECT_EQ(p.link, "https://landing/2");
                EXPECT_EQ(p.caption, "https://landing/2");
                EXPECT_EQ(p.picture, "https://img/2.png");
                EXPECT_EQ(p.name, "Título 2");
                EXPECT_EQ(p.description, "dos");
            } else {
                // A post that is not sponsored takes its texts from the shared state, although the
                // campaign positions are set for this row too.
                EXPECT_EQ(p.link, "https://plinkora.test/");
                EXPECT_EQ(p.caption, "https://plinkora.test/");
                EXPECT_EQ(p.picture, "https://plinkora.test/share.png");
                EXPECT_EQ(p.name, "Plinkora");
                EXPECT_EQ(p.description, "¡Juega!");
            }
            // An open dialog is not yet a result; responseMSG may turn true only after the dialog
            // is answered and frames have run.
            EXPECT_FALSE(link_->responseMSG);
            facebook_.answerDialogWith(r.dialog);
            frames();
        } else {
            EXPECT_EQ(facebook_.dialogs().size(), dialogs);
        }
        EXPECT_TRUE(link_->responseMSG);
        EXPECT_EQ(link_->fail, r.fail);
    }
}

} // namespace
} // namespace plinkora
