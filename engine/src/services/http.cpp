// The HTTP client over a transport: offline mode, downloads into folders, and completions
// bound to their owner's scope.
#include "engine/http.hpp"

#include "engine/files.hpp"
#include "engine/json_util.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace engine {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> headerValue(const Headers& headers, std::string_view name) {
    for (const auto& [k, v] : headers) {
        if (equalsIgnoreCase(k, name)) return v;
    }
    return std::nullopt;
}

std::string addressForLog(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    // Credentials written into the address go too.
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return std::string(url);
    const std::size_t hostStart = sep + 3;
    const std::size_t hostEnd = std::min(url.size(), url.find('/', hostStart));
    const std::size_t at = url.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

std::string schemeAndHost(std::string_view url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return {};
    std::string_view authority = url.substr(sep + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // The port goes too; a bracketed IPv6 host keeps its colons.
    const std::size_t close = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close))
        authority = authority.substr(0, colon);
    return std::string(url.substr(0, sep + 3)) + std::string(authority);
}

HttpResponse transportFailure(std::string errorText) {
    HttpResponse r;
    r.isError = true;
    r.errorText = std::move(errorText);
    return r;
}

// Through the nesting-limited decoder: text nested too deep is no JSON, like any other.
std::shared_ptr<const nlohmann::json> decodeJsonReply(std::string_view body) {
    std::optional<nlohmann::json> decoded = decodeJson(body);
    return std::make_shared<const nlohmann::json>(decoded ? std::move(*decoded)
                                                          : nlohmann::json(nlohmann::json::value_t::discarded));
}

Http::Http(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

void Http::request(HttpRequest req, const Scope& owner, HttpCallback done) {
    // The request still goes out when its owner is gone (it may matter to the server);
    // only the completion is dropped.
    if (req.decodeJson) {
        // A transport that does not decode (the scripted one) is made up for here.
        done = [done = std::move(done)](const HttpResponse& r) {
            if (r.json || r.isError) return done(r);
            HttpResponse decoded = r;
            decoded.json = decodeJsonReply(r.response);
            done(decoded);
        };
    }
    auto bound = owner.bind(std::move(done));
    if (offline_) {
        failQueue_.push_back([bound = std::move(bound)] { bound(transportFailure("offline")); });
        return;
    }
    transport_->start(std::move(req), std::move(bound));
}

void Http::download(std::string url, const Folder& folder, std::string_view name, HttpLimits limits, const Scope& owner,
                    HttpCallback done) {
    const auto target = isSafeName(name) && folder.writable() ? folder.pathOf(name) : std::filesystem::path();
    if (target.empty()) {
        auto bound = owner.bind(std::move(done));
        failQueue_.push_back([bound = std::move(bound)] { bound(transportFailure("refused file name")); });
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder.root(), ec);
    HttpRequest req;
    req.url = std::move(url);
    req.limits = limits;
    req.downloadTo = target;
    request(std::move(req), owner, std::move(done));
}

void Http::poll() {
    // Failures queued by callbacks run now go out on the next poll, as a transport's
    // would; should a completion throw, the rest stay queued for the next poll.
    for (auto& fn : failQueue_)
        due_.push_back(std::move(fn));
    failQueue_.clear();
    while (!due_.empty()) {
        auto fn = std::move(due_.front());
        due_.pop_front();
        fn();
    }
    transport_->poll();
}

} // namespace engine
