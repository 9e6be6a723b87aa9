// Easing curves: exact endpoints, known values, and the relations that tie the In, Out and
// InOut forms of one family together (a typo in one form breaks them).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/easing.hpp"

namespace {

using engine::Ease;
using engine::ease;

TEST(EaseCurve, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  ASSERT_EQ(engine::all_eases().size(), engine::kEaseCount);
  for (Ease e : engine::all_eases()) {
    SCOPED_TRACE(std::string(engine::ease_name(e)));
    EXPECT_EQ(ease(e, 0.0f), 0.0f);
    EXPECT_EQ(ease(e, 1.0f), 1.0f);
    // Progress outside [0, 1] (or not a number) is clamped, never extrapolated.
    EXPECT_EQ(ease(e, -0.5f), 0.0f);
    EXPECT_EQ(ease(e, 1.5f), 1.0f);
    EXPECT_EQ(ease(e, std::nanf("")), 0.0f);
    // Close to the ends the curves approach the end values (no jump hidden by the clamp).
    EXPECT_NEAR(ease(e, 1e-6f), 0.0f, 2e-3f);
    EXPECT_NEAR(ease(e, 1.0f - 1e-6f), 1.0f, 2e-3f);
  }
}

TEST(EaseCurve, KnownValues) {
  struct Case {
    Ease e;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.25f, (1.0f - std::sqrt(0.5f)) / 2.0f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.9f, 0.988125f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutElastic, 0.075f, 1.0f},  // the first crest crosses 1 here
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::ease_name(c.e)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-5f);
  }
}

TEST(EaseCurve, InIsOutMirroredAndInOutIsBothHalved) {
  struct Family {
    Ease in, out, in_out;
    bool in_out_from_in;  // Back and Elastic use other constants for InOut
  };
  const Family families[] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(std::string(engine::ease_name(f.in)));
    for (int k = 1; k < 20; ++k) {
      float t = static_cast<float>(k) / 20.0f;
      EXPECT_NEAR(ease(f.in, t), 1.0f - ease(f.out, 1.0f - t), 1e-5f) << "t = " << t;
      // InOut is symmetric about the middle for every family.
      EXPECT_NEAR(ease(f.in_out, t), 1.0f - ease(f.in_out, 1.0f - t), 1e-5f) << "t = " << t;
      if (f.in_out_from_in && t < 0.5f) {
        EXPECT_NEAR(ease(f.in_out, t), ease(f.in, 2.0f * t) / 2.0f, 1e-5f) << "t = " << t;
      }
    }
  }
}

TEST(EaseCurve, NamesFollowTheEnumAndUnknownValuesEaseLinearly) {
  EXPECT_EQ(engine::ease_name(Ease::OutQuad), "OutQuad");
  EXPECT_EQ(engine::ease_name(Ease::InOutBounce), "InOutBounce");
  auto unknown = static_cast<Ease>(200);
  EXPECT_EQ(engine::ease_name(unknown), "?");
  EXPECT_EQ(ease(unknown, 0.3f), 0.3f);
}

}  // namespace
