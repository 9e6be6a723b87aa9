#pragma once
// Easing curves (Robert Penner's set): pure functions of progress t in [0, 1] that
// return the eased fraction. Every curve gives exactly 0 at t = 0 and 1 at t = 1;
// Back and Elastic overshoot in between.

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

/// Number of curves in Ease.
inline constexpr std::size_t kEaseCount = static_cast<std::size_t>(Ease::InOutBounce) + 1;

/// The eased fraction for progress `t` (clamped to [0, 1]); unknown values ease linearly.
float ease(Ease curve, float t);

/// The curve's name as written in code ("OutQuad"); "?" for an unknown value.
std::string_view ease_name(Ease curve);

/// Every curve, in declaration order (for tables and tools).
const std::array<Ease, kEaseCount>& all_eases();

}  // namespace engine
