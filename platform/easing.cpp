/*
 * Turns a curve id and a progress value into an eased fraction. ease() settles the endpoints and
 * NaN itself, so curve() gets t strictly between 0 and 1 and picks a closed formula by switch. The
 * name table and the list of curves are built at compile time and indexed by the numeric value of
 * Ease, so their order has to follow the enum. Nothing here changes at run time, so calls may come
 * in any order.
 */
#include "platform/easing.hpp"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;            // 10% overshoot
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;  // period 0.3
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

float pow2(float x) { return std::exp2(x); }
float sq(float x) { return x * x; }
float cube(float x) { return x * x * x; }
float quart(float x) { return sq(sq(x)); }
float quint(float x) { return quart(x) * x; }

// Four parabolas of equal steepness, each shifted along t and raised so that neighbours meet at
// height 1. Since n = d * d, the first reaches 7.5625 / 2.75^2 = 1 at t = 1/d, and the second
// starts there at 0.25 + 0.75 = 1. Changing one offset alone opens a jump.
float out_bounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Curves for t strictly inside (0, 1); ease() handles the endpoints.
float curve(Ease e, float t) {
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // The second half mirrors the first through (0.5, 0.5): t = 0.25 gives 0.125 and t = 0.75
    // gives 1 - 0.25 / 2 = 0.875. The cubic, quartic and quintic versions work alike, their
    // leading factor making both halves meet at 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - sq(2.0f - 2.0f * t) / 2.0f;
    case Ease::InCubic: return cube(t);
    case Ease::OutCubic: return 1.0f - cube(1.0f - t);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * cube(t) : 1.0f - cube(2.0f - 2.0f * t) / 2.0f;
    case Ease::InQuart: return quart(t);
    case Ease::OutQuart: return 1.0f - quart(1.0f - t);
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * quart(t) : 1.0f - quart(2.0f - 2.0f * t) / 2.0f;
    case Ease::InQuint: return quint(t);
    case Ease::OutQuint: return 1.0f - quint(1.0f - t);
    case Ease::InOutQuint: return t < 0.5f ? 16.0f * quint(t) : 1.0f - quint(2.0f - 2.0f * t) / 2.0f;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return (1.0f - std::cos(kPi * t)) / 2.0f;
    // Near t = 0 this tends to 2^-10, about 0.001, not to 0, so the exact start depends on ease().
    case Ease::InExpo: return pow2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - pow2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? pow2(20.0f * t - 10.0f) / 2.0f : (2.0f - pow2(10.0f - 20.0f * t)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - sq(t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - sq(2.0f * t))) / 2.0f
                      : (std::sqrt(1.0f - sq(2.0f - 2.0f * t)) + 1.0f) / 2.0f;
    case Ease::InBack: return (kBack + 1.0f) * cube(t) - kBack * t * t;
    case Ease::OutBack: return 1.0f + (kBack + 1.0f) * cube(t - 1.0f) + kBack * sq(t - 1.0f);
    case Ease::InOutBack:
      return t < 0.5f
                 ? sq(2.0f * t) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut) / 2.0f
                 : (sq(2.0f * t - 2.0f) * ((kBackInOut + 1.0f) * (2.0f * t - 2.0f) + kBackInOut) +
                    2.0f) / 2.0f;
    case Ease::InElastic: return -pow2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic: return pow2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f
                 ? -(pow2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f
                 : pow2(10.0f - 20.0f * t) * std::sin((20.0f * t - 11.125f) * kElasticInOut) / 2.0f +
                       1.0f;
    case Ease::InBounce: return 1.0f - out_bounce(1.0f - t);
    case Ease::OutBounce: return out_bounce(t);
    case Ease::InOutBounce:
      // Both halves meet at 0.5, because each passes 0 to out_bounce() at t = 0.5.
      return t < 0.5f ? (1.0f - out_bounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + out_bounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Values outside the enum end up here. With no default label, compilers can still warn about an
  // enumerator without a case.
  return t;
}

// A name left out at the end would still compile and leave an empty view in the last place.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

// Relies on the enumerators counting up from 0 without gaps.
constexpr std::array<Ease, kEaseCount> make_all() {
  std::array<Ease, kEaseCount> all{};
  for (std::size_t i = 0; i < kEaseCount; ++i) all[i] = static_cast<Ease>(i);
  return all;
}
constexpr std::array<Ease, kEaseCount> kAll = make_all();

}  // namespace

float ease(Ease e, float t) {
  // Exact endpoints whatever the rounding inside the curve; NaN lands on 0.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return curve(e, t);
}

std::string_view ease_name(Ease e) {
  auto i = static_cast<std::size_t>(e);
  // A cast can put any byte into an Ease, hence the bound check. The view refers to a string
  // literal, so it stays valid for the whole run.
  return i < kEaseCount ? kNames[i] : std::string_view("?");
}

const std::array<Ease, kEaseCount>& all_eases() { return kAll; }

}  // namespace engine
