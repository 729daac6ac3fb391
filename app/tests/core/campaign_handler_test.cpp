// The campaign document reply applied to the shared state record and the jsonSkin document.
#include "app/core/campaign_handler.hpp"

#include "engine/log.hpp"

#include "engine_test/log_capture.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

// Odd spacing and accents: the stored document must be these bytes, not a re-encoding.
const std::string kTwoCampaigns =
    R"({ "Games": {"munchora": [{"Id": 1, "Active": true, "Default_share": "http://x/m.png"}]},
  "Campaigns": [ {"Campaign": {"Campaign_id": 8, "Name": "Año Nuevo", "Campaign": "Active", "Game": "blipdash"}},
                 {"Campaign": {"Campaign_id": "9", "Campaign": "Ended", "Game": "orbizoom"}} ] }  )";

// Gives each test an empty documents folder and a fresh state, so a skin found on disk was written
// by that same test.
class CampaignHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "docs");
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_, false));
        // Starts as true so that a reply which clears the flag can be told from one that leaves it
        // alone.
        state_.isImage = true;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Reads the document back from disk, not from the state; it is nullopt when none was ever
    // written.
    std::optional<std::string> skin() const { return files_.openData2(doc::jsonSkin); }

    engine::testing::TempFolder root_{"plk-campaign"};
    FileStore files_;
    SharedState state_;
};

TEST_F(CampaignHandlerTest, DocumentWithCampaignsRebuildsStoreAndKeepsTextVerbatim) {
    ASSERT_TRUE(applyCampaignDocument(state_, kTwoCampaigns, files_));
    EXPECT_EQ(skin(), kTwoCampaigns);
    ASSERT_EQ(state_.json.campaign.size(), 2u);
    EXPECT_EQ(state_.json.total_campaigns, 2);
    EXPECT_EQ(state_.json.campaign[0].id, "8");
    // Positions count from 1, so the record at index 1 has pos 2.
    EXPECT_EQ(state_.json.campaign[1].pos, 2);
    // The document names just munchora, yet the store has an entry for each of the three games.
    EXPECT_EQ(state_.json.game.size(), 3u);
    EXPECT_EQ(state_.isImage, true); // only a document without campaigns clears it
}

TEST_F(CampaignHandlerTest, LaterRepliesThatListNoCampaign) {
    struct Case {
        const char* name;
        std::string body;
        bool storeReplaced; // an object is taken even without campaigns
    };
    for (const Case& c : std::vector<Case>{
             {"empty list", R"({"Campaigns": []})", true},
             {"no list", R"({"Games": {}})", true},
             {"a list", "[1,2]", false},
             {"a number", "42", false},
             {"quoted text", "\"Campaigns\"", false},
             {"malformed", R"({"Campaigns": [)", false},
         }) {
        // The state is new for each case but the files are shared; applying the good document
        // first gives both the same starting point.
        SharedState state;
        state.isImage = true;
        ASSERT_TRUE(applyCampaignDocument(state, kTwoCampaigns, files_));
        // A false result goes with a cleared isImage and an untouched skin, whether or not the
        // body was an object.
        EXPECT_FALSE(applyCampaignDocument(state, c.body, files_)) << c.name;
        EXPECT_EQ(state.isImage, false) << c.name;
        EXPECT_EQ(skin(), kTwoCampaigns) << c.name;
        if (c.storeReplaced) {
            EXPECT_TRUE(state.json.campaign.empty()) << c.name;
            EXPECT_EQ(state.json.total_campaigns, 0) << c.name;
            EXPECT_EQ(state.json.game.size(), 3u) << c.name;
        } else {
            // A body that is not a JSON object, or does not parse, leaves the earlier two
            // campaigns in the store.
            EXPECT_EQ(state.json.total_campaigns, 2) << c.name;
            EXPECT_EQ(state.json.campaign.size(), 2u) << c.name;
        }
    }
}

TEST_F(CampaignHandlerTest, FirstDocumentWithoutCampaignsWritesNoSkin) {
    EXPECT_FALSE(applyCampaignDocument(state_, R"({"Campaigns": []})", files_));
    EXPECT_FALSE(skin().has_value());
}

TEST_F(CampaignHandlerTest, FailedFetchKeepsStore) {
    ASSERT_TRUE(applyCampaignDocument(state_, kTwoCampaigns, files_));
    // Takes no file store: a failed fetch clears the flag and leaves the campaigns already loaded.
    EXPECT_FALSE(campaignDocumentFailed(state_));
    EXPECT_EQ(state_.isImage, false);
    EXPECT_EQ(state_.json.total_campaigns, 2);
}

TEST_F(CampaignHandlerTest, ShowPrintsLogsEveryRecord) {
    for (bool show : {false, true}) {
        std::vector<std::string> lines;
        {
            // The inner scope limits the capture to this one call; the lines are copied out before
            // the capture is destroyed.
            engine::testing::LogCapture log;
            state_.showPrints = show;
            applyCampaignDocument(state_, kTwoCampaigns, files_);
            lines = log.lines;
        }
        if (!show) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 2u);
        // Each campaign is logged as one line of JSON under the record's own member names, so the
        // document's "Campaign" text appears as "status". Accented letters are not escaped.
        EXPECT_NE(lines[0].find("\"name\":\"Año Nuevo\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("\"status\":\"Ended\""), std::string::npos) << lines[1];
    }
}

} // namespace
} // namespace plinkora
