// The campaign document and its pictures fetched from the local backend, as the startup
// and campaign loaders fetch them: document into the store, then both picture maps.
#include "app/core/campaign_handler.hpp"
#include "app/core/image_downloader.hpp"
#include "app/tests/support/devbackend_process.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that picture bytes compare exactly. A file that can't be opened yields an
// empty string, not an error.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(DownloaderBackend, DocumentAndPicturesFromTheLocalBackend) {
    const testing::DevbackendProcess backend(
        testing::DevbackendArgs{.fixtures = PLK_SOURCE_DIR "/tools/devbackend/fixtures"});
    ASSERT_GT(backend.port(), 0) << "the devbackend program must be built and start: " << backend.error();

    const engine::testing::TempFolder root("plk-dlb");
    fs::create_directories(root / "docs");
    const FileStore files(engine::Folder(root / "docs", true), engine::Folder(root, false));
    engine::Http http(engine::makeCurlTransport());
    engine::Scope scope;
    SharedState state;

    std::optional<engine::HttpResponse> reply;
    engine::HttpRequest get;
    get.url = backend.base() + "/backend/json?email=ana.lopez@example.com";
    http.request(get, scope, [&](const engine::HttpResponse& r) { reply = r; });
    // The reply callback runs from poll(), so the test has to pump the transport itself. It gives
    // up after 300 rounds of 10 ms, about three seconds, and the next assertion then stops the
    // test.
    for (int i = 0; i < 300 && !reply; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reply && !reply->isError && reply->status == 200);
    ASSERT_TRUE(applyCampaignDocument(state, reply->response, files));
    EXPECT_EQ(files.openData2(doc::jsonSkin), reply->response);
    ASSERT_GE(state.json.campaign.size(), 1u);

    engine::HttpLimits limits;
    limits.totalTimeoutMs = 60000;
    ImageDownloader dl(http, files.documents(), state, limits);
    // isDownloadImages is the end signal and stays true after a finished batch, so it is cleared
    // before each load. Otherwise the loop would exit at once on the previous batch's result.
    auto run = [&](const ImageMap& map) {
        state.isDownloadImages = false;
        dl.loadImages(map);
        for (int i = 0; i < 3000 && !state.isDownloadImages; ++i) {
            http.poll();
            dl.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(state.isDownloadImages);
    };

    const ImageMap tiles = listImageMap(state.json);
    run(tiles);
    EXPECT_EQ(state.isImage, true);
    const fs::path served = PLK_SOURCE_DIR "/tools/devbackend/fixtures/campaigns/images";
    // A picture is stored under its map key, while the fixture has the last segment of the
    // address: ".../images/a.png" is compared with served/a.png.
    for (const auto& [name, address] : tiles) {
        const std::string file = address.substr(address.rfind('/') + 1);
        EXPECT_EQ(readAll(root / "docs" / name), readAll(served / file)) << name;
    }

    const CampaignRecord& first = state.json.campaign.front();
    state.isNewImages = first.isLoadImages;
    run(first.url_image);
    EXPECT_EQ(state.isImage, true);

    // The other entries were stored by the run before, which also left isNewImages false, so the
    // unstored name is the one that needs a request. One entry without a file is enough to turn
    // isImage false.
    ImageMap broken = first.url_image;
    broken["UIPlayButton_none"] = backend.base() + "/images/no_such_picture.png";
    run(broken);
    EXPECT_EQ(state.isImage, false);
    EXPECT_FALSE(fs::exists(root / "docs" / "UIPlayButton_none"));
}

} // namespace
} // namespace plinkora
