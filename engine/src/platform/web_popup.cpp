// The web pop-up: the desktop form (system browser, loopback callback listener, a Close
// card in the window) and the fake.
#include "engine/platform/web_popup.hpp"

#include "sandbox_dialog.hpp"

#include "engine/log.hpp"

// Debian's cpp-httplib is a compiled library: its types must be seen with the options
// it was built with.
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

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {

bool matchesCallback(const std::string& url, const std::string& prefix) {
    if (prefix.empty() || url.compare(0, prefix.size(), prefix) != 0) return false;
    if (url.size() == prefix.size()) return true;
    const char next = url[prefix.size()];
    return next == '?' || next == '#' || next == '/' || prefix.back() == '/';
}

namespace {

struct LoopbackAddress {
    std::string authority; // "127.0.0.1:8766"
    int port = 0;
};

// Only a plain http address on this machine's loopback can be caught here.
std::optional<LoopbackAddress> loopbackOf(const std::string& prefix) {
    for (const char* host : {"http://127.0.0.1:", "http://localhost:"}) {
        const std::string h = host;
        if (prefix.compare(0, h.size(), h) != 0) continue;
        std::size_t i = h.size();
        int port = 0;
        std::size_t digits = 0;
        while (i < prefix.size() && prefix[i] >= '0' && prefix[i] <= '9' && digits < 6) {
            port = port * 10 + (prefix[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || port <= 0 || port > 65535) return std::nullopt;
        if (i < prefix.size() && prefix[i] != '/') return std::nullopt;
        return LoopbackAddress{prefix.substr(7, i - 7), port};
    }
    return std::nullopt;
}

constexpr std::size_t kMaxCaught = 64;
constexpr const char* kDonePage =
    "<!doctype html><html><body><p>You can close this window and return to the app.</p></body></html>";

} // namespace

struct DesktopWebPopup::Listener {
    httplib::Server server;
    std::thread thread;
    std::mutex mu;
    std::deque<std::string> caught; // guarded by mu
    std::atomic<bool> ended{false}; // the serving thread has returned
    int port = 0;

    ~Listener() {
        server.stop();
        if (thread.joinable()) thread.join();
    }

    // Binds and starts serving; false when the port cannot be had.
    bool start(const LoopbackAddress& at, const std::string& prefix) {
        server.Get(".*", [this, at, prefix](const httplib::Request& req, httplib::Response& res) {
            const std::string url = "http://" + at.authority + req.target;
            if (!matchesCallback(url, prefix)) {
                res.status = 404;
                res.set_content("Not found", "text/plain");
                return;
            }
            {
                std::lock_guard lock(mu);
                if (caught.size() < kMaxCaught) caught.push_back(url);
            }
            res.set_content(kDonePage, "text/html; charset=utf-8");
        });
        // The library's default also sets SO_REUSEPORT, which would let another listener
        // share the port and take the callback: this one must hold the port alone.
        server.set_socket_options([](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        if (!server.bind_to_port("127.0.0.1", at.port)) return false;
        port = at.port;
        thread = std::thread([this] {
            server.listen_after_bind();
            ended = true;
        });
        // stop() only reaches a server that is already listening.
        while (!server.is_running() && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !ended;
    }

    std::deque<std::string> take() {
        std::lock_guard lock(mu);
        std::deque<std::string> out;
        out.swap(caught);
        return out;
    }
};

DesktopWebPopup::DesktopWebPopup(Engine& engine, DesktopWebPopupOptions options)
    : engine_(engine), options_(std::move(options)), pump_(engine) {
    engine_.addFrameHook(
        FramePhase::input, [this] { poll(); }, hooks_);
}

DesktopWebPopup::~DesktopWebPopup() {
    hooks_.end();
    close();
}

int DesktopWebPopup::listeningPort() const { return server_ ? server_->port : 0; }

void DesktopWebPopup::show(const std::string& url, const Scope& owner, WebPopupListener listener) {
    close();
    open_ = true;
    ++showing_;
    listener_ = owner.bind<const WebPopupEvent&>(std::move(listener));
    card_ = std::make_unique<detail::SandboxDialog>(
        engine_, detail::DialogSpec{"webpopup",
                                    "Web page",
                                    "Continue in your browser, then come back here.",
                                    {{"Close", "webpopup_close_button", [this] { closeByHand(); }}}});

    const auto at = loopbackOf(options_.callbackPrefix);
    if (!at) return fail("the callback address is not on this machine's loopback");
    server_ = std::make_unique<Listener>();
    if (!server_->start(*at, options_.callbackPrefix))
        return fail("cannot listen for the callback on 127.0.0.1:" + std::to_string(at->port));

    browserUrls_.push_back(url);
    bool opened = true;
    if (options_.openBrowser)
        opened = options_.openBrowser(url);
    else
        opened = engine_.openSystemUrl(url);
    if (!opened) fail("cannot open the system browser");
}

void DesktopWebPopup::close() {
    open_ = false;
    server_.reset();
    card_.reset();
}

void DesktopWebPopup::fail(std::string why) {
    logLine("[webpopup] " + why);
    auto listener = listener_;
    close();
    pump_.post([listener, why] {
        if (listener) listener(WebPopupEvent{WebPopupEvent::Type::failed, "", why});
    });
}

void DesktopWebPopup::poll() {
    if (!server_) return;
    const unsigned shown = showing_;
    for (const std::string& url : server_->take()) {
        // A listener that closed the pop-up (or showed another) hears no more of this one.
        if (!open_ || shown != showing_) break;
        auto listener = listener_;
        try {
            if (listener) listener(WebPopupEvent{WebPopupEvent::Type::urlRequest, url, ""});
        } catch (const std::exception& e) {
            logLine(std::string("[platform] event listener failed: ") + e.what());
        }
    }
}

bool DesktopWebPopup::gotoUrl(const std::string& url) {
    if (!open_) return false;
    // As the listener would: the desktop sees only addresses beneath the callback.
    if (!matchesCallback(url, options_.callbackPrefix)) return true;
    pump_.post([this, url, listener = listener_, shown = showing_] {
        if (open_ && shown == showing_ && listener) listener(WebPopupEvent{WebPopupEvent::Type::urlRequest, url, ""});
    });
    return true;
}

bool DesktopWebPopup::closeByHand() {
    if (!open_) return false;
    fail("closed by the player");
    return true;
}

// ---- Fake ----

FakeWebPopup::FakeWebPopup(Engine& engine) : pump_(engine) {}

void FakeWebPopup::show(const std::string& url, const Scope& owner, WebPopupListener listener) {
    shown_.push_back(url);
    open_ = true;
    ++showing_;
    listener_ = owner.bind<const WebPopupEvent&>(std::move(listener));
}

void FakeWebPopup::close() {
    if (open_) ++closes_;
    open_ = false;
}

bool FakeWebPopup::gotoUrl(const std::string& url) {
    if (!open_) return false;
    pump_.post([this, url, listener = listener_, shown = showing_] {
        // A pop-up closed (or shown anew) in the meantime reports nothing more.
        if (open_ && shown == showing_ && listener) listener(WebPopupEvent{WebPopupEvent::Type::urlRequest, url, ""});
    });
    return true;
}

bool FakeWebPopup::closeByHand() {
    if (!open_) return false;
    open_ = false;
    pump_.post([listener = listener_] {
        if (listener) listener(WebPopupEvent{WebPopupEvent::Type::failed, "", "closed by the player"});
    });
    return true;
}

} // namespace engine
