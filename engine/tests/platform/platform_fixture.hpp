// Shared fixture of the platform tests: a headless engine on the virtual clock, a
// documents folder of its own, and taps on what the sandboxes draw.
#pragma once

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/tcp_probe.hpp"
#include "engine_test/log_capture.hpp"
#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plktest {

using engine::testing::TempFolder;

// A cpp-httplib server of the test's own on 127.0.0.1 and a free port.
class LoopbackStub {
  public:
    explicit LoopbackStub(const std::function<void(httplib::Server&)>& routes) {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackStub() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port that was free a moment ago.
inline int freePort() { return engine::freeLoopbackPort(); }

class PlatformTest : public ::testing::Test {
  protected:
    PlatformTest() {
        engine::EngineConfig cfg;
        cfg.headless = true;
        cfg.documentsDir = docs.path();
        engine = std::make_unique<engine::Engine>(cfg);
    }

    void frames(int n = 1) { engine->runFrames(n); }

    // Runs frames, with real pauses for loopback traffic, until `done` holds (at most 10 s).
    bool framesUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The topmost object on screen whose text is `text`, or null.
    engine::DisplayObject* shown(const std::string& text) {
        engine::DisplayObject* found = nullptr;
        engine->visit([&](engine::DisplayObject& o, int) {
            if (o.text() != text || o.detachedFromStage()) return;
            for (const engine::DisplayObject* p = &o; p; p = p->parent())
                if (!p->visible() || p->alpha() <= 0) return;
            found = &o;
        });
        return found;
    }

    // Taps the middle of what shows `text` through the engine's touch dispatch.
    bool tap(const std::string& text) {
        engine::DisplayObject* o = shown(text);
        if (!o) return false;
        const engine::Rect b = o->contentBounds();
        const float x = b.x + b.w / 2, y = b.y + b.h / 2;
        engine->injectTouch(engine::TouchPhase::began, x, y);
        engine->injectTouch(engine::TouchPhase::ended, x, y);
        return true;
    }

    TempFolder docs;
    std::unique_ptr<engine::Engine> engine;
    engine::testing::LogCapture log;
};

} // namespace plktest
