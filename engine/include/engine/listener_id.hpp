// The handle of a registered listener, per-frame callback or frame hook. Ids are never
// reused, so removing by a stale id is harmless.
#pragma once

#include <cstdint>

namespace engine {

struct ListenerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const ListenerId&) const = default;
};

} // namespace engine
