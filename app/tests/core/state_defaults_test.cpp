// The shared state record's default groups, the moment each lays its values, the style
// tables, and the record's text and JSON views.
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace plinkora {
namespace {

// The four texts reach the record in this order as fb_message, fb_title, landingPage and
// shareImage, as the app group test checks. Each text is different, so two of them laid in each
// other's place would fail that test.
Settings shareSettings() {
    Settings s;
    s.shareTexts = {"¡Juega Plinkora! #Plinkora", "Plinkora", "https://plinkora.example/",
                    "https://plinkora.example/share.png"};
    return s;
}

// The expected value is optional so that a row can tell a field that is absent from one that is
// present but holds an empty text; a plain string would let the two pass for each other.
struct FieldCase {
    const char* field;
    std::optional<std::string> expected; // nullopt: absent
};

// The checks are EXPECT rather than ASSERT, so one wrong field does not hide the rows after it,
// and the field name is added to the message because the failing line is the same for every row.
void expectFields(const SharedState& state, std::initializer_list<FieldCase> cases) {
    for (const FieldCase& c : cases) {
        EXPECT_EQ(state.fieldText(c.field), c.expected) << c.field;
    }
}

TEST(StateDefaults, AppGroupLaysContextAllowancesAndShareTextsOnly) {
    SharedState state;
    ASSERT_TRUE(applyAppDataDefaults(state, shareSettings(), "Linux", 320));
    // The nullopt rows matter as much as the others: they fail if the start-up begins to give a
    // value to a field that should stay unset, such as actualGame or timerShare. Flags, numbers
    // and tables are all compared as text, so false is "false" and an empty table is "[]".
    expectFields(state, {
                            {"actualScene", ""},
                            {"campaignID", "0"},
                            {"isBrand", std::nullopt},
                            {"actualGame", std::nullopt},
                            {"indexGame", std::nullopt},
                            {"positionTable", std::nullopt},
                            {"isImage", std::nullopt},
                            {"isDebug", "false"},
                            {"isIAP", "true"},
                            {"codeCount", std::nullopt},
                            {"var", "0"},
                            {"resume", "true"},
                            {"shareForGame", "1"},
                            {"shareForCampaign", std::nullopt},
                            {"timerShare", std::nullopt},
                            {"pos", std::nullopt},
                            {"isCode", std::nullopt},
                            {"result", std::nullopt},
                            {"sco", "1"},
                            {"alpha", "[]"},
                            {"tableNumSco", "[]"},
                            {"initTime", "10"},
                            {"timePlay", "10"},
                            {"minLevel", "21"},
                            {"maxLevel", "30"},
                            {"gameText", "¡Rompe las Galletas!"},
                            {"total.stars", "5"},
                            {"isNewImages", "true"},
                            {"isDownloadImages", "false"},
                            {"fb_message", "¡Juega Plinkora! #Plinkora"},
                            {"fb_title", "Plinkora"},
                            {"landingPage", "https://plinkora.example/"},
                            {"shareImage", "https://plinkora.example/share.png"},
                        });
    EXPECT_GT(state.shareForDay, 1e30); // unlimited (250 or more) until a reply replaces it

    // The store and user groups are not laid by the start-up.
    EXPECT_FALSE(state.jsonDataLaid);
    // Besides the two laid flags, values are looked at directly, so a group laid without its flag
    // being set would still be noticed.
    EXPECT_FALSE(state.userDataLaid);
    EXPECT_TRUE(state.json.game.empty());
    // "New User" and 100 are what applyUserDataDefaults lays for these two fields, so meeting
    // either of them here would mean that the app group had laid user values as well.
    EXPECT_NE(state.userData.name, "New User");
    EXPECT_NE(state.limit, 100);
}

TEST(StateDefaults, StoreGroupOffersMunchoraAndBlipdashButNotOrbizoom) {
    SharedState state;
    ASSERT_TRUE(applyJsonDataDefaults(state));
    const CampaignStore& store = state.json;
    // The size is asserted before the entries are read, because at() throws on a missing key.
    // Together with the two lookups it also shows that no third game is offered.
    ASSERT_EQ(store.game.size(), 2u);
    // The expected side is an optional holding true, which equals neither an empty optional nor
    // one holding false.
    EXPECT_EQ(store.game.at("munchora").isActive, std::optional<bool>(true));
    EXPECT_EQ(store.game.at("blipdash").isActive, std::optional<bool>(true));
    EXPECT_EQ(store.game.count("orbizoom"), 0u);
    // The whole map is compared, so an additional image key fails the test just as a missing one
    // does.
    const ImageMap expectedImages = {
        {"munchora_default_share", ""}, {"blipdash_default_share", ""}, {"appSkin_cover", ""}};
    EXPECT_EQ(store.image, expectedImages);
    EXPECT_TRUE(store.campaign.empty());
    EXPECT_EQ(store.total_campaigns, 0);
}

TEST(StateDefaults, UserGroupTakesTheDeviceIdAsEmail) {
    SharedState state;
    // The device id is laid only as the email; userData.id is expected to stay absent, as are the
    // session fields and the password, until something else fills them.
    ASSERT_TRUE(applyUserDataDefaults(state, "dev-1234"));
    expectFields(state, {
                            {"userData.name", "New User"},
                            {"userData.lastName", " "},
                            {"userData.email", "dev-1234"},
                            {"userData.gender", "-"},
                            {"userData.country", ""},
                            {"userData.birth", ""},
                            {"userData.id", std::nullopt},
                            {"userData.sessionToken", std::nullopt},
                            {"userData.sessionExpiry", std::nullopt},
                            {"userData.password", std::nullopt},
                            {"userData.score", "0"},
                            {"userData.pos", "-"},
                            {"lives", "0"},
                            {"livesCampaign", "0"},
                            {"showGifts", "false"},
                            {"isViewGifts", ""},
                            {"isDoors", "false"},
                            {"isCodes", "false"},
                            {"shareReward", "false"},
                            {"users", "{}"},
                            {"limit", "100"},
                            {"offset", "0"},
                        });
}

// Each group is laid once per run: a return to the startup loader or a forced log-out
// keeps every value a reply or a screen wrote since.
TEST(StateDefaults, EachGroupIsLaidOnlyOnce) {
    // The test runs in three steps: lay every group, overwrite values in each of them, then lay
    // them again and look for the overwritten values.
    SharedState state;
    const Settings settings = shareSettings();
    ASSERT_TRUE(applyAppDataDefaults(state, settings, "Linux", 320));
    ASSERT_TRUE(applyJsonDataDefaults(state));
    ASSERT_TRUE(applyUserDataDefaults(state, "dev-1"));

    // The writes touch all three groups: campaignID comes from the app group, total_campaigns from
    // the store group, and lives and the user's name and email from the user group. Each new value
    // differs from its default, so a second laying could not go unnoticed.
    state.campaignID = "77";
    state.buyNum = 2;
    state.brand[1].campaignName = "Galletas Sol";
    state.json.total_campaigns = 4;
    state.lives = 3;
    state.userData.name = "Ana";
    state.userData.email = "ana.lopez@example.com";

    // The second calls are given other arguments on purpose. If the app group were laid again for
    // Android, tipografia.bold[2] would turn into "Rubrik-Bold", and a new user group would put
    // "dev-2" in place of the email. The false result tells the caller that nothing was laid.
    EXPECT_FALSE(applyAppDataDefaults(state, settings, "Android", 640));
    EXPECT_FALSE(applyJsonDataDefaults(state));
    EXPECT_FALSE(applyUserDataDefaults(state, "dev-2"));

    EXPECT_EQ(state.campaignID, "77");
    EXPECT_EQ(state.buyNum, 2);
    EXPECT_EQ(state.brand[1].campaignName, "Galletas Sol");
    EXPECT_EQ(state.json.total_campaigns, 4);
    EXPECT_EQ(state.lives, 3);
    EXPECT_EQ(state.userData.name, "Ana");
    EXPECT_EQ(state.userData.email, "ana.lopez@example.com");
    EXPECT_EQ(state.tipografia.bold[2], "Rubrik Bold"); // the platform of the first laying
}

TEST(StateDefaults, StyleTablesFollowPlatformAndContentWidth) {
    struct Case {
        const char* platform;
        const char* bold23;
    };
    // Only Android takes the hyphenated "Rubrik-Bold", and only in slots 2 and 3; slot 1 is the
    // same font name on all four platforms. A desktop name such as "Linux" gets the same spelling
    // as iOS.
    for (const Case c : {Case{"Android", "Rubrik-Bold"}, Case{"iOS", "Rubrik Bold"}, Case{"Mac OS X", "Rubrik Bold"},
                         Case{"Linux", "Rubrik Bold"}}) {
        const StyleTables t = makeStyleTables(c.platform, 320);
        EXPECT_EQ(t.tipografia.bold[1], "ProximaNova-Bold") << c.platform;
        EXPECT_EQ(t.tipografia.bold[2], c.bold23) << c.platform;
        EXPECT_EQ(t.tipografia.bold[3], c.bold23) << c.platform;
    }

    const StyleTables t = makeStyleTables("Linux", 320);
    EXPECT_DOUBLE_EQ(t.desface[1], 0);
    // With the width of 320 passed above, 9.6 is 3% of it (320 * 0.03), while slot 1 stays at 0.
    // EXPECT_DOUBLE_EQ allows the few units of rounding that such a product can leave.
    EXPECT_DOUBLE_EQ(t.desface[2], 9.6);
    EXPECT_DOUBLE_EQ(t.desface[3], 9.6);
    EXPECT_EQ(t.tipografia.reg[1], "ProximaNova-Regular");
    EXPECT_EQ(t.tipografia.italic[1], "Bemio Italic");
    EXPECT_EQ(t.tipografia.italic[3], "Rubrik Bold Italic");

    // The parentheses around the Rgb values are needed: the preprocessor does not group by braces,
    // so the commas inside would otherwise split one value into several macro arguments.
    EXPECT_EQ(t.color[1].background, (Rgb{0.047, 0.44705, 0.729411}));
    EXPECT_EQ(t.color[2].background, (Rgb{0.0431372549, 0.031372549, 0.1176470588}));
    EXPECT_EQ(t.color[2].menu, (Rgb{0.23137255, 0.18823529, 0.41568627}));
    // Styles 1 and 2 share their third colour, so it is compared between the two tables instead of
    // being written out again.
    EXPECT_EQ(t.color[2].third, t.color[1].third);
    EXPECT_EQ(t.color[2].default_.odd, (Rgb{0.48235294, 0.42352941, 0.74117647}));
    EXPECT_EQ(t.color[1].default_.even, (Rgb{1, 1, 1}));

    // Legends count from 0, unlike the game and brand tables, which are read here from 1. The
    // captions inside a legend's load count from 1, and the path test below finds nothing at
    // position 0 or 6.
    EXPECT_EQ(t.legend[0].load[3], "Espera, ¡los vamos a probar!...");
    EXPECT_EQ(t.legend[1].load[4], "Listas para comer...");
    EXPECT_EQ(t.legend[2].load[4], "¡Listo, ya puedes jugar!...");
    // Every caption of the four legends must have text; k in the message names the legend that has
    // an empty one.
    for (int k = 0; k <= 3; ++k)
        for (const std::string& caption : t.legend[k].load)
            EXPECT_FALSE(caption.empty()) << k;

    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(t.brand[k].campaignName, "Práctica");
    EXPECT_EQ(t.game[1].name, "munchora");
    EXPECT_EQ(t.game[3].campaignID, "2");
    EXPECT_EQ(t.game[2].home_button_pressed, "images/plinkora/scene/2_home/blipdash_pressed@2x.png");

    // at() answers a null pointer outside the table instead of throwing. Games run from 1 to 3, so
    // 0 and 4 both give null, whereas 0 is a real entry for legends.
    EXPECT_EQ(t.game.at(0), nullptr);
    EXPECT_EQ(t.game.at(4), nullptr);
    EXPECT_NE(t.legend.at(0), nullptr);
}

TEST(StateView, FieldTextReachesNestedFieldsAndAnswersAbsent) {
    SharedState state;
    applyAppDataDefaults(state, shareSettings(), "Linux", 320);
    applyJsonDataDefaults(state);
    applyUserDataDefaults(state, "dev-1");
    // The entry's own key is the number used in the path, so "users.1.score" reaches 5400 and
    // "users.2" finds no entry and is absent.
    state.users[1] = {1, 5400, "Ana"};
    // pos holds the text "-" by default and takes a number here, so the view has to turn both
    // kinds of value into text.
    state.userData.pos = 12;
    // The app group leaves timerShare unset, which reads as absent; once it holds a timer id, the
    // view gives the id's number as text.
    state.timerShare = engine::TimerId{9};

    // Each part of a dotted path steps one level down, through a member name, a map key or a table
    // position. A path that runs out of range (legend.0.load.6), names no field (noSuchField) or
    // goes on below a plain text (userData.name.first) answers absent and does not fail.
    expectFields(state, {
                            {"json.game.munchora.isActive", "true"},
                            {"json.total_campaigns", "0"},
                            {"users.1.name", "Ana"},
                            {"users.1.score", "5400"},
                            {"users.2", std::nullopt},
                            {"userData.pos", "12"},
                            {"legend.0.load.1", "Pensando en juegos nuevos..."},
                            {"legend.0.load.6", std::nullopt},
                            {"legend.0.load.0", std::nullopt},
                            {"brand.3.campaignName", "Práctica"},
                            {"tipografia.reg.2", "Rubrik Light"},
                            {"timerShare", "9"},
                            {"noSuchField", std::nullopt},
                            {"userData.name.first", std::nullopt},
                            {"", std::nullopt},
                        });
}

TEST(StateView, RedactedJsonHidesEverySecretAndKeepsTheRest) {
    SharedState state;
    applyAppDataDefaults(state, shareSettings(), "Linux", 320);
    applyJsonDataDefaults(state);
    applyUserDataDefaults(state, "dev-1");
    // The three secrets are distinctive texts, so that a search of the whole JSON cannot match one
    // of them by chance.
    state.userData.sessionToken = "EAAGfbAccessToken123";
    state.userData.password = "5f933566e6a228758725650790720349";
    state.userData.token = "tok-8c1f0e";
    state.userData.email = "ana.lopez@example.com";

    const nlohmann::json redacted = state.toRedactedJson();
    // Searching the complete dump also catches a secret that has been copied to some other place
    // in the view, which the checks by key below would miss.
    const std::string text = redacted.dump();
    for (const char* secret : {"EAAGfbAccessToken123", "5f933566e6a228758725650790720349", "tok-8c1f0e"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_EQ(redacted["userData"]["sessionToken"], "<redacted>");
    EXPECT_EQ(redacted["userData"]["password"], "<redacted>");
    EXPECT_EQ(redacted["userData"]["token"], "<redacted>");
    // The email stays readable in the redacted view; only the three fields that isSecretField
    // knows are replaced by the marker.
    EXPECT_EQ(redacted["userData"]["email"], "ana.lopez@example.com");
    EXPECT_EQ(redacted["campaignID"], "0");
    // contains() is used because the JSON object is const, and operator[] on a const object
    // requires the key to exist.
    EXPECT_FALSE(redacted["userData"].contains("id")); // absent stays absent

    // A name counts as secret only as a full dotted path. A bare "token" without its group, or
    // "userData.tokenish", which merely begins the same way, is not matched.
    for (const char* name : {"userData.sessionToken", "userData.password", "userData.token"})
        EXPECT_TRUE(isSecretField(name)) << name;
    for (const char* name : {"userData.email", "userData.tokenish", "token", "code"})
        EXPECT_FALSE(isSecretField(name)) << name;
}

} // namespace
} // namespace plinkora
