#pragma once
// Seeded random source (xoshiro256**): the same seed gives the same game, on every machine.

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint64_t next_u64();
  /// Uniform in the closed range [0, 1].
  float value();
  /// Uniform float in the closed range [min, max].
  float range(float min, float max);
  /// Uniform integer in the half-open range [min, max); min when max <= min.
  int range(int min, int max);

 private:
  std::uint64_t s_[4];
};

}  // namespace engine
