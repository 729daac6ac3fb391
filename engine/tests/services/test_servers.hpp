// Loopback servers for the network tests: cpp-httplib for ordinary replies and a raw
// listener that captures the exact request bytes or misbehaves on purpose.
#pragma once

#include "engine_test/temp_folder.hpp"

// Debian's cpp-httplib is a compiled library built with OpenSSL, zlib and Brotli
// support; the plk_httplib target must pass the same definitions.
#include <httplib.h>
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "plk_httplib must define CPPHTTPLIB_OPENSSL_SUPPORT and link cpp-httplib"
#endif

#include "engine/http.hpp"
#include "engine/tcp_probe.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plktest {

// A cpp-httplib server on 127.0.0.1 and a free port, stopped on destruction.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::function<void(httplib::Server&)> routes) {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Accepts connections one at a time; reads one request (headers and a Content-Length
// body), records its bytes, and hands the socket to `respond`.
class RawServer {
  public:
    using Responder = std::function<void(int fd, const std::string& request)>;

    explicit RawServer(Responder respond) : respond_(std::move(respond)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    static void send(int fd, const std::string& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }
    static std::string reply(const std::string& status, const std::string& body, const std::string& extra = "") {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }

  private:
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req = readRequest(c);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(req);
            }
            respond_(c, req);
            ::close(c);
        }
    }
    static std::string readRequest(int c) {
        std::string req;
        char buf[4096];
        std::size_t need = std::string::npos;
        while (true) {
            if (need != std::string::npos && req.size() >= need) break;
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<std::size_t>(n));
            const auto end = req.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                std::size_t length = 0;
                const auto head = req.substr(0, end);
                for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
                    const auto at = head.find(name);
                    if (at != std::string::npos) length = std::stoul(head.substr(at + std::strlen(name)));
                }
                need = end + 4 + length;
            }
        }
        return req;
    }

    Responder respond_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A loopback port with nothing listening (bound, then released).
inline int closedPort() { return engine::freeLoopbackPort(); }

// Polls like the frame loop until done() or a wall-clock guard runs out (a hang guard,
// not a timing assertion). Returns the polls used.
template <class Pollable> int pollUntil(Pollable& p, const std::function<bool()>& done, int guardMs = 15000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    int polls = 0;
    while (!done() && std::chrono::steady_clock::now() < until) {
        p.poll();
        ++polls;
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return polls;
}

using TempDir = engine::testing::TempFolder;

} // namespace plktest
