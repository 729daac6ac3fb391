// HTTP requests and downloads, completed on the frame thread. The Transport seam lets
// tests script replies in-process; the curl transport speaks to real servers.
#pragma once

#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Folder;

using Headers = std::vector<std::pair<std::string, std::string>>; // sent in this order

// Value of the first header named `name` (case-insensitive), if any.
std::optional<std::string> headerValue(const Headers& headers, std::string_view name);

// An address as logs show it: without its query and fragment, which carry e-mails,
// tokens and ids ("http://h/backend/json?email=…" is logged "http://h/backend/json"), and
// without credentials written before its host.
std::string addressForLog(std::string_view url);
// Only the scheme and host of an address ("plinkora://3/x?t=…" gives "plinkora://3"):
// how an address handed to the app from outside is logged. Text without "://" gives "".
std::string schemeAndHost(std::string_view url);

struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    long maxRedirects = 5;                         // 0: a redirect reply is returned as it is
    std::int64_t maxReplyBytes = 16 * 1024 * 1024; // decoded body bytes
};

struct HttpRequest {
    std::string method = "GET";
    std::string url; // http:// or https:// only
    // Exactly these are sent. curl adds Host, and Content-Length only when a body goes
    // out without one (the body could not be delimited otherwise).
    Headers headers;
    std::string body; // sent with POST, PUT and PATCH, and with other methods when not empty
    HttpLimits limits;
    bool keepBody = true; // false: read the reply but do not keep it (connectivity probe)
    // The reply's body also comes decoded as JSON (`HttpResponse::json`), off the frame
    // thread where the transport can.
    bool decodeJson = false;
    // Set for a download: the reply is written to this path (temporary file, renamed into
    // place only on a 2xx reply).
    std::optional<std::filesystem::path> downloadTo;
};

struct HttpResponse {
    bool isError = false; // transport failure: no reply (refused, reset, time-out, TLS, cap)
    std::string phase = "ended";
    long status = 0;                           // HTTP status when a reply came
    std::string response;                      // body (for a download: empty; the file is written)
    Headers headers;                           // reply headers of the final reply
    std::string errorText;                     // what went wrong, for logs
    std::optional<std::filesystem::path> file; // for a download that was stored
    // With decodeJson, for every reply that came (not a transport failure): the body
    // decoded, or a discarded value when it is not JSON. Shared, so copies of a large reply do not copy the tree.
    std::shared_ptr<const nlohmann::json> json;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// A transport failure with the given reason.
HttpResponse transportFailure(std::string errorText);

// The body decoded as JSON; a discarded value when it is not JSON.
std::shared_ptr<const nlohmann::json> decodeJsonReply(std::string_view body);

// What actually moves bytes. Completions are only ever delivered from poll(), in the order
// the transfers ended (work finished off the frame thread holds back the ones after it).
class Transport {
  public:
    virtual ~Transport() = default;
    // Starts a transfer; done is called from a later poll(), exactly once.
    virtual void start(HttpRequest request, HttpCallback done) = 0;
    // Advances transfers without blocking; delivers completions that finished.
    virtual void poll() = 0;
    // Advances transfers without blocking and delivers nothing: a connection that opened
    // since the poll sends its request now rather than a frame later.
    virtual void advance() {}
    virtual std::size_t pending() const = 0;
    // Of those, the ones whose reply has not come in yet (or is still being decoded): the
    // rest only wait for the next poll to be delivered. May advance transfers as advance().
    virtual std::size_t unanswered() { return pending(); }
};

// libcurl's multi interface: exact headers (no default Accept, Expect or Content-Type),
// HTTP/1.1, TLS peers verified, http and https only (redirects too), time-outs,
// redirect limit and reply cap from the request's limits. A caller's Accept-Encoding
// both asks for and decodes compressed replies. A transfer started from a completion
// begins within the same poll. Decoding a reply and storing a download (sync, rename)
// run on a worker thread; the completion follows once that is done.
std::unique_ptr<Transport> makeCurlTransport();

// The engine's HTTP client: owns a transport, honours offline mode, and binds each
// completion to a scope so a late reply never reaches a destroyed owner.
class Http {
  public:
    explicit Http(std::unique_ptr<Transport> transport);
    // Sends; `done` runs on the frame thread from a later poll() unless `owner` has ended.
    // With decodeJson the response always carries `json`, whatever the transport.
    void request(HttpRequest req, const Scope& owner, HttpCallback done);
    // Downloads url into folder under name (which must pass isSafeName); a bad name or a
    // read-only folder completes as a transport failure without touching the disk.
    void download(std::string url, const Folder& folder, std::string_view name, HttpLimits limits, const Scope& owner,
                  HttpCallback done);
    // Called once per frame by the loop.
    void poll();
    // Called again late in the frame: moves bytes, calls nothing back.
    void advance() { transport_->advance(); }
    // While offline every new request completes as a transport failure on the next
    // poll (`net offline`); transfers already started finish normally.
    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    Transport& transport() { return *transport_; }
    // Requests started and not yet completed (offline failures included).
    std::size_t pending() const { return transport_->pending() + failQueue_.size() + due_.size(); }
    // Of those, the ones the transport carries: a reply from elsewhere is awaited.
    std::size_t inFlight() const { return transport_->pending(); }
    // Of those, the ones whose reply is still to come in.
    std::size_t unanswered() { return transport_->unanswered(); }

  private:
    std::unique_ptr<Transport> transport_;
    bool offline_ = false;
    std::vector<std::function<void()>> failQueue_;
    std::deque<std::function<void()>> due_;
};

} // namespace engine
