// The picture downloader over the real HTTP transport against a loopback server that
// serves a fixture picture, a missing one, an HTML page and a connection cut mid-reply.
#include "app/core/image_downloader.hpp"

#include "app/core/shared_state.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

const fs::path kPicture =
    fs::path(PLK_SOURCE_DIR) / "tools/devbackend/fixtures/campaigns/images/galletas_UIPlayButton.png";

// A loopback HTTP/1.0-style server: one reply per connection, chosen by path; a reply
// may promise more bytes than it sends and then close, as a dropped connection does.
class TinyServer {
  public:
    // The route tables fill this by position, so the field order matters. An entry with three
    // values keeps the default cutAfter and is sent whole.
    struct Reply {
        std::string statusLine = "200 OK";
        std::string contentType = "image/png";
        std::string body;
        std::size_t cutAfter = std::string::npos; // bytes of body sent before the drop
    };

    // Port 0 lets the system pick a free port, which getsockname then reads back, so parallel runs
    // don't collide. The thread starts last because serve() uses the listening socket and the
    // routes. The socket already listens by then, so a client may connect as soon as the
    // constructor returns.
    explicit TinyServer(std::map<std::string, Reply> routes) : routes_(std::move(routes)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends the loop, join waits for serve() to leave, and only then is
    // the socket closed that the thread was polling.
    ~TinyServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

  private:
    // Handles one connection at a time on the server's own thread. Parallel downloads simply wait
    // in the listen queue.
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms timeout brings the loop back to stop_ when no client comes. A blocking
            // accept would leave the destructor stuck in join.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[2048];
            // The request head may arrive in several pieces, so reading goes on until the blank
            // line that ends it, or until the client closes or an error occurs.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            const auto sp1 = request.find(' ');
            const auto sp2 = request.find(' ', sp1 + 1);
            // Takes the text between the first two spaces. For "GET /images/play.png HTTP/1.1" sp1
            // is 3 and sp2 is 20, which gives the 16 characters of the path. A request without a
            // space gives an empty path and so, with no such route, the 404 reply.
            const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
            Reply r;
            if (auto it = routes_.find(path); it != routes_.end())
                r = it->second;
            else
                r = Reply{"404 Not Found", "text/plain", "Not Found"};
            // Content-Length states the full body size even when cutAfter shortens what is sent.
            // With cutAfter 16 the client gets 16 bytes and then a close, and can tell from the
            // header that the rest is missing.
            std::string out = "HTTP/1.1 " + r.statusLine + "\r\nContent-Type: " + r.contentType +
                              "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" +
                              r.body.substr(0, r.cutAfter);
            ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    std::map<std::string, Reply> routes_;
    int fd_ = -1;
    int port_ = 0;
    // Written by the test thread and read by the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class DownloaderHttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        picture_ = readAll(kPicture);
        // An unreadable fixture picture would read as empty and make later comparisons
        // meaningless, so setup stops here.
        ASSERT_FALSE(picture_.empty());
        server_ = std::make_unique<TinyServer>(std::map<std::string, TinyServer::Reply>{
            {"/images/play.png", {"200 OK", "image/png", picture_}},
            {"/images/page.png", {"200 OK", "text/html", "<html><body>Mantenimiento</body></html>"}},
            {"/images/cut.png", {"200 OK", "image/png", picture_, 16}},
        });
        port_ = server_->port();
        fs::create_directories(root_ / "docs");
        http_ = std::make_unique<engine::Http>(engine::makeCurlTransport());
        engine::HttpLimits limits;
        limits.totalTimeoutMs = 60000;
        dl_ = std::make_unique<ImageDownloader>(*http_, engine::Folder(root_ / "docs", true), state_, limits);
    }
    // Taken down in reverse order of use: the downloader works through the Http object, and the
    // server goes last so that it outlives its client.
    void TearDown() override {
        dl_.reset();
        http_.reset();
        server_.reset();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Frames at 30 per second until the end is signalled (or ten seconds pass).
    void runToEnd() {
        // Running out of rounds looks the same to the caller as a normal end, so tests check
        // isDownloadImages afterwards.
        for (int i = 0; i < 300 && !state_.isDownloadImages; ++i) {
            http_->poll();
            dl_->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    }

    std::unique_ptr<TinyServer> server_;
    int port_ = 0;
    std::string picture_;
    engine::testing::TempFolder root_{"plk-dlh"};
    std::unique_ptr<engine::Http> http_;
    SharedState state_;
    std::unique_ptr<ImageDownloader> dl_;
};

TEST_F(DownloaderHttpTest, MixedBatchAgainstARealServer) {
    std::ofstream(root_ / "docs" / "UIShareButton_7", std::ios::binary) << "OLD";
    // With the flag true, stored names are fetched again too. Without it the old UIShareButton_7
    // would be skipped and its 404 never tried.
    state_.isNewImages = true;
    dl_->loadImages({{"UIPlayButton_7", url("/images/play.png")},
                     {"UIShareButton_7", url("/images/missing.png")}, // 404: the old copy stays
                     {"UIVideoAdsButton_7", url("/images/missing.png")},
                     {"UILeaderboardButton_7", url("/images/page.png")},
                     {"UICodesButton_7", url("/images/cut.png")},
                     {"UIPrizeListButton_7", ""},
                     {"../UIBarraDeEstado_7", url("/images/play.png")}});
    runToEnd();
    ASSERT_TRUE(state_.isDownloadImages);
    // One name without a file is enough for false. Here four have none: the missing video button,
    // the cut picture, the empty address and the name with "../".
    EXPECT_EQ(state_.isImage, false);
    EXPECT_EQ(state_.isNewImages, false);
    EXPECT_EQ(readAll(root_ / "docs" / "UIPlayButton_7"), picture_);
    EXPECT_EQ(readAll(root_ / "docs" / "UIShareButton_7"), "OLD");
    EXPECT_FALSE(fs::exists(root_ / "docs" / "UIVideoAdsButton_7"));
    // Neither the content type nor the bytes are checked for being a picture: a complete 200 reply
    // is stored as it came.
    EXPECT_EQ(readAll(root_ / "docs" / "UILeaderboardButton_7"), "<html><body>Mantenimiento</body></html>");
    EXPECT_FALSE(fs::exists(root_ / "docs" / "UICodesButton_7")); // half a picture is never kept
    // The "../" in the name would have led here, one level above the docs folder.
    EXPECT_FALSE(fs::exists(root_ / "UIBarraDeEstado_7"));
    // The three are the play picture, the old share picture and the HTML page. A leftover partial
    // file from the cut transfer would make it four.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(root_ / "docs"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 3u); // no temporary file left behind
}

TEST_F(DownloaderHttpTest, CompleteMapRaisesBothFlags) {
    // False doesn't prevent downloading: names that have no stored file are still fetched.
    state_.isNewImages = false;
    dl_->loadImages({{"a_7", url("/images/play.png")}, {"b_7", url("/images/play.png")}});
    EXPECT_FALSE(state_.isDownloadImages);
    runToEnd();
    EXPECT_TRUE(state_.isDownloadImages);
    EXPECT_EQ(state_.isImage, true);
}

} // namespace
} // namespace plinkora
