// 100 picture downloads from a loopback server through Http::poll in a frame loop,
// against the curl command-line tool fetching the same files in one process.
// Prints medians of several runs, the frames used, and the ratios.
#include "engine/files.hpp"
#include "engine/http.hpp"
#include "support/frame_stats.hpp"

#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 100;
constexpr std::size_t kFileBytes = 24 * 1024; // a typical campaign picture
constexpr int kRuns = 5;
// Downloads in flight at once: cpp-httplib listens with a backlog of 5, and a burst of
// connections beyond it can leave one stranded on the loopback until its time-out.
constexpr int kWindow = 4;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct LoopResult {
    double ms = 0;
    double longestPollMs = 0;
    int frames = 0;
    bool ok = false;
};

// paced: frames at 30 per second (poll, then sleep to the next 33 ms tick);
// otherwise poll back to back, as fast as the transport can go.
LoopResult runFrameLoop(const std::string& base, const std::filesystem::path& dir, bool paced) {
    engine::Http http(engine::makeCurlTransport());
    engine::Folder docs(dir, true);
    engine::Scope scope;
    int started = 0;
    int done = 0;
    int failed = 0;
    // Each completion starts the next file, so kWindow stay in flight.
    std::function<void()> startNext = [&] {
        const int i = started++;
        http.download(base + "/pic/" + std::to_string(i), docs, "pic_" + std::to_string(i), {}, scope,
                      [&](const engine::HttpResponse& r) {
                          ++done;
                          if (r.isError || !r.file) {
                              if (failed++ == 0) {
                                  std::printf("  a download failed: status %ld, %s\n", r.status, r.errorText.c_str());
                              }
                          }
                          if (started < kFiles) startNext();
                      });
    };
    const auto t0 = Clock::now();
    while (started < std::min(kWindow, kFiles))
        startNext();
    LoopResult res;
    const auto frame = std::chrono::microseconds(33333);
    auto next = t0 + frame;
    while (done < kFiles && msSince(t0) < 60000) {
        const auto p0 = Clock::now();
        http.poll();
        res.longestPollMs = std::max(res.longestPollMs, msSince(p0));
        ++res.frames;
        if (done >= kFiles) break;
        if (paced) {
            std::this_thread::sleep_until(next);
            next += frame;
        }
    }
    res.ms = msSince(t0);
    res.ok = done == kFiles && failed == 0;
    return res;
}

double runCurlTool(const std::string& base, const std::filesystem::path& dir) {
    std::string cmd = "curl -s";
    for (int i = 0; i < kFiles; ++i) {
        cmd += " " + base + "/pic/" + std::to_string(i) + " -o " + (dir / ("c_" + std::to_string(i))).string();
    }
    const auto t0 = Clock::now();
    const int rc = std::system(cmd.c_str());
    const double ms = msSince(t0);
    return rc == 0 ? ms : -1;
}

} // namespace

int main() {
    httplib::Server server;
    // Enough workers that connections kept alive by either client never queue others.
    server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    // Headers and body go out in separate writes: without this, Nagle and delayed ACKs
    // add ~40 ms to every sequential request of the command-line tool.
    server.set_tcp_nodelay(true);
    const std::string body(kFileBytes, 'p');
    server.Get(R"(/pic/(\d+))",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "image/png"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    const auto root = std::filesystem::temp_directory_path() / ("plk-bench-dl-" + std::to_string(::getpid()));
    std::vector<double> paced, unpaced, tool;
    std::vector<double> pacedFrames, unpacedPolls, longestPoll;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "loop");
        std::filesystem::create_directories(root / "loop2");
        std::filesystem::create_directories(root / "tool");
        const auto p = runFrameLoop(base, root / "loop", true);
        const auto u = runFrameLoop(base, root / "loop2", false);
        const double t = runCurlTool(base, root / "tool");
        if (!p.ok || !u.ok || t < 0) {
            std::printf("  run %d: frame loop %s, back to back %s, curl tool %s\n", run, p.ok ? "ok" : "FAILED",
                        u.ok ? "ok" : "FAILED", t >= 0 ? "ok" : "FAILED");
            ok = false;
        }
        paced.push_back(p.ms);
        pacedFrames.push_back(p.frames);
        longestPoll.push_back(p.longestPollMs);
        unpaced.push_back(u.ms);
        unpacedPolls.push_back(u.frames);
        tool.push_back(t);
        for (int i = 0; i < kFiles; ++i) {
            const auto f = engine::readFile(root / "loop" / ("pic_" + std::to_string(i)));
            if (!f || f->size() != kFileBytes) {
                std::printf("  run %d: pic_%d is %s\n", run, i, f ? "short" : "missing");
                ok = false;
            }
        }
    }
    std::filesystem::remove_all(root);
    server.stop();
    serverThread.join();

    const double mp = plkbench::median(paced), mu = plkbench::median(unpaced), mt = plkbench::median(tool);
    std::printf("http_downloads: %d files of %zu bytes, %d in flight, median of %d runs\n", kFiles, kFileBytes, kWindow,
                kRuns);
    std::printf("  frame loop at 30 fps : %8.1f ms, %3.0f frames, longest poll %.1f ms\n", mp,
                plkbench::median(pacedFrames), plkbench::median(longestPoll));
    std::printf("  polling back to back : %8.1f ms, %3.0f polls\n", mu, plkbench::median(unpacedPolls));
    std::printf("  curl tool (1 process): %8.1f ms\n", mt);
    std::printf("  ratio frame loop / curl tool : %.2f\n", mp / mt);
    std::printf("  ratio back to back / curl tool: %.2f\n", mu / mt);
    if (!ok) {
        std::printf("  FAILED: a download did not complete or a file is wrong\n");
        return 1;
    }
    return 0;
}
