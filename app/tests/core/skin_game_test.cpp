// The skin colour lookup: colours, gradients and every way it finds nothing.
#include "app/core/skin_game.hpp"

#include "app/core/shared_state.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The components are JSON values rather than integers so that a case can pass text such as "255"
// or "x" in their place.
json stop(json r, json g, json b) { return {{"red", r}, {"green", g}, {"blue", b}}; }

// The colour table sits four levels down, under Campaign, MainAssets and UIGameColorBase of one
// list entry. The failure cases below break this path at different levels.
json campaignWith(json colourBase) { return {{"Campaign", {{"MainAssets", {{"UIGameColorBase", colourBase}}}}}}; }

class SkinGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "docs");
        // The store is assigned here because the docs folder has to be created first. It gets that
        // folder and the root above it as two separate folders.
        files_ = FileStore(engine::Folder(root_ / "docs", true), engine::Folder(root_, false));
    }
    void TearDown() override { fs::remove_all(root_); }
    void store(const json& doc) { ASSERT_TRUE(files_.saveData(doc.dump(), doc::jsonSkin)); }

    engine::testing::TempFolder root_{"plk-skin"};
    FileStore files_;
};

TEST_F(SkinGameTest, StopsGiveColourOrGradient) {
    // One stop gives a solid colour; with more, the first two make a vertical gradient and the
    // third is ignored. The last entry shows that numbers written as text are accepted too.
    store({{"Campaigns",
            {campaignWith({{"UIThirdColor", {stop(255, 0, 51)}},
                           {"UIMainGradient", {stop(0, 0, 255), stop(255, 255, 0), stop(1, 2, 3)}},
                           {"UIAuxGradient", {stop("255", "0", "0"), stop(0, 0, 0)}}})}}});
    // Components are divided by 255, so 51 becomes 0.2, and alpha is set to 1 because the stops
    // carry none.
    EXPECT_EQ(getGradientColor(files_, 1, skin::UIThirdColor), engine::Paint::solid({1.0f, 0.0f, 0.2f, 1.0f}));
    EXPECT_EQ(getGradientColor(files_, 1, skin::UIMainGradient), engine::Paint::vertical({0, 0, 1, 1}, {1, 1, 0, 1}));
    EXPECT_EQ(getGradientColor(files_, 1, skin::UIAuxGradient), engine::Paint::vertical({1, 0, 0, 1}, {0, 0, 0, 1}));
}

TEST_F(SkinGameTest, FollowsTheCurrentCampaignAndTheLastStoredDocument) {
    store({{"Campaigns",
            {campaignWith({{"UIFourthColor", {stop(255, 255, 255)}}}),
             campaignWith({{"UIFourthColor", {stop(0, 0, 0)}}})}}});
    SharedState state;
    state.positionTable = 1;
    EXPECT_EQ(getGradientColor(files_, state, skin::UIFourthColor), engine::Paint::solid({1, 1, 1, 1}));
    // Only the position changes, and the same call then reads the second campaign: list positions
    // count from 1.
    state.positionTable = 2;
    EXPECT_EQ(getGradientColor(files_, state, skin::UIFourthColor), engine::Paint::solid({0, 0, 0, 1}));
    // The document is replaced through the same store, and the next lookup must already see it; a
    // colour remembered from the previous text would give black here.
    store({{"Campaigns", {campaignWith({}), campaignWith({{"UIFourthColor", {stop(0, 255, 0)}}})}}});
    EXPECT_EQ(getGradientColor(files_, state, skin::UIFourthColor), engine::Paint::solid({0, 1, 0, 1}));
}

TEST_F(SkinGameTest, NothingWhenAnyStepIsMissing) {
    // This has to come before the first store, while the folder still holds no skin document.
    EXPECT_FALSE(getGradientColor(files_, 1, skin::UIMainGradient)) << "no document";
    struct Case {
        const char* name;
        std::string document;
        std::optional<int> position;
    };
    // This document is valid at position 1, so in the cases that use it the position alone is the
    // reason for finding nothing.
    const json good = {{"Campaigns", {campaignWith({{"UIMainGradient", {stop(1, 2, 3)}}})}}};
    // Each entry fails at a different step, from the position through the parse down to one
    // component. In "bad second stop" the first stop is valid, yet the result is nothing rather
    // than a solid colour made from it.
    for (const Case& c : std::vector<Case>{
             {"no position", good.dump(), std::nullopt},
             {"position 0", good.dump(), 0},
             {"past the list", good.dump(), 2},
             {"negative", good.dump(), -1},
             {"not JSON", "{\"Campaigns\": [", 1},
             {"not an object", "[1]", 1},
             {"no campaign list", "{}", 1},
             {"no colour table", json{{"Campaigns", {{{"Campaign", {{"MainAssets", json::object()}}}}}}}.dump(), 1},
             {"no key", json{{"Campaigns", {campaignWith({{"UIAuxGradient", {stop(1, 2, 3)}}})}}}.dump(), 1},
             {"empty stops", json{{"Campaigns", {campaignWith({{"UIMainGradient", json::array()}})}}}.dump(), 1},
             {"stops not a list", json{{"Campaigns", {campaignWith({{"UIMainGradient", stop(1, 2, 3)}})}}}.dump(), 1},
             {"missing component",
              json{{"Campaigns", {campaignWith({{"UIMainGradient", {{{"red", 1}, {"green", 2}}}}})}}}.dump(), 1},
             {"bad second stop",
              json{{"Campaigns", {campaignWith({{"UIMainGradient", {stop(1, 2, 3), stop("x", 2, 3)}}})}}}.dump(), 1},
             {"campaign not an object", R"({"Campaigns": [7]})", 1},
         }) {
        // Saving succeeds even for text that is not JSON, so the refusal comes from the lookup and
        // not from the store.
        ASSERT_TRUE(files_.saveData(c.document, doc::jsonSkin));
        EXPECT_FALSE(getGradientColor(files_, c.position, skin::UIMainGradient)) << c.name;
    }
}

} // namespace
} // namespace plinkora
