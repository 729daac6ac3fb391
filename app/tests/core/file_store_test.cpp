// The local file store: exact on-disk forms of every document, absent readings, the name
// check, owner-only session documents and the nested lookups.
#include "app/core/file_store.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

class FileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "docs");
        fs::create_directories(root_ / "res" / "script" / "config");
        store_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_ / "res", false));
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path doc(const std::string& fileName) const { return root_ / "docs" / fileName; }
    std::string onDisk(const std::string& fileName) const {
        std::ifstream in(doc(fileName), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void put(const fs::path& path, const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    std::size_t entries(const fs::path& dir) const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    engine::testing::TempFolder root_{"plk-file-store"};
    FileStore store_;
};

// Each document of the catalogue, written as its writer writes it, holds exactly those bytes
// under its ".txt" name and reads back unchanged; the session documents are owner-only.
TEST_F(FileStoreTest, EveryDocumentRoundTripsInItsExactForm) {
    struct Case {
        std::string name;
        std::string content;
        bool ownerOnly;
    };
    const std::vector<Case> cases = {
        {"userdata",
         R"({"id":"10154","first_name":"Ana","last_name":"López","email":"ana.lopez@example.com","gender":"female"})",
         false},
        {"userdata_2",
         R"({"first_name":"Ana","last_name":"López","gender":"Female","email":"ana.lopez@example.com","birth":"1990-05-04","country":"México","stateText":"Jalisco","id":"1"})",
         false},
        {"user", R"({"id":42,"token":"a1b2c3","lives":3})", true},
        {"token", R"({"id":42,"token":"a1b2c3","lives":3})", true},
        {"userdataSign", R"({"name":"Ana","facebook_id":"1","email":"ana@example.com","lives":1})", true},
        {"sessionToken", "5f4dcc3b5aa765d61d8327deb882cf99", true},
        {"sessionExpiry", "1767225600", false},
        {"lastDay", "27", false},
        {"lastMonth", "12", false},
        {"jsonSkin", R"({"Campaigns":[{"Campaign":{"Name":"Sol","Legal":"https://x.example/legal.html"}}]})", false},
        {tutorialDocument("0"), "true", false},
        {tutorialDocument("1534"), "false", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store_.saveData(c.content, c.name)) << c.name;
        const std::string fileName = c.name + ".txt";
        EXPECT_EQ(onDisk(fileName), c.content) << c.name; // no line end, no header
        EXPECT_EQ(store_.openData2(c.name), c.content) << c.name;
        EXPECT_TRUE(store_.doesFileExist(fileName)) << c.name;
        EXPECT_EQ(FileStore::isSessionFile(fileName), c.ownerOnly) << c.name;
        const auto perms = fs::status(doc(fileName)).permissions();
        if (c.ownerOnly) {
            EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << c.name;
        }
    }

    ASSERT_TRUE(store_.saveNumber(2015, doc::lastYear));
    EXPECT_EQ(onDisk("lastYear.txt"), "2015");

    // Files kept under their own names.
    ASSERT_TRUE(store_.saveFile(file::mixpanel, "c2lsdmVyLWlkLWJhc2U2NA=="));
    EXPECT_EQ(onDisk("mixpanel.txt"), "c2lsdmVyLWlkLWJhc2U2NA==");
    ASSERT_TRUE(store_.saveFile(file::twitter, R"({"accessToken":"t","accessTokenSecret":"s"})"));
    EXPECT_EQ(store_.openFile(file::twitter), R"({"accessToken":"t","accessTokenSecret":"s"})");
    EXPECT_EQ(fs::status(doc("twitter.dat")).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    // A rewrite replaces the whole content, and leaves no temporary file behind.
    ASSERT_TRUE(store_.saveData("a much longer session text", doc::sessionToken));
    ASSERT_TRUE(store_.saveData("short", doc::sessionToken));
    EXPECT_EQ(onDisk("sessionToken.txt"), "short");
    EXPECT_EQ(entries(root_ / "docs"), cases.size() + 3);
}

TEST_F(FileStoreTest, MembersOfJsonDocuments) {
    store_.saveData(R"({"id":"1","email":"ana@example.com","lives":3,"ok":false,"nothing":null,"list":[1,2]})",
                    doc::userdata);
    EXPECT_EQ(store_.openData("id", doc::userdata), nlohmann::json("1"));
    EXPECT_EQ(store_.openData("lives", doc::userdata), nlohmann::json(3));
    EXPECT_EQ(store_.openData("ok", doc::userdata), nlohmann::json(false));
    EXPECT_EQ(store_.openData("list", doc::userdata), nlohmann::json::array({1, 2}));
    EXPECT_EQ(store_.openData("last_name", doc::userdata), std::nullopt);
    EXPECT_EQ(store_.openData("nothing", doc::userdata), std::nullopt);
    EXPECT_EQ(store_.openDocumentJson(doc::userdata)->at("email"), "ana@example.com");
}

// A document that is missing, empty, not JSON or not an object reads as absent for the JSON
// reads; the whole-text read answers absent only when the file cannot be read.
TEST_F(FileStoreTest, MissingEmptyAndCorruptDocumentsReadAsAbsent) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // nullopt: never written
        bool wholeTextPresent;
        bool jsonPresent;
    };
    for (const Case& c : {Case{"never", std::nullopt, false, false}, Case{"empty", std::string(), true, false},
                          Case{"corrupt", std::string(R"({"id":"1",)"), true, false},
                          Case{"html", std::string("<html><body>502</body></html>"), true, false},
                          Case{"list", std::string(R"([{"id":"1"}])"), true, true}}) {
        if (c.bytes) put(doc(std::string(c.name) + ".txt"), *c.bytes);
        EXPECT_EQ(store_.openData2(c.name).has_value(), c.wholeTextPresent) << c.name;
        EXPECT_EQ(store_.openDocumentJson(c.name).has_value(), c.jsonPresent) << c.name;
        EXPECT_EQ(store_.openData("id", c.name), std::nullopt) << c.name; // no object, no member
        EXPECT_EQ(store_.openDataColor(c.name, {"id"}), std::nullopt) << c.name;
    }
}

// Nothing stored can stop a start: what a reader cannot take reads as absent, and the next
// write of that name makes the document good again.
TEST_F(FileStoreTest, DocumentsOverTheirCapOrNestedTooDeepReadAsAbsent) {
    const std::string deep = R"({"id":"1","extra":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    put(doc("userdata.txt"), deep);
    EXPECT_TRUE(store_.openData2(doc::userdata).has_value()); // the text itself is small
    EXPECT_EQ(store_.openDocumentJson(doc::userdata), std::nullopt);
    EXPECT_EQ(store_.openData("id", doc::userdata), std::nullopt);
    EXPECT_EQ(store_.openDataColor(doc::userdata, {"extra"}), std::nullopt);

    // One byte past the cap: a valid document of that size reads as absent and is not there.
    struct Case {
        const char* file;
        const char* name;
        std::size_t cap;
    };
    for (const Case c : {Case{"userdata.txt", "userdata", kDocumentCap}, Case{"token.txt", "token", kDocumentCap},
                         Case{"jsonSkin.txt", "jsonSkin", kCampaignDocumentCap}}) {
        const std::string head = R"({"id":"1","pad":")";
        for (const std::size_t size : {c.cap, c.cap + 1}) {
            put(doc(c.file), head + std::string(size - head.size() - 2, 'x') + "\"}");
            const bool fits = size <= c.cap;
            if (c.cap == kDocumentCap) { // decoding 16 MiB adds nothing to what the cap shows
                EXPECT_EQ(store_.openData("id", c.name), fits ? std::optional<nlohmann::json>("1") : std::nullopt)
                    << c.file << " " << size;
            }
            EXPECT_EQ(store_.openData2(c.name).has_value(), fits) << c.file << " " << size;
            EXPECT_EQ(store_.doesFileExist(c.file), fits) << c.file << " " << size;
        }
        ASSERT_TRUE(store_.saveData(R"({"id":"2"})", c.name));
        EXPECT_EQ(store_.openData("id", c.name), "2") << c.file;
    }
    // Files under their own names: the small ones as documents, pictures as large as a reply.
    put(doc("mixpanel.txt"), std::string(kDocumentCap + 1, 'a'));
    EXPECT_EQ(store_.openFile(file::mixpanel), std::nullopt);
    put(doc("Prize1_8"), std::string(kDocumentCap + 1, 'p'));
    EXPECT_EQ(store_.openFile("Prize1_8").value_or("").size(), kDocumentCap + 1);
    EXPECT_EQ(FileStore::readCap("Prize1_8"), kPictureCap);
    EXPECT_EQ(FileStore::readCap(file::twitter), kDocumentCap);
}

// The documents folder holds only what the app wrote; a link there points elsewhere.
TEST_F(FileStoreTest, LinksInTheDocumentsFolderReadAsAbsentAndTheNextWriteReplacesThem) {
    const fs::path outside = root_ / "outside.txt";
    const std::string secret = R"({"email":"someone.else@example.com","id":"1"})";
    put(outside, secret);
    for (const char* file : {"userdata.txt", "mixpanel.txt", "twitter.dat", "Prize1_8"}) {
        fs::create_symlink(outside, doc(file));
        EXPECT_EQ(store_.openFile(file), std::nullopt) << file;
        EXPECT_FALSE(store_.doesFileExist(file)) << file;
    }
    EXPECT_EQ(store_.openData2(doc::userdata), std::nullopt);
    EXPECT_EQ(store_.openData("email", doc::userdata), std::nullopt);
    EXPECT_EQ(store_.openDataColor(doc::userdata, {"email"}), std::nullopt);

    ASSERT_TRUE(store_.saveData(R"({"email":"ana.lopez@example.com"})", doc::userdata));
    EXPECT_FALSE(fs::is_symlink(doc("userdata.txt")));
    EXPECT_EQ(store_.openData("email", doc::userdata), "ana.lopez@example.com");
    ASSERT_TRUE(store_.saveFile("Prize1_8", "png"));
    EXPECT_EQ(store_.openFile("Prize1_8"), "png");
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), secret); // the target is untouched
    // A folder's own place may be a link (a home moved elsewhere): only its entries are held.
    const fs::path moved = root_ / "moved";
    fs::create_symlink(root_ / "docs", moved);
    const FileStore viaLink(engine::Folder(moved, true), engine::Folder(root_ / "res", false));
    EXPECT_EQ(viaLink.openData("email", doc::userdata), "ana.lopez@example.com");
}

// A name built from outside data that is not a single plain component is refused: nothing
// is written anywhere, and it reads as absent.
TEST_F(FileStoreTest, RefusedNamesWriteNothingAndReadAsAbsent) {
    put(root_ / "outside.txt", "{\"id\":\"7\"}");
    for (const std::string& name : {std::string("../outside"), std::string("a/b"), std::string("..\\x"),
                                    tutorialDocument("../../etc"), std::string("x\0y", 3)}) {
        EXPECT_FALSE(store_.saveData("{\"id\":\"9\"}", name)) << name;
        EXPECT_EQ(store_.openData2(name), std::nullopt) << name;
        EXPECT_EQ(store_.openData("id", name), std::nullopt) << name;
        EXPECT_FALSE(store_.removeData(name)) << name;
        EXPECT_FALSE(store_.saveFile(name, "x")) << name;
    }
    EXPECT_FALSE(store_.doesFileExist("../outside.txt"));
    EXPECT_EQ(entries(root_ / "docs"), 0u);
    EXPECT_EQ(entries(root_), 3u); // docs, res, outside.txt: nothing new beside them
    EXPECT_TRUE(fs::exists(root_ / "outside.txt"));

    // The ordinary names of the catalogue pass, "a..b" included.
    EXPECT_TRUE(store_.saveData("true", tutorialDocument("a..b")));
}

TEST_F(FileStoreTest, ExistenceNeedsTheCompleteFileName) {
    store_.saveData("{}", doc::userdata);
    fs::create_directories(doc("folder.txt"));
    EXPECT_TRUE(store_.doesFileExist("userdata.txt"));
    EXPECT_FALSE(store_.doesFileExist("userdata"));
    EXPECT_FALSE(store_.doesFileExist("token.txt"));
    EXPECT_FALSE(store_.doesFileExist("folder.txt"));
}

// The forced log-out deletes userdata and token; the profile and session texts stay.
TEST_F(FileStoreTest, RemovingDocumentsLeavesTheOthers) {
    for (std::string_view name : {doc::userdata, doc::token, doc::userdata_2, doc::sessionToken})
        store_.saveData("{}", name);
    EXPECT_TRUE(store_.removeData(doc::userdata));
    EXPECT_TRUE(store_.removeData(doc::token));
    EXPECT_FALSE(store_.removeData(doc::token));
    EXPECT_FALSE(store_.doesFileExist("userdata.txt"));
    EXPECT_FALSE(store_.doesFileExist("token.txt"));
    EXPECT_TRUE(store_.doesFileExist("userdata_2.txt"));
    EXPECT_TRUE(store_.doesFileExist("sessionToken.txt"));
}

TEST_F(FileStoreTest, NestedLookupCountsListsAndIndexesFromOne) {
    store_.saveData(R"({"Campaigns":[
        {"Campaign":{"MainAssets":{"UIGameColorBase":{"UIMainGradient":[{"red":255,"green":0,"blue":51}]}}}},
        {"Campaign":{"MainAssets":{"UIGameColorBase":{"UIMainGradient":[
            {"red":1,"green":2,"blue":3},{"red":4,"green":5,"blue":6},{"red":7,"green":8,"blue":9}]}}}}]})",
                    doc::jsonSkin);
    const auto path = [](const char* index) {
        return std::vector<std::string>{"Campaigns",       index,           "Campaign", "MainAssets",
                                        "UIGameColorBase", "UIMainGradient"};
    };
    EXPECT_EQ(store_.openDataColorCount(doc::jsonSkin, path("1")), 1u);
    EXPECT_EQ(store_.openDataColorCount(doc::jsonSkin, path("2")), 3u);
    EXPECT_EQ(store_.openDataColorCount(doc::jsonSkin, path("3")), std::nullopt);
    EXPECT_EQ(store_.openDataColorCount(doc::jsonSkin, path("0")), std::nullopt);
    EXPECT_EQ(store_.openDataColorCount(doc::jsonSkin, path("x")), std::nullopt);

    auto value = path("2");
    value.insert(value.end(), {"2", "green"});
    EXPECT_EQ(store_.openDataColor(doc::jsonSkin, value), nlohmann::json(5));
    value = path("1");
    value.insert(value.end(), {"1", "blue"});
    EXPECT_EQ(store_.openDataColor(doc::jsonSkin, value), nlohmann::json(51));
    value = path("1");
    value.insert(value.end(), {"2", "blue"});
    EXPECT_EQ(store_.openDataColor(doc::jsonSkin, value), std::nullopt);
    auto missingKey = path("1");
    missingKey[5] = "UIThirdColor";
    EXPECT_EQ(store_.openDataColorCount(doc::jsonSkin, missingKey), std::nullopt);
    EXPECT_EQ(store_.openDataColorCount("noSuchDocument", path("1")), std::nullopt);
}

TEST_F(FileStoreTest, ResourceMembersReadFromTheResourceFolder) {
    put(root_ / "res" / "script" / "config" / "worldCities.json",
        R"({"country":[{"nameEsp":"México","statesProvinces":["Jalisco"]}]})");
    put(root_ / "res" / "broken.json", "{");
    const auto countries = store_.openDataIn("country", "script/config/worldCities");
    ASSERT_TRUE(countries.has_value());
    EXPECT_EQ((*countries)[0]["nameEsp"], "México");
    EXPECT_EQ(store_.openDataIn("cities", "script/config/worldCities"), std::nullopt);
    EXPECT_EQ(store_.openDataIn("country", "script/config/noSuchFile"), std::nullopt);
    EXPECT_EQ(store_.openDataIn("country", "broken"), std::nullopt);
    EXPECT_EQ(store_.openDataIn("country", "../res/script/config/worldCities"), std::nullopt);
}

} // namespace
} // namespace plinkora
