#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

namespace {

using engine::Ease;
using engine::Evaluate;

constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::InQuad,    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,    Ease::OutCubic,
    Ease::InOutCubic, Ease::InSine,   Ease::OutSine,     Ease::InOutSine,  Ease::InBack,     Ease::OutBack,
    Ease::InOutBack, Ease::InBounce,  Ease::OutBounce,   Ease::InOutBounce, Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  for (Ease ease : kAllEases) {
    const int id = static_cast<int>(ease);
    EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f) << "curve " << id;
    EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f) << "curve " << id;
    // Progress outside [0, 1] is held at the ends rather than extrapolated.
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f) << "curve " << id;
    EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f) << "curve " << id;
  }
}

struct MidCase {
  Ease ease;
  float t;
  float expected;
};
constexpr MidCase kMidpoints[] = {
    {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
    // The usual 1.70158 overshoot dips about 10 % below the start.
    {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::OutBounce, 0.5f, 0.71875f},
    {Ease::InOutBounce, 0.25f, 0.140625f},  {Ease::InOutBounce, 0.1f, 0.0438781f},
};

TEST(Ease, MatchesKnownMidpoints) {
  for (const auto& c : kMidpoints)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << "curve " << static_cast<int>(c.ease) << " at " << c.t;
}

// Each Out curve is its In curve turned about the centre, and each InOut curve is
// symmetric: catches a family wired to the wrong glm function.
TEST(Ease, OutCurvesMirrorInCurvesAndInOutCurvesAreSymmetric) {
  struct Family {
    Ease in, out, inOut;
  };
  constexpr Family kFamilies[] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},       {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InBack, Ease::OutBack, Ease::InOutBack},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}, {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
  };
  for (const auto& f : kFamilies)
    for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
      EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 1e-4f)
          << "curve " << static_cast<int>(f.out) << " at " << t;
      EXPECT_NEAR(Evaluate(f.inOut, 1.0f - t), 1.0f - Evaluate(f.inOut, t), 1e-4f)
          << "curve " << static_cast<int>(f.inOut) << " at " << t;
    }
  // In curves start slowly: below the line early on (Back and Elastic dip below 0).
  for (const auto& f : kFamilies) EXPECT_LT(Evaluate(f.in, 0.2f), 0.2f) << static_cast<int>(f.in);
}

}  // namespace
