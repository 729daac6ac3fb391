// The picture downloader against a scripted transport: frames, flags, what is stored and
// what is refused.
#include "app/core/image_downloader.hpp"

#include "app/core/shared_state.hpp"
#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"

#include "engine_test/log_capture.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace plinkora {
namespace {

namespace fs = std::filesystem;
using engine::ScriptedReply;

// Tests compare these bytes and nothing decodes them, so the text after the header need not be
// real image data.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// Each test drives the downloader by hand: script the replies, call loadImages, then run frames
// and look at the flags in state_ and the files under docs. No time passes in real terms, so frame
// counts can be asserted exactly.
class DownloaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "docs");
        auto t = std::make_unique<engine::ScriptedTransport>();
        // Http takes ownership of the transport. The raw pointer lets tests script and inspect it,
        // and is valid only while http_ lives.
        transport_ = t.get();
        http_ = std::make_unique<engine::Http>(std::move(t));
        limits_.totalTimeoutMs = 60000;
        dl_ = std::make_unique<ImageDownloader>(*http_, engine::Folder(root_ / "docs", true), state_, limits_);
        // Starts each test in the mode that fetches everything, stored or not. Tests about stored
        // pictures set it to false themselves.
        state_.isNewImages = true;
    }
    void TearDown() override { dl_.reset(); }

    // One frame as the loop runs it: finished transfers first, then per-frame callbacks.
    void frame() {
        http_->poll();
        dl_->step();
        // Counted after step(), so a request started during a frame sees the number of frames
        // completed before it.
        ++frames_;
    }
    // Runs frames until the end is signalled; the number of frames it took.
    int runToEnd(int limit = 200) {
        // Returns 0 if the batch had already ended in loadImages, and the limit if it never ended.
        // A caller that needs a real end must also check isDownloadImages.
        int n = 0;
        while (!state_.isDownloadImages && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    void store(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ / "docs" / name, std::ios::binary) << bytes;
    }
    // Keeps a missing file (nullopt) apart from an empty one (an empty string).
    std::optional<std::string> stored(const std::string& name) const {
        std::ifstream in(root_ / "docs" / name, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static ImageMap numbered(const std::string& prefix, int n) {
        ImageMap m;
        for (int i = 0; i < n; ++i)
            m[prefix + std::to_string(100 + i)] = "http://cdn/" + prefix + std::to_string(i);
        return m;
    }

    engine::testing::TempFolder root_{"plk-dl"};
    engine::ScriptedTransport* transport_ = nullptr;
    std::unique_ptr<engine::Http> http_;
    engine::HttpLimits limits_;
    SharedState state_;
    std::unique_ptr<ImageDownloader> dl_;
    int frames_ = 0;
};

// When there is nothing to fetch, the end must be signalled inside loadImages, without waiting for
// a frame. An empty map counts as complete, even with isNewImages true.
TEST_F(DownloaderTest, StoredOrEmptyMapEndsInTheCall) {
    struct Case {
        const char* name;
        ImageMap map;
        // An absent value behaves like false: stored pictures are kept and not requested again.
        std::optional<bool> isNewImages;
    };
    store("a_1", kPng);
    store("b_1", kPng);
    for (const Case& c :
         std::vector<Case>{{"all stored, not new", {{"a_1", "http://x/a"}, {"b_1", "http://x/b"}}, false},
                           {"all stored, flag absent", {{"a_1", "http://x/a"}}, std::nullopt},
                           {"empty map, not new", {}, false},
                           {"empty map, new", {}, true}}) {
        state_.isNewImages = c.isNewImages;
        state_.isDownloadImages = false;
        // Cleared so that the true expected below must come from this call and not from the case
        // before.
        state_.isImage.reset();
        dl_->loadImages(c.map, "");
        EXPECT_TRUE(state_.isDownloadImages) << c.name;
        EXPECT_EQ(state_.isImage, true) << c.name;
        EXPECT_EQ(state_.isNewImages, false) << c.name;
        EXPECT_FALSE(dl_->busy()) << c.name;
        // One more frame would start any download left in the queue, so an empty request list
        // afterwards proves that none was.
        frame();
        EXPECT_TRUE(transport_->requests().empty()) << c.name;
    }
}

TEST_F(DownloaderTest, NewImagesDownloadsEverythingAgain) {
    store("a_1", "old a");
    store("b_1", "old b");
    // Every address contains "/", so this one rule answers all requests.
    transport_->replyWhenUrlContains("/", ScriptedReply::ok(kPng));
    dl_->loadImages({{"a_1", "http://x/a"}, {"b_1", "https://x/b"}});
    EXPECT_FALSE(state_.isDownloadImages);
    runToEnd();
    EXPECT_EQ(transport_->requests().size(), 2u);
    EXPECT_EQ(stored("a_1"), kPng);
    EXPECT_EQ(stored("b_1"), kPng);
    EXPECT_EQ(state_.isNewImages, false);
    EXPECT_EQ(state_.isImage, true);
    // The limits given to the downloader's constructor have to reach the requests it makes.
    EXPECT_EQ(transport_->last().limits.totalTimeoutMs, 60000);
    EXPECT_EQ(transport_->last().method, "GET");
}

TEST_F(DownloaderTest, OneDownloadStartedPerFrame) {
    std::vector<int> startedAt;
    // The predicate serves as a recorder: it notes the frame in which a request is made and then
    // accepts it, so the same rule also supplies the reply.
    transport_->addRule(
        [&](const engine::RecordedRequest&) {
            startedAt.push_back(frames_);
            return true;
        },
        ScriptedReply::ok(kPng));
    dl_->loadImages(numbered("p", 45));
    EXPECT_TRUE(transport_->requests().empty()); // nothing starts inside the call
    runToEnd();
    ASSERT_EQ(startedAt.size(), 45u);
    for (std::size_t i = 1; i < startedAt.size(); ++i)
        EXPECT_EQ(startedAt[i], startedAt[i - 1] + 1);
    // 45 starts in consecutive frames span 44 steps, for example frames 0 to 44.
    EXPECT_EQ(startedAt.back() - startedAt.front(), 44);
    EXPECT_EQ(state_.isImage, true);
}

// Each entry alone, re-downloaded (isNewImages true), with or without an older copy stored.
TEST_F(DownloaderTest, WhatEachReplyLeavesBehind) {
    struct Case {
        const char* what;
        std::string name, address;
        std::optional<ScriptedReply> reply; // nullopt: no request may be made
        bool hadOldCopy;
        std::optional<std::string> after;
        bool isImage;
    };
    const std::string html = "<html><body>Not here</body></html>";
    const std::vector<Case> cases = {
        {"picture", "p_1", "http://cdn/p.png", ScriptedReply::ok(kPng), false, kPng, true},
        {"upper-case scheme", "p_1", "HTTPS://cdn/p.png", ScriptedReply::ok(kPng), false, kPng, true},
        {"404, nothing stored before", "p_1", "http://cdn/p.png", ScriptedReply::ok("nope", 404), false, std::nullopt,
         false},
        {"404 keeps the old picture", "p_1", "http://cdn/p.png", ScriptedReply::ok("nope", 404), true, "OLD", true},
        {"500 keeps the old picture", "p_1", "http://cdn/p.png", ScriptedReply::ok("oops", 500), true, "OLD", true},
        {"HTML page with 200 is stored", "p_1", "http://cdn/p.png", ScriptedReply::ok(html), false, html, true},
        {"dropped connection", "p_1", "http://cdn/p.png", ScriptedReply::failure("connection reset"), false,
         std::nullopt, false},
        {"dropped keeps the old picture", "p_1", "http://cdn/p.png", ScriptedReply::failure("reset"), true, "OLD",
         true},
        {"empty address", "p_1", "", std::nullopt, false, std::nullopt, false},
        {"empty address, old copy", "p_1", "", std::nullopt, true, "OLD", true},
        {"address without a scheme", "p_1", "cdn/http/p.png", std::nullopt, false, std::nullopt, false},
        {"file address", "p_1", "file:///etc/http/passwd", std::nullopt, false, std::nullopt, false},
        {"ftp address", "p_1", "ftp://cdn/http.png", std::nullopt, false, std::nullopt, false},
        {"name leaving the folder", "../p_1", "http://cdn/p.png", std::nullopt, false, std::nullopt, false},
        {"name with a folder", "sub/p_1", "http://cdn/p.png", std::nullopt, false, std::nullopt, false},
        {"dot-dot name", "..", "http://cdn/p.png", std::nullopt, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Each case begins with an empty folder. "sub" is created on purpose: without it,
        // "sub/p_1" could fail for lack of a directory instead of being refused for its name.
        fs::remove_all(root_ / "docs");
        fs::create_directories(root_ / "docs" / "sub");
        fs::remove(root_ / "p_1");
        if (c.hadOldCopy) store(c.name, "OLD");
        transport_->clearRequests();
        // A reply is queued only where a request is expected. One left unused would be handed to
        // the next case.
        if (c.reply) transport_->queueReply(*c.reply);
        state_.isNewImages = true;
        state_.isDownloadImages = false;
        dl_->loadImages({{c.name, c.address}});
        const int took = runToEnd();
        EXPECT_TRUE(state_.isDownloadImages) << c.what;
        EXPECT_LE(took, 3) << c.what;
        EXPECT_EQ(transport_->requests().size(), c.reply ? 1u : 0u) << c.what;
        // isImage tells whether the entry has a file at the end, not whether the transfer worked.
        // A 404 gives true when "OLD" is still there and false when nothing was stored.
        EXPECT_EQ(state_.isImage, c.isImage) << c.what;
        EXPECT_EQ(state_.isNewImages, false) << c.what;
        // Names that fail isSafeName point outside docs or into a subfolder, so reading them back
        // says nothing useful. The two checks below look at the places where such a file would
        // have landed.
        if (engine::isSafeName(c.name)) {
            EXPECT_EQ(stored(c.name), c.after) << c.what;
        }
        EXPECT_FALSE(fs::exists(root_ / "p_1")) << c.what;
        EXPECT_FALSE(fs::exists(root_ / "docs" / "sub" / "p_1")) << c.what;
    }
}

TEST_F(DownloaderTest, BatchEndsWhenTheLastEntriesAreSkipped) {
    // The downloads end first; the skipped entries taken last must still close the batch.
    transport_->queueReply(ScriptedReply::ok(kPng));
    transport_->queueReply(ScriptedReply::ok(kPng));
    dl_->loadImages({{"a_1", "http://x/a"}, {"b_1", "http://x/b"}, {"c_1", ""}, {"d_1", "nohttp"}});
    const int took = runToEnd();
    EXPECT_TRUE(state_.isDownloadImages);
    EXPECT_EQ(state_.isImage, false);
    // A skipped entry uses up a frame like a download does: two starts and two skips make four.
    // The reply to b_1 is in by the third frame, so the end comes from a skip and not from a
    // completion.
    EXPECT_EQ(took, 4);
    EXPECT_EQ(stored("a_1"), kPng);
}

TEST_F(DownloaderTest, EndWaitsForTheSlowestDownload) {
    // Queued replies go out in request order, so the first download is the slow one and the second
    // finishes long before it.
    transport_->queueReply(ScriptedReply::ok(kPng).after(30));
    transport_->queueReply(ScriptedReply::ok(kPng));
    dl_->loadImages({{"a_1", "http://x/a"}, {"b_1", "http://x/b"}});
    for (int i = 0; i < 10; ++i)
        frame();
    // Both downloads have started and one is done after ten frames, yet the batch must stay open
    // for the one still under way.
    EXPECT_FALSE(state_.isDownloadImages);
    EXPECT_TRUE(dl_->busy());
    runToEnd();
    EXPECT_TRUE(state_.isDownloadImages);
    EXPECT_EQ(state_.isImage, true);
}

TEST_F(DownloaderTest, SecondMapReplacesARunningBatch) {
    // The first map's downloads are held; the second map arrives after five frames.
    dl_->loadImages(numbered("old", 40));
    for (int i = 0; i < 5; ++i)
        frame();
    // No reply is scripted yet, so requests stay held. At one start per frame, five frames leave
    // five of them open and 35 entries of the old map not started.
    ASSERT_EQ(transport_->held().size(), 5u);
    // Copied now, so that the loop below completes exactly these five, whatever is held later.
    const std::vector<std::size_t> oldHeld = transport_->held();

    transport_->replyWhenUrlContains("/new", ScriptedReply::ok(kPng).after(3));
    dl_->loadImages(numbered("new", 3));
    // Five old completions arrive against a new batch of three. If they were counted towards it,
    // the batch would end before its own pictures were in.
    for (std::size_t i : oldHeld)
        transport_->complete(i, ScriptedReply::ok(kPng));
    int frames = 0;
    while (!state_.isDownloadImages && frames < 50) {
        frame();
        ++frames;
    }
    EXPECT_TRUE(state_.isDownloadImages);
    EXPECT_EQ(state_.isImage, true);
    EXPECT_EQ(transport_->requests().size(), 5u + 3u); // no more of the old map started
    // The third new download starts in frame 3 and its reply takes three more polls, which makes
    // frame 6 the earliest end.
    EXPECT_GE(frames, 6);                              // the new batch's own downloads closed it
    EXPECT_EQ(stored("old100"), kPng);                 // older completions still store their files
    for (const auto& [name, address] : numbered("new", 3))
        EXPECT_EQ(stored(name), kPng) << name;
    EXPECT_FALSE(dl_->busy());
}

// Runs two batches on one downloader. Totals left over from the 40 entries would make the batch of
// three end too early or never.
TEST_F(DownloaderTest, SmallMapAfterALargeOneCountsOnlyItsOwn) {
    transport_->replyWhenUrlContains("/", ScriptedReply::ok(kPng));
    dl_->loadImages(numbered("big", 40));
    runToEnd();
    ASSERT_EQ(transport_->requests().size(), 40u);
    // Drops the 40 recorded requests so that the count below covers the small map alone.
    transport_->clearRequests();
    state_.isDownloadImages = false; // the loader resets it when it finishes
    state_.isNewImages = true;
    dl_->loadImages(numbered("small", 3));
    const int took = runToEnd();
    EXPECT_EQ(transport_->requests().size(), 3u);
    EXPECT_EQ(took, 4); // three starts, the last reply on the next frame
    EXPECT_EQ(state_.isImage, true);
}

TEST_F(DownloaderTest, ReplyAfterTheDownloaderIsGoneIsDropped) {
    transport_->queueReply(ScriptedReply::ok(kPng).after(5));
    dl_->loadImages({{"a_1", "http://x/a"}});
    frame();
    // Destroyed while its request is still open: the callback must not reach the dead object or
    // change the flags, although the transfer goes on.
    dl_.reset();
    // Polls Http directly, because frame() would also call step() on the downloader that no longer
    // exists.
    for (int i = 0; i < 10; ++i)
        http_->poll();
    EXPECT_FALSE(state_.isDownloadImages);
    EXPECT_EQ(stored("a_1"), kPng); // the transfer itself finished
}

TEST_F(DownloaderTest, LogsUnderItsPrefix) {
    engine::testing::LogCapture log;
    transport_->queueReply(ScriptedReply::ok("x", 404));
    // A name and an address from the document that try to start a line of their own.
    dl_->loadImages({{"a_1", "http://x/a"}, {"b_1", ""}, {"c\nmissing asset: x", "ftp://\r\n"}});
    runToEnd();
    // All lines logged since the capture began are checked, including those for the refused
    // entries with line breaks in the name or address.
    const std::vector<std::string> lines = log.lines;
    ASSERT_GE(lines.size(), 5u);
    for (const auto& l : lines) {
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        EXPECT_EQ(l.rfind("[DownloadIm]-----> ", 0), 0u) << l;
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    }
}

TEST_F(DownloaderTest, LogsShowAddressesWithoutTheirQuery) {
    engine::testing::LogCapture log(true);
    dl_->loadImages({{"a_1", "http://cdn.test/a.png?uid=77&email=ana@example.com"}, {"b_1", "x?sig=secret"}});
    // No reply is scripted, so the a_1 download stays held and the loop stops at its limit of 200
    // frames. That is enough here, since the lines wanted are logged on starting and on refusing.
    runToEnd();
    // The address is cut at the "?" in both kinds of line: "x?sig=secret" is logged as "x". What
    // follows may hold personal data or keys, and the last two checks make sure none of it appears
    // anywhere.
    EXPECT_EQ(log.count("[DownloadIm]-----> download a_1 from http://cdn.test/a.png"), 1) << log.joined();
    EXPECT_EQ(log.count("[DownloadIm]-----> not fetched: b_1 (address \"x\")"), 1) << log.joined();
    EXPECT_EQ(log.countContaining("ana@example.com"), 0);
    EXPECT_EQ(log.countContaining("secret"), 0);
}

// A stored picture that is a link is not the app's: the batch fetches it again over the link.
TEST_F(DownloaderTest, ALinkedPictureCountsAsMissingAndIsReplaced) {
    std::ofstream(root_ / "elsewhere") << "not ours";
    fs::create_symlink(root_ / "elsewhere", root_ / "docs" / "a_1");
    // With false, stored pictures are skipped, so the single request below shows that the link was
    // not taken for one.
    state_.isNewImages = false;
    transport_->queueReply(ScriptedReply::ok(kPng));
    dl_->loadImages({{"a_1", "http://x/a"}});
    runToEnd();
    EXPECT_EQ(transport_->requests().size(), 1u);
    EXPECT_EQ(state_.isImage, true);
    // The download must replace the link itself with a regular file. Writing through it would
    // overwrite the target, which the last check reads to prove it unchanged.
    EXPECT_FALSE(fs::is_symlink(root_ / "docs" / "a_1"));
    EXPECT_EQ(stored("a_1"), kPng);
    std::ifstream in(root_ / "elsewhere");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not ours");
}

TEST(DownloaderAddress, OnlyHttpAndHttps) {
    struct Case {
        const char* address;
        bool fetched;
    };
    for (const Case& c : std::vector<Case>{{"http://a/b", true},
                                           {"https://a/b", true},
                                           {"Http://a", true},
                                           {"http:/a", false},
                                           {"", false},
                                           {" http://a", false},
                                           {"httpx://a", false},
                                           {"file://http/a", false},
                                           {"gopher://http", false},
                                           {"//a/http", false}})
        EXPECT_EQ(isFetchableAddress(c.address), c.fetched) << c.address;
}

} // namespace
} // namespace plinkora
