// The TCP probe over libcurl's connect-only mode: the resolver and the connect run
// inside the multi handle, so the frame thread never waits on the network.
#include "engine/tcp_probe.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Tests whether a TCP port accepts a connection and reports the local address used, or no address
// on failure. connect() registers a transfer with the multi handle, and poll() drives it and runs
// the callbacks. Probes refused at the start wait in a list of their own until the next poll, so
// connect() never calls back by itself. Results pass through the ready queue, which keeps
// callbacks apart from the walk over curl's messages.
struct TcpProbe::Impl {
    struct Probe {
        CURL* easy = nullptr;
        CURLU* url = nullptr;
        Callback done;
        ~Probe() {
            // The easy handle goes first because it still refers to the URL handle.
            if (easy) curl_easy_cleanup(easy);
            if (url) curl_url_cleanup(url);
        }
    };

    CURLM* multi = curl_multi_init();
    std::unordered_map<CURL*, std::unique_ptr<Probe>> probes;
    std::deque<std::pair<Callback, std::optional<std::string>>> ready;
    std::vector<Callback> failed; // refused at start; reported on the next poll

    ~Impl() {
        // libcurl wants easy handles taken out of the multi handle before either is cleaned up.
        for (auto& [easy, p] : probes)
            curl_multi_remove_handle(multi, easy);
        probes.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    bool start(Probe& p, const std::string& host, int port, long timeoutMs) {
        // Port 0 is refused along with anything above 65535, as neither can be connected to.
        if (host.empty() || port <= 0 || port > 65535) return false;
        p.url = curl_url();
        p.easy = curl_easy_init();
        if (!p.url || !p.easy) return false;
        // Parts set one by one, so a host name can never turn into a different address.
        if (curl_url_set(p.url, CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
            curl_url_set(p.url, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
            curl_url_set(p.url, CURLUPART_PORT, std::to_string(port).c_str(), 0) != CURLUE_OK) {
            return false;
        }
        curl_easy_setopt(p.easy, CURLOPT_CURLU, p.url);
        curl_easy_setopt(p.easy, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(p.easy, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(p.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(p.easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(p.easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(p.easy, CURLOPT_PRIVATE, &p);
        // This just registers the transfer; the connect advances when poll() calls
        // curl_multi_perform().
        return curl_multi_add_handle(multi, p.easy) == CURLM_OK;
    }

    void poll() {
        // Moved over before any callback runs, so a probe refused during a callback is reported on
        // the following poll.
        for (auto& done : failed)
            ready.emplace_back(std::move(done), std::nullopt);
        failed.clear();
        if (!probes.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                // Copied now, since the message is no longer valid once its handle leaves the
                // multi handle.
                const CURLcode rc = msg->data.result;
                std::optional<std::string> address;
                char* ip = nullptr;
                // This is the address of our own end of the connection, not the probed host's. The
                // text belongs to the handle, so it is copied into a string before the handle is
                // destroyed.
                if (rc == CURLE_OK && curl_easy_getinfo(easy, CURLINFO_LOCAL_IP, &ip) == CURLE_OK && ip && *ip) {
                    address = ip;
                }
                curl_multi_remove_handle(multi, easy);
                auto it = probes.find(easy);
                if (it == probes.end()) continue;
                // Taken out before the erase destroys the probe that holds it.
                auto done = std::move(it->second->done);
                probes.erase(it); // closes the connection
                ready.emplace_back(std::move(done), std::move(address));
            }
        }
        while (!ready.empty()) {
            auto [done, address] = std::move(ready.front());
            // Removed before the call: if a callback throws, the rest stay queued and this one is
            // not repeated. Callbacks may also start new probes here, as no iterator is live.
            ready.pop_front();
            if (done) done(address);
        }
    }
};

TcpProbe::TcpProbe() {
    // curl's global setup is done once per process, however many probes are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_ = std::make_unique<Impl>();
}

TcpProbe::~TcpProbe() = default;

void TcpProbe::connect(std::string host, int port, long timeoutMs, const Scope& owner, Callback done) {
    auto bound = owner.bind(std::move(done));
    if (offline_) {
        impl_->failed.push_back(std::move(bound));
        return;
    }
    auto p = std::make_unique<Impl::Probe>();
    // Copied rather than moved, because the refusal path below still needs the callback.
    p->done = bound;
    if (!impl_->start(*p, host, port, timeoutMs)) {
        p->done = nullptr;
        impl_->failed.push_back(std::move(bound));
        return;
    }
    CURL* easy = p->easy;
    // Keyed by the easy handle, which is how curl's messages identify a finished transfer.
    impl_->probes.emplace(easy, std::move(p));
}

void TcpProbe::poll() { impl_->poll(); }

// A refused probe counts as pending until its callback is taken from the queue.
std::size_t TcpProbe::pending() const { return impl_->probes.size() + impl_->ready.size() + impl_->failed.size(); }

// Binds to port zero so the system picks an unused port, then reads back which one it chose.
// Returns 0 on failure. The port is not reserved after the close, so another process may take it
// first.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace engine
