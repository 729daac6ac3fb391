// The local backend's campaign document: it parses into the store, covers what the app
// must be tried against, and every picture it names is there to be served.
#include "app/core/campaign_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

// Parses the development backend's campaigns.json twice: once to see that its campaigns together
// cover enough variety, once to see that the picture addresses lead to files on disk. Both tests
// read the file afresh through parseCampaignDocument and share nothing but this folder path, which
// is fixed at build time by PLK_SOURCE_DIR. No server runs; an address counts as served when the
// file after its prefix exists in the images folder.
const fs::path kFixtures = fs::path(PLK_SOURCE_DIR) / "tools/devbackend/fixtures/campaigns";

TEST(CampaignFixture, CoversGamesStatusesAndEffects) {
    // If the file cannot be opened the text stays empty, the parser returns no store, and the
    // assertion below stops the test.
    std::ifstream in(kFixtures / "campaigns.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto store = parseCampaignDocument(text.str());
    ASSERT_TRUE(store);
    ASSERT_GE(store->total_campaigns, 6);

    std::set<std::string> games, statuses, effects;
    bool likeGated = false, offersOn = false, offersOff = false, prizes = false, shares = false, gifts = false;
    for (const CampaignRecord& r : store->campaign) {
        // Must come before the dereferences below, since all four members are optional.
        ASSERT_TRUE(r.id && r.status && r.typeOfGame && r.bgEffect);
        games.insert(*r.typeOfGame);
        statuses.insert(*r.status);
        effects.insert(*r.bgEffect);
        likeGated |= r.isLike.value_or(false);
        // One campaign must have both switches on; two campaigns with one each do not count.
        offersOn |= r.isCodeButton.value_or(false) && r.isVideoButton.value_or(false);
        // The true defaults mean a switch left out does not count as off: both must be sent as
        // false.
        offersOff |= !r.isVideoButton.value_or(true) && !r.isPurchaseButton.value_or(true);
        prizes |= r.total_prizes > 0;
        shares |= r.is_fb_shares && r.is_tw_shares;
        gifts |= r.giftDoors.has_value() && r.isDoorsButton == true;
        EXPECT_EQ(r.gameVariables.has_value(), *r.typeOfGame == "orbizoom") << *r.id;
    }
    EXPECT_EQ(games, (std::set<std::string>{"munchora", "blipdash", "orbizoom"}));
    // The four statuses, and one the app does not know.
    EXPECT_EQ(statuses, (std::set<std::string>{"Active", "NotActive", "Ended", "Suspended", "Preview"}));
    EXPECT_TRUE(effects.count("mask") && effects.count("slide_up") && effects.count("none"));
    EXPECT_TRUE(likeGated && offersOn && offersOff && prizes && shares && gifts);
}

TEST(CampaignFixture, EveryPictureIsServed) {
    std::ifstream in(kFixtures / "campaigns.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto store = parseCampaignDocument(text.str());
    ASSERT_TRUE(store);
    // The document-wide map belongs to no campaign, hence the empty label. The pointers lead into
    // store, so it must stay unchanged while they are used.
    std::vector<std::pair<std::string, const ImageMap*>> maps{{"", &store->image}};
    for (const CampaignRecord& r : store->campaign) {
        maps.emplace_back(r.id.value_or(""), &r.url_image_home);
        maps.emplace_back(r.id.value_or(""), &r.url_image);
    }
    const std::string prefix = "{{BASE}}/images/";
    std::size_t count = 0;
    std::set<std::string> missing; // what names the picture the backend lacks on purpose
    for (const auto& [campaign, m] : maps) {
        for (const auto& [name, address] : *m) {
            ASSERT_EQ(address.rfind(prefix, 0), 0u) << name << " " << address;
            if (address == prefix + "missing_picture.png") {
                missing.insert(name);
                EXPECT_EQ(campaign, "107") << name;
                continue;
            }
            EXPECT_TRUE(fs::is_regular_file(kFixtures / "images" / address.substr(prefix.size())))
                << name << " " << address;
            ++count;
        }
    }
    // Keeps the test from passing on nearly empty maps, where the loop would check little.
    EXPECT_GT(count, 300u);
    // A play button that makes the home take the game look.
    EXPECT_EQ(missing, (std::set<std::string>{"UIPlayButton_107"}));
    EXPECT_FALSE(fs::exists(kFixtures / "images" / "missing_picture.png"));
}

} // namespace
} // namespace plinkora
