// The backend actions' parameter lists: one table of every list built from one stored
// world, then the variations the lists must follow (no token, e-mail account, built-in
// game, missing e-mail, platforms).
#include "app/core/action_params.hpp"

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

// Checks the name, value and order of the pairs that insertKeysAndVals makes for each backend
// action. SetUp stores one complete world, made of documents in a temporary folder plus settings
// and shared state, and each test changes just the part it is about. build then makes an action's
// list from that world, and value picks a single pair out of it. The last test in the file stands
// apart from this fixture and checks the text conversion by itself.
class ActionParamsTest : public ::testing::Test {
  protected:
    // The expected lists repeat these values literally, so a change here has to be carried into
    // the tables below.
    void SetUp() override {
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
        files_.saveData(R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com",)"
                        R"("id":"10150000000000001"})",
                        doc::userdata);
        // The last name is stored here as well as in userdata, because LOGIN with a token looks
        // for it in this document.
        files_.saveData(R"({"birth":"05/14/1990","gender":"female","country":"México","stateText":"Jalisco",)"
                        R"("last_name":"López"})",
                        doc::userdata_2);
        // Token and user documents share the same id; removing just one of them shows which
        // document a pair is read from.
        files_.saveData(R"({"id":1001,"token":"tok123","lives":3})", doc::token);
        files_.saveData(R"({"id":1001,"token":"tok123","lives":3})", doc::user);
        // Plain text, not JSON; it comes out unchanged as auth_query in REGISTER.
        files_.saveData("EAAfbtoken", doc::sessionToken);

        // Goes into the score digest, so the expected "z" values hold for this key alone.
        settings_.KEY.SECRET_KEY = "TEwmitSPYtkQHsOlL2TGo74U";
        state_.campaignID = "101";
        state_.limit = 100;
        state_.offset = 200;
        state_.actualGame = "munchora";
        state_.isIAP = true;
        state_.isViewGifts = "false";
        state_.code = "GALLETA5";
        // Makes ADD_LEADERBOARD take its share limits from the campaign record instead of the
        // fixed ones.
        state_.isBrand = true;
        state_.positionTable = 1;
        CampaignRecord record;
        // Four different limits, so that two swapped pairs in ADD_LEADERBOARD would show up.
        record.sharesLimit = 1;
        record.sharesLimitDay = 5;
        record.sharesTimer = 600;
        record.sharesLimitCampaign = 30;
        state_.json.campaign.push_back(record);
        state_.userData.password = "5f933566e6a228758725650790720349";
        // Differs from the address in userdata, which reveals the source of each email pair: SIGN
        // sends this one, the other actions the stored one.
        state_.userData.email = "beto@example.com";
        state_.userData.score = 250;
        // Lists of one and two entries show how the separator behaves in both cases.
        state_.alpha = {"a", "b"};
        state_.ceros = {"0"};
        state_.tableNum = {"1", "2"};
        state_.tableNumSco = {"10"};
    }
    void TearDown() override { fs::remove_all(root_); }

    // Builds an action's list with a fixed device id and, unless told otherwise, the Android
    // platform. A missing list is recorded as a failure and replaced by an empty one, so the test
    // goes on and names the action instead of reading an absent value.
    ParamList build(std::string_view action, std::string platform = "Android") {
        const ActionSources sources{state_, files_, settings_, "dev-42", std::move(platform), 3};
        auto list = insertKeysAndVals(action, sources);
        EXPECT_TRUE(list.has_value()) << action;
        return list.value_or(ParamList{});
    }
    // Returns the first pair with this key; in a LOGIN list without a token, where email occurs
    // twice, that is the earlier one.
    static std::string value(const ParamList& l, std::string_view key) {
        for (const auto& p : l)
            if (p.key == key) return p.value;
        // An absent pair fails here, so a test that expects "" passes only if the pair is present
        // with an empty value.
        ADD_FAILURE() << "no pair " << key;
        return {};
    }

    engine::testing::TempFolder root_{"plk-action-params"};
    FileStore files_;
    Settings settings_;
    SharedState state_;
};

// Pins the full list of each action as literal text, then checks that unknown action names give no
// list.
TEST_F(ActionParamsTest, EveryActionSendsItsPairsInOrder) {
    struct Case {
        const char* action;
        ParamList expected;
    };
    // Some values are derived. "ZGV2LTQy" is the Base64 form of "dev-42", names are the first and
    // last name joined by a space, and in the joined lists each entry is followed by " ! ", the
    // last one too, so {"a", "b"} becomes "a ! b ! ". LOGIN sends "AndroidN" where SEND_SCORE
    // sends "Android".
    const Case cases[] = {
        {"LOGIN",
         {{"token", "tok123"},
          {"email", "ana.lopez@example.com"},
          {"facebook_id", "10150000000000001"},
          {"deviceID", "dev-42"},
          {"deviceID64", "ZGV2LTQy"},
          {"fecha_nac", "05/14/1990"},
          {"sexo", "female"},
          {"pais", "México"},
          {"estado", "Jalisco"},
          {"os", "AndroidN"},
          {"name", "Ana López"}}},
        {"SIGN", {{"auth_query", "5f933566e6a228758725650790720349"}, {"email", "beto@example.com"}}},
        {"REGISTER",
         {{"auth_query", "EAAfbtoken"},
          {"facebook_id", "10150000000000001"},
          {"email", "ana.lopez@example.com"},
          {"name", "Ana López"}}},
        {"GET_USER", {{"token", "tok123"}, {"email", "ana.lopez@example.com"}, {"campaign_id", "101"}}},
        {"GET_LEADERBOARD", {{"campaign_id", "101"}, {"limit", "100"}, {"offset", "200"}}},
        {"SEND_SCORE",
         {{"token", "tok123"},
          {"campaign_id", "101"},
          {"value", "250"},
          {"user_id", "1001"},
          {"z", "39931edfee723ac85aa95cad1a70d421c3f8502c"},
          {"os", "Android"},
          {"version", "5"},
          {"alphabeth", "a ! b ! "},
          {"ceros", "0 ! "},
          {"tableNum", "1 ! 2 ! "},
          {"tableNumSco", "10 ! "},
          {"email", "ana.lopez@example.com"},
          {"facebookID", "10150000000000001"},
          {"deviceID", "dev-42"},
          {"deviceID64", "ZGV2LTQy"},
          {"game", "munchora"}}},
        {"ADD_LEADERBOARD",
         {{"token", "tok123"},
          {"campaign_id", "101"},
          {"user_id", "1001"},
          {"sharesLimit", "1"},
          {"sharesLimitDay", "5"},
          {"sharesTimer", "600"},
          {"email", "ana.lopez@example.com"},
          {"sharesLimitCampaign", "30"},
          {"loadImages", "false"}}},
        {"SEND_SHARE", {{"shared", "true"}, {"campaign_id", "101"}, {"user_id", "1001"}}},
        {"TAKE_LIFE",
         {{"token", "tok123"}, {"email", "ana.lopez@example.com"}, {"campaign_id", "101"}, {"isIAPActive", "true"}}},
        {"PLUS_LIFE",
         {{"token", "tok123"},
          {"email", "ana.lopez@example.com"},
          {"lives", "3"},
          {"livesEnabled", "false"},
          {"campaign_id", "101"},
          {"isIAPActive", "true"}}},
        {"CODE_EXCHANGE",
         {{"code", "GALLETA5"},
          {"user_name", "Ana López"},
          {"user_id", "10150000000000001"},
          {"user_email", "ana.lopez@example.com"},
          {"user_device", "ZGV2LTQy"},
          {"user", ""},
          {"campaign_id", "101"},
          {"isIAPActive", "true"},
          {"typeOfGame", "munchora"}}},
    };
    // Comparing whole lists checks order, number, keys and values at once.
    for (const auto& c : cases)
        EXPECT_EQ(build(c.action), c.expected) << c.action;

    // Called directly because build would record the missing list as a failure. The lower-case
    // "login" shows that action names are matched by case.
    const ActionSources sources{state_, files_, settings_, "dev-42", "Android", 3};
    EXPECT_FALSE(insertKeysAndVals("GET_CAMPAIGN", sources).has_value());
    EXPECT_FALSE(insertKeysAndVals("login", sources).has_value());
}

// Without the token document LOGIN starts with the same four pairs as REGISTER. Its own pairs
// follow, without token, facebook_id and name, which leaves email in the list twice.
TEST_F(ActionParamsTest, LoginWithoutTokenDocumentSendsTwelvePairsWithEmailTwice) {
    files_.removeData(doc::token);
    // The list keeps duplicates and order, so both email pairs have to be written out.
    const ParamList expected{{"auth_query", "EAAfbtoken"},
                             {"facebook_id", "10150000000000001"},
                             {"email", "ana.lopez@example.com"},
                             {"name", "Ana López"},
                             {"email", "ana.lopez@example.com"},
                             {"deviceID", "dev-42"},
                             {"deviceID64", "ZGV2LTQy"},
                             {"fecha_nac", "05/14/1990"},
                             {"sexo", "female"},
                             {"pais", "México"},
                             {"estado", "Jalisco"},
                             {"os", "AndroidN"}};
    EXPECT_EQ(build("LOGIN"), expected);
}

// What counts is whether the last_name member is present, not whether it holds text: a present but
// empty one still adds the joining space, giving "Beto ".
TEST_F(ActionParamsTest, NameFollowsWhichDocumentHoldsALastName) {
    // The token form asks userdata_2 whether there is a last name, the other form userdata.
    struct Case {
        const char* what;
        const char* userdata;
        const char* userdata2;
        bool tokenStored;
        // LOGIN's name, kept apart from the other two because its form depends on the token
        // document.
        const char* loginName;
        const char* fullName; // REGISTER name and CODE_EXCHANGE user_name
    };
    // The last two rows are where the forms differ. With López in userdata alone, the token form
    // of LOGIN sends "Ana" while REGISTER sends "Ana López". With López in userdata_2 alone, the
    // first log-in sends "Ana", and REGISTER sends "Ana " with the joining space kept.
    const Case cases[] = {
        {"e-mail account, token form", R"({"first_name":"Beto","last_name":"","email":"b@x.mx","id":"1"})",
         R"({"last_name":""})", true, "Beto ", "Beto "},
        {"e-mail account, first log-in", R"({"first_name":"Beto","last_name":"","email":"b@x.mx","id":"1"})", R"({})",
         false, "Beto ", "Beto "},
        {"profile without last name, token form", R"({"first_name":"Ana","last_name":"López"})", R"({})", true, "Ana",
         "Ana López"},
        {"userdata without last name, first log-in", R"({"first_name":"Ana"})", R"({"last_name":"López"})", false,
         "Ana", "Ana "},
    };
    for (const auto& c : cases) {
        // Both documents are rewritten and the token is saved or removed for each row, because the
        // files of the previous row are still there.
        files_.saveData(c.userdata, doc::userdata);
        files_.saveData(c.userdata2, doc::userdata_2);
        if (c.tokenStored)
            files_.saveData(R"({"token":"tok123"})", doc::token);
        else
            files_.removeData(doc::token);
        EXPECT_EQ(value(build("LOGIN"), "name"), c.loginName) << c.what;
        EXPECT_EQ(value(build("REGISTER"), "name"), c.fullName) << c.what;
        EXPECT_EQ(value(build("CODE_EXCHANGE"), "user_name"), c.fullName) << c.what;
    }
}

// The campaign record with its limits 1, 5, 600 and 30 stays in the state, so the fixed values
// show that isBrand alone makes the difference.
TEST_F(ActionParamsTest, BuiltInGameSendsTheFixedShareLimits) {
    state_.isBrand = false;
    const ParamList l = build("ADD_LEADERBOARD");
    EXPECT_EQ(value(l, "sharesLimit"), "99998");
    EXPECT_EQ(value(l, "sharesLimitDay"), "99998");
    EXPECT_EQ(value(l, "sharesTimer"), "0");
    EXPECT_EQ(value(l, "sharesLimitCampaign"), "99998");
}

// A missing source empties the pair's value but does not remove the pair, so the lists keep their
// length and order.
TEST_F(ActionParamsTest, AbsentSourcesGoOutAsEmptyValues) {
    files_.saveData(R"({"first_name":"Ana","id":7})", doc::userdata); // no e-mail; a numeric id
    files_.removeData(doc::userdata_2);
    // The token document still holds id 1001, so the empty user_id below shows that the id is read
    // from the user document.
    files_.removeData(doc::user);
    files_.removeData(doc::sessionToken);
    state_.actualGame.reset();
    state_.isIAP = false;
    state_.alpha.clear();
    state_.ceros.clear();
    state_.tableNum.clear();
    state_.tableNumSco.clear();
    // SIGN is left out because its address comes from the shared state, which still has one. That
    // address does not stand in for the missing one in these six lists either.
    for (const char* action : {"LOGIN", "GET_USER", "SEND_SCORE", "ADD_LEADERBOARD", "TAKE_LIFE", "PLUS_LIFE"})
        EXPECT_EQ(value(build(action), "email"), "") << action;
    const ParamList score = build("SEND_SCORE");
    // The same 16 pairs as with all sources present.
    EXPECT_EQ(score.size(), 16u);
    for (const char* key : {"user_id", "alphabeth", "ceros", "tableNum", "tableNumSco", "game"})
        EXPECT_EQ(value(score, key), "") << key;
    // The numeric id 7 goes out as the text "7".
    EXPECT_EQ(value(score, "facebookID"), "7");
    EXPECT_EQ(value(build("LOGIN"), "fecha_nac"), "");
    EXPECT_EQ(value(build("REGISTER"), "auth_query"), "");
    // A false flag is sent as the word "false", unlike an absent value.
    for (const char* action : {"TAKE_LIFE", "PLUS_LIFE", "CODE_EXCHANGE"})
        EXPECT_EQ(value(build(action), "isIAPActive"), "false") << action;
}

// The digest has to be made from exactly the text sent as value; formatting the number differently
// in the two places would make them disagree.
TEST_F(ActionParamsTest, ScoreValueAndDigestShareOneDecimalText) {
    struct Case {
        double score;
        const char* text;
    };
    // Whole scores carry no decimal point, so 250 is "250" and not "250.0". The last case is
    // 3.00000095367431640625 in full and comes out with 14 significant digits as
    // "3.0000009536743".
    for (const Case c : {Case{250, "250"}, Case{0, "0"}, Case{1234567, "1234567"}, Case{7.5, "7.5"}, Case{3.75, "3.75"},
                         Case{3 + 1.0 / 1048576, "3.0000009536743"}}) {
        state_.userData.score = c.score;
        const ParamList l = build("SEND_SCORE");
        EXPECT_EQ(value(l, "value"), c.text);
        EXPECT_EQ(value(l, "z"), scoreDigest("TEwmitSPYtkQHsOlL2TGo74U", c.text));
    }
    // A literal digest guards scoreDigest itself, since the loop above compares the function with
    // its own result. It equals the "z" of the SEND_SCORE list, whose score is also 250.
    EXPECT_EQ(scoreDigest("TEwmitSPYtkQHsOlL2TGo74U", "250"), "39931edfee723ac85aa95cad1a70d421c3f8502c");
}

// The two actions sort platforms by different rules, so each row gives both expected texts.
TEST_F(ActionParamsTest, OsTextDependsOnPlatformAndAction) {
    struct Case {
        const char* platform;
        const char* loginOs;
        const char* scoreOs;
    };
    // LOGIN sends "AndroidN" for Android and Mac OS X and "iOS" for the rest. SEND_SCORE sends
    // "iOS" for iOS and iPhone OS and "Android" for the rest. Linux and Windows therefore get
    // "iOS" from one and "Android" from the other.
    const Case cases[] = {
        {"Android", "AndroidN", "Android"}, {"Mac OS X", "AndroidN", "Android"}, {"iOS", "iOS", "iOS"},
        {"iPhone OS", "iOS", "iOS"},        {"Linux", "iOS", "Android"},         {"Windows", "iOS", "Android"}};
    for (const auto& c : cases) {
        EXPECT_EQ(value(build("LOGIN", c.platform), "os"), c.loginOs) << c.platform;
        EXPECT_EQ(value(build("SEND_SCORE", c.platform), "os"), c.scoreOs) << c.platform;
    }
}

// Needs no stored world, so it is a plain test without the fixture.
TEST(WireText, NumbersFlagsAndTextsAsTheBackendTakesThem) {
    using nlohmann::json;
    struct Case {
        std::optional<json> v;
        const char* text;
    };
    // The floating 250.0 loses its fraction while 2.5 keeps it, and a JSON null gives the same
    // empty text as an absent value.
    const Case cases[] = {{json("abc"), "abc"}, {json(1001), "1001"},   {json(250.0), "250"}, {json(2.5), "2.5"},
                          {json(true), "true"}, {json(false), "false"}, {json(nullptr), ""},  {std::nullopt, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(wireText(c.v), c.text);
    // An empty list gives empty text, with no separator left over.
    EXPECT_EQ(joinAuditList({}), "");
}

} // namespace
} // namespace plinkora
