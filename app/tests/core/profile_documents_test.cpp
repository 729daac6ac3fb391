// The profile documents: built as JSON (typed quotes add no member), the captured e-mail's
// fallbacks, and the user record read back from a document (absent members kept, numbers
// in decimal, the session token whole).
#include "app/core/profile_documents.hpp"

#include "app/core/file_store.hpp"
#include "app/core/shared_state.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Checks the JSON documents made from a user's profile and the way a user record is filled from
// one. Two builders produce the account and completed profiles, a third reduces a stored profile
// to five members around a captured e-mail, and readUserRecord goes the other way, from a saved
// document into UserData. Fields without a usable value in the document keep what they held.
TEST(Documents, ProfilesAreBuiltAsJsonSoTypedQuotesCannotAddMembers) {
    const auto acc = emailAccountProfile("Ana\",\"id\":\"9", "López", "ana@ejemplo.mx");
    // The typed first name holds a closing quote and an id member of its own. Pasted into JSON
    // text it would add a second id; as a JSON value it stays one string, so there are four
    // members and id is still "1".
    EXPECT_EQ(acc.size(), 4u);
    EXPECT_EQ(acc["id"], "1");
    EXPECT_EQ(acc["first_name"], "Ana\",\"id\":\"9");
    const auto done = completedProfileDocument(
        {"Ana", "Peña", "Female", "ana@ejemplo.mx", "1990-04-30", "México", "Jalisco", nlohmann::json("1")});
    EXPECT_EQ(done, (nlohmann::json{{"first_name", "Ana"},
                                    {"last_name", "Peña"},
                                    {"gender", "Female"},
                                    {"email", "ana@ejemplo.mx"},
                                    {"birth", "1990-04-30"},
                                    {"country", "México"},
                                    {"stateText", "Jalisco"},
                                    {"id", "1"}}));
}

TEST(Documents, CapturedEmailProfileKeepsFiveMembersWithTheirFallbacks) {
    struct Case {
        const char* what;
        nlohmann::json stored;
        nlohmann::json want;
    } cases[] = {
        {"whole profile",
         {{"first_name", "Ana"},
          {"last_name", "López"},
          {"middle_name", "M"},
          {"gender", "female"},
          {"id", "42"},
          {"name", "Ana López"}},
         {{"first_name", "Ana"},
          {"last_name", "López"},
          {"gender", "female"},
          {"email", "ana@ejemplo.mx"},
          {"id", "42"}}},
        {"middle name, no gender, name only",
         {{"name", "Ana López"}, {"middle_name", "María"}, {"id", "42"}},
         {{"first_name", "Ana López"},
          {"last_name", "María"},
          {"gender", "-"},
          {"email", "ana@ejemplo.mx"},
          {"id", "42"}}},
        {"no names at all",
         {{"id", 42}},
         {{"first_name", "New User"}, {"last_name", ""}, {"gender", "-"}, {"email", "ana@ejemplo.mx"}, {"id", 42}}},
    };
    // In the second case name stands in for first_name, middle_name for last_name and "-" for
    // gender. With no names at all, the passed default is the first name and the last name is
    // empty. The id keeps its type, "42" as text and 42 as a number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capturedEmailProfile(c.stored, "ana@ejemplo.mx", "New User"), c.want);
    }
}

TEST(Documents, TheUserRecordIsReadBackFromAProfileDocument) {
    engine::testing::TempFolder root("plk-profile");
    const FileStore files(engine::Folder(root / "docs", true), engine::Folder(root / "res", false));
    // These starting values show what the reader overwrites and what it leaves: name is replaced,
    // while gender and country must survive.
    UserData u;
    u.name = "New User";
    u.gender = "-";
    u.country = "kept";
    // The id is odd and above 2^53, so a double could not hold it exactly. It has to be read as an
    // integer and written out in plain digits.
    files.saveData(R"({"first_name":"Beto","last_name":"Ramos","id":10150000000000001,"email":"beto@example.com",)"
                   R"("gender":true,"stateText":"Jalisco","birth":"1990-04-30"})",
                   doc::userdata_2);
    // The session token is a document of its own holding bare text, not JSON, and the same read
    // picks it up.
    files.saveData("EAAfb-session", doc::sessionToken);
    readUserRecord(u, files, doc::userdata_2);
    EXPECT_EQ(u.name, "Beto");
    EXPECT_EQ(u.lastName, "Ramos");
    EXPECT_EQ(u.id, "10150000000000001");
    EXPECT_EQ(u.email, "beto@example.com");
    EXPECT_EQ(u.gender, "-"); // a flag is no text: the field keeps its value
    EXPECT_EQ(u.country, "kept");
    EXPECT_EQ(u.state, "Jalisco");
    EXPECT_EQ(u.birth, "1990-04-30");
    EXPECT_EQ(u.sessionToken, "EAAfb-session");

    // A document that is not there changes nothing.
    readUserRecord(u, files, doc::userdata);
    EXPECT_EQ(u.name, "Beto");
}

} // namespace
} // namespace plinkora
