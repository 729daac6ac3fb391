// The local backend started as a child process for tests: on a free loopback port, ready
// once it has said it listens, and stopped by its own pid when the object goes.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plinkora::testing {

struct DevbackendArgs {
    std::string settings = PLK_SOURCE_DIR "/assets/settings.json";
    std::string fixtures{};            // empty: the backend's own fixtures
    std::string log{};                 // empty: no log file
    std::optional<long> stallMs{};     // how long a "stall" reply holds; unset: the backend's default
    std::optional<int> campaigns{};    // campaigns served; unset: the fixture's own
    std::optional<int> players{};      // leaderboards filled to this many players
    std::vector<std::string> prizes{}; // "CAMPAIGN_ID=N": that campaign's prizes cut to N
};

class DevbackendProcess {
  public:
    static constexpr const char* kProgram = PLK_BINARY_DIR "/tools/devbackend/devbackend";

    explicit DevbackendProcess(const DevbackendArgs& args = {}) { start(args); }
    ~DevbackendProcess() { stop(); }
    DevbackendProcess(const DevbackendProcess&) = delete;
    DevbackendProcess& operator=(const DevbackendProcess&) = delete;

    // False when the backend could not be started; error() says why.
    bool started() const { return port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void start(const DevbackendArgs& a) {
        std::vector<std::string> argv = {kProgram, "--port", "0", "--settings", a.settings};
        if (!a.fixtures.empty()) argv.insert(argv.end(), {"--fixtures", a.fixtures});
        if (!a.log.empty()) argv.insert(argv.end(), {"--log", a.log});
        if (a.stallMs) argv.insert(argv.end(), {"--stall-ms", std::to_string(*a.stallMs)});
        if (a.campaigns) argv.insert(argv.end(), {"--campaigns", std::to_string(*a.campaigns)});
        if (a.players) argv.insert(argv.end(), {"--players", std::to_string(*a.players)});
        for (const std::string& p : a.prizes)
            argv.insert(argv.end(), {"--prizes", p});
        std::vector<char*> raw;
        for (std::string& s : argv)
            raw.push_back(s.data());
        raw.push_back(nullptr);

        // Both ends close on exec, so no other child keeps the pipe open past this one.
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return fail("pipe: " + std::string(std::strerror(errno)));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int rc = ::posix_spawn(&pid_, kProgram, &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            return fail(std::string("cannot run ") + kProgram + ": " + std::strerror(rc));
        }
        readListeningLine(out[0]);
        // Whatever it prints later is read and dropped, so it never blocks on a full pipe.
        // It stops when the pipe closes or once the backend is gone, whoever else holds the pipe.
        drain_ = std::thread([this, fd = out[0]] {
            char buf[512];
            while (!reaped_) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::read(fd, buf, sizeof buf) <= 0) break;
            }
            ::close(fd);
        });
        if (!started()) stop();
    }

    // "devbackend listening on 127.0.0.1:PORT", waited for twenty seconds at most.
    void readListeningLine(int fd) {
        const std::string prefix = "devbackend listening on 127.0.0.1:";
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return fail(std::string(kProgram) + " did not say it listens in time");
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            char c = 0;
            const ssize_t n = ::read(fd, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail(std::string(kProgram) + " did not start (it said: \"" + line + "\")");
            line += c;
        }
        line.pop_back();
        if (line.rfind(prefix, 0) != 0) return fail(std::string(kProgram) + " said \"" + line + "\"");
        try {
            port_ = std::stoi(line.substr(prefix.size()));
        } catch (...) {
            port_ = 0;
        }
        if (port_ <= 0 || port_ > 65535) {
            port_ = 0;
            fail(std::string(kProgram) + " said \"" + line + "\"");
        }
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // It stops on SIGTERM; one that hangs is killed rather than left behind.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            pid_ = -1;
        }
        reaped_ = true;
        if (drain_.joinable()) drain_.join();
    }

    void fail(std::string why) { error_ = std::move(why); }

    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
    std::atomic<bool> reaped_{false};
    std::thread drain_;
};

} // namespace plinkora::testing
