// The app's one seedable pseudo-random generator (game play, shuffles). Not for
// secrets: nonces use the cryptographic source in crypto.hpp.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 5489u) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    // Uniform in [0, 1).
    double next();
    // Uniform integer in [lo, hi] (inclusive); returns lo when hi < lo.
    std::int64_t range(std::int64_t lo, std::int64_t hi);

  private:
    std::mt19937_64 gen_;
};

} // namespace engine
