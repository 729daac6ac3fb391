// What the campaign home offers the overlays shown over it (the life shop and the gift
// doors): they reach it with `hostAs<HomeHost>()` and call `update` when they close.
#pragma once

#include <nlohmann/json.hpp>

namespace plinkora {

class HomeHost {
  public:
    virtual ~HomeHost() = default;
    // Refreshes the home's lives figure from the lives granted meanwhile; `value` (what
    // the overlay passes) is not read.
    virtual void update(const nlohmann::json& value) = 0;
};

} // namespace plinkora
