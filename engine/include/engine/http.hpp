// HTTP requests and downloads, completed on the frame thread. The Transport seam lets
// tests script replies in-process; the curl transport speaks to real servers.
#pragma once

#include "engine/scope.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using Headers = std::vector<std::pair<std::string, std::string>>; // sent in this order

struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    long maxRedirects = 5;
    std::int64_t maxReplyBytes = 16 * 1024 * 1024;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    Headers headers;      // exactly these are sent (curl may add Host only)
    std::string body;
    HttpLimits limits;
    bool keepBody = true; // false: read the reply but do not keep it (connectivity probe)
    // Set for a download: the reply is written to this path (temporary file, renamed into
    // place only on a 2xx reply).
    std::optional<std::filesystem::path> downloadTo;
};

struct HttpResponse {
    bool isError = false;        // transport failure: no reply (refused, reset, time-out, TLS, cap)
    std::string phase = "ended";
    long status = 0;             // HTTP status when a reply came
    std::string response;        // body (for a download: empty; the file is written)
    Headers headers;             // reply headers
    std::string errorText;       // what went wrong, for logs
    std::optional<std::filesystem::path> file; // for a download that was stored
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// What actually moves bytes. Completions are only ever delivered from poll().
class Transport {
public:
    virtual ~Transport() = default;
    // Starts a transfer; done is called from a later poll(), exactly once.
    virtual void start(HttpRequest request, HttpCallback done) = 0;
    // Advances transfers without blocking; delivers completions that finished.
    virtual void poll() = 0;
    virtual std::size_t pending() const = 0;
};

std::unique_ptr<Transport> makeCurlTransport();

// The engine's HTTP client: owns a transport, honours offline mode, and binds each
// completion to a scope so a late reply never reaches a destroyed owner.
class Http {
public:
    explicit Http(std::unique_ptr<Transport> transport);
    // Sends; `done` runs on the frame thread unless `owner` has ended by then.
    void request(HttpRequest req, const Scope& owner, HttpCallback done);
    // Called once per frame by the loop.
    void poll();
    // Every request fails as a transport failure while offline (`net offline`).
    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    Transport& transport() { return *transport_; }

private:
    std::unique_ptr<Transport> transport_;
    bool offline_ = false;
    std::vector<std::function<void()>> offlineQueue_;
};

} // namespace engine
