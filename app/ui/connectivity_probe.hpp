// The connectivity probe of the entry screens: a GET of the public page `URL_CHECK`; any
// completed reply, whatever its status, counts as online, a transport failure as offline.
#pragma once

#include "engine/http.hpp"
#include "engine/scope.hpp"

#include <functional>
#include <string>

namespace plinkora {

// `done(online)` runs on a later frame, unless `owner` has ended by then.
void probeConnection(engine::Http& http, const std::string& url, const engine::Scope& owner,
                     std::function<void(bool online)> done);

} // namespace plinkora
