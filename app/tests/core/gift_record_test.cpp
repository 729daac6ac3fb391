// The gift record read from a campaign object, and the door pictures it lists.
#include "app/core/gift_record.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

using nlohmann::json;

// Checks how the GiftDoors object of a campaign is read into a record, how that record is written
// back as JSON, and how its picture addresses are added to a map. Each case parses a small
// campaign text and passes the whole campaign, not the inner object, to the functions.
TEST(GiftRecord, MembersAsTheDocumentGivesThem) {
    const json campaign = json::parse(R"({"Campaign_id":"101","GiftDoors":{
        "doors_isVideo":true,"primerPremio":2,"segundoPremio":"3","id":101}})");
    const auto r = readGiftRecord(campaign);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->doors_isVideo, json(true));
    EXPECT_EQ(r->primerPremio, 2);
    // Types are converted both ways: the text "3" is read as the number 3, while the numeric id
    // 101 becomes the text "101".
    EXPECT_EQ(r->segundoPremio, 3);
    EXPECT_EQ(r->id, "101");
    // nlohmann compares 2 and 2.0 as equal, so this checks the values and the text id, not how the
    // numbers are stored.
    EXPECT_EQ(toJson(*r), json::parse(R"({"doors_isVideo":true,"primerPremio":2.0,"segundoPremio":3.0,"id":"101"})"));
}

TEST(GiftRecord, AbsentMembersStayAbsentAndNoMemberIsNoRecord) {
    auto r = readGiftRecord(json::parse(R"({"GiftDoors":{"doors_isVideo":false}})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->doors_isVideo, json(false));
    // An absent member is empty, which differs from the false just read: that one is present and
    // holds false.
    EXPECT_FALSE(r->primerPremio || r->segundoPremio || r->id);
    // A JSON null and a text that is no number both count as absent, yet the record exists because
    // GiftDoors is an object.
    r = readGiftRecord(json::parse(R"({"GiftDoors":{"doors_isVideo":null,"primerPremio":"uno"}})"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->doors_isVideo || r->primerPremio);
    EXPECT_FALSE(readGiftRecord(json::parse(R"({"Campaign_id":"7"})")));
    EXPECT_FALSE(readGiftRecord(json::parse(R"({"GiftDoors":[1,2]})")));
    EXPECT_FALSE(readGiftRecord(json::parse(R"("GiftDoors")")));
}

TEST(GiftRecord, DoorPicturesByTheirKeys) {
    const json campaign = json::parse(R"({"GiftDoors":{"id":"55",
        "door_back":{"assetretina":"http://x/back.png"},"doors_img":"http://x/door.png",
        "first_gift":{"asset":"http://x/small.png"},
        "video_button":{"assetretina":"http://x/video.png"},"video_button_press":"http://x/video2.png"}})");
    // The map starts with an entry to show that new pictures are added beside what is already
    // there.
    std::map<std::string, std::string> map{{"UIPlayButton_7", "http://x/play.png"}};
    addGiftPictures(map, campaign, "7");
    // Door pictures take the suffix passed in, "7", but the video button pictures take the
    // record's own id, "55". An address may be plain text or sit under assetretina; first_gift has
    // only asset and adds no entry.
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"UIPlayButton_7", "http://x/play.png"},
                                                       {"door_back_7", "http://x/back.png"},
                                                       {"doors_img_7", "http://x/door.png"},
                                                       {"video_button_55", "http://x/video.png"},
                                                       {"video_button_press_55", "http://x/video2.png"}}));
    // Without a record id the video button has no name.
    std::map<std::string, std::string> other;
    addGiftPictures(other, json::parse(R"({"GiftDoors":{"video_button":"http://x/v.png"}})"), "7");
    EXPECT_TRUE(other.empty());
}

} // namespace
} // namespace plinkora
