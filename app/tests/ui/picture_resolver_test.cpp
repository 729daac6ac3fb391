// The picture resolver: a campaign's downloaded picture only when its file is there, is a
// picture and has a safe name; the element's built-in picture otherwise, with no
// "missing asset" line for the download it did without.
#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"
#include "engine_test/log_capture.hpp"
#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBuiltIn = "images/plinkora/scene/1_loading/1.png";

class PictureResolverTest : public ::testing::Test {
  protected:
    PictureResolverTest() {
        fs::create_directories(docs_ / "docs");
        fs::copy_file(PLK_SOURCE_DIR "/tools/devbackend/fixtures/campaigns/images/cosmos_UIPlayButton.png",
                      docs_ / "docs" / "UIPlayButton_77");
        std::ofstream(docs_ / "docs" / "UIShareButton_77") << "<html>not a picture</html>";
    }
    engine::EngineConfig config() const {
        engine::EngineConfig c;
        c.resourceDir = PLK_BINARY_DIR "/resources";
        c.documentsDir = docs_ / "docs";
        return c;
    }
    engine::testing::TempFolder docs_{"plk-pictures"};
};

TEST_F(PictureResolverTest, DownloadedWhenReadableElseBuiltIn) {
    engine::Engine e(config());
    engine::testing::LogCapture log;
    struct Case {
        const char* downloaded;
        Picture expected;
    };
    const Case cases[] = {
        {"UIPlayButton_77", {"UIPlayButton_77", engine::ImageBase::documents}},
        {"UIShareButton_77", {kBuiltIn, engine::ImageBase::resource}}, // there, but no picture
        {"UIPlayButton_78", {kBuiltIn, engine::ImageBase::resource}},  // not downloaded
        {"", {kBuiltIn, engine::ImageBase::resource}},                 // the element has none
        {"../docs/UIPlayButton_77", {kBuiltIn, engine::ImageBase::resource}},
        {"..", {kBuiltIn, engine::ImageBase::resource}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePicture(e, c.downloaded, kBuiltIn), c.expected) << c.downloaded;
    EXPECT_EQ(log.countContaining("missing asset"), 0) << log.joined();

    auto shown = addPicture(e, &e.stage(), "UIPlayButton_78", kBuiltIn, 60, 60);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->source().find("1_loading/1"), std::string::npos);
    EXPECT_FLOAT_EQ(shown->width(), 60);
}

} // namespace
} // namespace plinkora
