#pragma once

#include <cstdint>

namespace camhive {

/// A small, fully specified random generator (SplitMix64), so a seed gives the same run on every
/// platform and standard library.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  /// A generator for stream `stream` of `seed`, independent of the other streams.
  static SeededRandom derive(std::uint64_t seed, std::uint64_t stream) {
    SeededRandom mixer(seed ^ (stream * 0xD1B54A32D192ED03ull));
    return SeededRandom(mixer.next());
  }

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  /// Uniform in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

 private:
  std::uint64_t state_;
};

}  // namespace camhive
