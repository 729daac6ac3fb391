// The entry screens' connectivity probe.
#include "app/ui/connectivity_probe.hpp"

#include <utility>

namespace plinkora {

void probeConnection(engine::Http& http, const std::string& url, const engine::Scope& owner,
                     std::function<void(bool online)> done) {
    engine::HttpRequest req;
    req.method = "GET";
    req.url = url;
    req.keepBody = false; // only whether a reply came matters
    http.request(std::move(req), owner, [done = std::move(done)](const engine::HttpResponse& r) {
        if (done) done(!r.isError);
    });
}

} // namespace plinkora
