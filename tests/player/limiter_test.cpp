// The mixer's limiter on streams made in code: transparent under its ceiling, peaks held under
// it across block edges, and the gain back at 1 once the peak has passed.

#include "app/player/audio/limiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/player/audio/synth.hpp"

namespace {

using player::audio::Limiter;
using player::audio::kRate;

std::vector<float> tone(std::size_t n, float amp, double hz = 440) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = amp * static_cast<float>(std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / kRate));
  return v;
}

// Runs `in` through a fresh limiter in blocks of `block` samples.
std::vector<float> limited(std::vector<float> in, std::size_t block) {
  Limiter l;
  for (std::size_t at = 0; at < in.size(); at += block)
    l.process(std::span<float>(in).subspan(at, std::min(block, in.size() - at)));
  return in;
}

TEST(Limiter, UnderItsCeilingTheSoundPassesUnchangedOnlyLate) {
  const std::vector<float> in = tone(4000, 0.8f);
  for (std::size_t block : {1u, 64u, 367u, 4000u}) {
    SCOPED_TRACE(block);
    const std::vector<float> out = limited(in, block);
    for (std::size_t i = 0; i < Limiter::kLookAhead; ++i) ASSERT_EQ(out[i], 0.0f);
    for (std::size_t i = Limiter::kLookAhead; i < in.size(); ++i)
      ASSERT_EQ(out[i], in[i - Limiter::kLookAhead]) << i;
  }
}

TEST(Limiter, PeaksStayUnderTheCeilingAndTheGainComesBack) {
  struct Case {
    const char* what;
    std::vector<float> in;
  };
  std::vector<float> spike(6000, 0.3f);
  spike[3000] = 3.0f;
  std::vector<float> burst = tone(20000, 0.4f);
  for (std::size_t i = 2000; i < 2600; ++i) burst[i] *= 4;
  std::vector<float> odd = tone(3000, 0.5f);
  odd[100] = NAN;
  odd[200] = INFINITY;
  for (const Case& c : {Case{"one spike", spike}, Case{"a loud burst", burst}, Case{"not numbers", odd}}) {
    SCOPED_TRACE(c.what);
    for (std::size_t block : {1u, 367u}) {
      const std::vector<float> out = limited(c.in, block);
      float top = 0;
      for (float s : out) {
        ASSERT_TRUE(std::isfinite(s));
        top = std::max(top, std::fabs(s));
      }
      EXPECT_LE(top, Limiter::kCeiling * (1 + 1e-6f));  // a rounding over, no more
    }
  }
  // Two thirds of a second after the burst the quiet tone is let through whole again.
  const std::vector<float> out = limited(burst, 367);
  for (std::size_t i = 17000; i < 20000; ++i)
    ASSERT_NEAR(out[i], burst[i - Limiter::kLookAhead], 1e-3f) << i;
  // During the burst it is held near the ceiling, not squashed to nothing.
  float held = 0;
  for (std::size_t i = 2100; i < 2600; ++i) held = std::max(held, std::fabs(out[i]));
  EXPECT_GT(held, Limiter::kCeiling * 0.9f);
}

}  // namespace
