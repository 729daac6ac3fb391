// The campaign document and its pictures fetched from the local backend, as the startup
// and campaign loaders fetch them: document into the store, then both picture maps.
#include "app/core/campaign_handler.hpp"
#include "app/core/image_downloader.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The local backend as a child process on a free port.
class LocalBackend {
  public:
    LocalBackend() {
        const std::string exe = PLK_BINARY_DIR "/tools/devbackend/devbackend";
        const std::string settings = PLK_SOURCE_DIR "/assets/settings.json";
        const std::string fixtures = PLK_SOURCE_DIR "/tools/devbackend/fixtures";
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(exe.c_str(), exe.c_str(), "--port", "0", "--settings", settings.c_str(), "--fixtures",
                    fixtures.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // "devbackend listening on 127.0.0.1:PORT"
        FILE* f = ::fdopen(out[0], "r");
        char line[256] = {};
        if (f && std::fgets(line, sizeof line, f)) {
            std::string s(line);
            const auto colon = s.rfind(':');
            if (s.find("listening") != std::string::npos && colon != std::string::npos)
                port_ = std::atoi(s.c_str() + colon + 1);
        }
        // Whatever it prints later is read and dropped, so it never blocks or breaks a pipe.
        if (f)
            drain_ = std::thread([f] {
                char buf[512];
                while (std::fgets(buf, sizeof buf, f)) {
                }
                std::fclose(f);
            });
    }
    ~LocalBackend() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (drain_.joinable()) drain_.join();
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::thread drain_;
};

TEST(DownloaderBackend, DocumentAndPicturesFromTheLocalBackend) {
    LocalBackend backend;
    ASSERT_GT(backend.port(), 0) << "the devbackend program must be built and start";

    const fs::path root = fs::temp_directory_path() / ("plk-dlb-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(std::random_device{}()));
    fs::create_directories(root / "docs");
    const FileStore files(engine::Folder(root / "docs", true), engine::Folder(root, false));
    engine::Http http(engine::makeCurlTransport());
    engine::Scope scope;
    SharedState state;

    std::optional<engine::HttpResponse> reply;
    engine::HttpRequest get;
    get.url = backend.base() + "/backend/json?email=ana.lopez@example.com";
    http.request(get, scope, [&](const engine::HttpResponse& r) { reply = r; });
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

    const ImageMap tiles = startupPictures(state.json);
    run(tiles);
    EXPECT_EQ(state.isImage, true);
    const fs::path served = PLK_SOURCE_DIR "/tools/devbackend/fixtures/campaigns/images";
    for (const auto& [name, address] : tiles) {
        const std::string file = address.substr(address.rfind('/') + 1);
        EXPECT_EQ(readAll(root / "docs" / name), readAll(served / file)) << name;
    }

    const CampaignRecord& first = state.json.campaign.front();
    state.isNewImages = first.isLoadImages;
    run(first.url_image);
    EXPECT_EQ(state.isImage, true);

    ImageMap broken = first.url_image;
    broken["UIPlayButton_none"] = backend.base() + "/images/no_such_picture.png";
    run(broken);
    EXPECT_EQ(state.isImage, false);
    EXPECT_FALSE(fs::exists(root / "docs" / "UIPlayButton_none"));

    fs::remove_all(root);
}

} // namespace
} // namespace plinkora
