/*
 * Pins down how numbers become 32-bit integers at the edges, mostly through tables of input and
 * expected result. Two policies for values out of range are kept apart: ToInt answers the minimum
 * whatever the sign, while the saturating functions stop at the end nearer to the true result.
 * RoundEven stays in double and is also compared with the standard library's nearbyint.
 */
#include "core/IntMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The minimum is both the true result for -2^31 and the answer for anything unrepresentable, so a
// caller cannot tell the two apart from the result.
TEST(IntMath, ToIntTruncatesAndGivesMinOutsideTheRange) {
  struct Case {
    float value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0.9f, 0},
      {-0.9f, 0},
      {-0.0f, 0},
      {41.99f, 41},
      {-41.99f, -41},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {-2147483648.0f, kInt32Min},       // -2^31 itself is in range
      {2147483648.0f, kInt32Min},        // 2^31 is not
      {-2147483904.0f, kInt32Min},       // the next float below -2^31
      {1e30f, kInt32Min},
      {-1e30f, kInt32Min},
      {kInf, kInt32Min},
      {-kInf, kInt32Min},
      {std::numeric_limits<float>::quiet_NaN(), kInt32Min},
      {-std::numeric_limits<float>::quiet_NaN(), kInt32Min},
  };
  for (const auto& c : cases) EXPECT_EQ(IntMath::ToInt(c.value), c.expected) << c.value;
}

TEST(IntMath, RoundEvenSendsHalvesToTheEvenNeighbour) {
  struct Case {
    double value;
    double expected;
  };
  const Case cases[] = {
      {40.5, 40.0},   {41.5, 42.0},   {0.5, 0.0},     {1.5, 2.0},    {2.5, 2.0},
      {-0.5, -0.0},   {-1.5, -2.0},   {-2.5, -2.0},   {40.49999999, 40.0},
      {40.50000001, 41.0},            {-40.50000001, -41.0},         {123.0, 123.0},
      {4503599627370495.5, 4503599627370496.0},       // 2^52 - 0.5: odd below, goes up
      {4503599627370497.0, 4503599627370497.0},       // already whole past 2^52
      {1e300, 1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(IntMath::RoundEven(c.value), c.expected) << c.value;
  // Equality treats -0.0 and 0.0 as the same, so the table cannot check the sign of a zero;
  // signbit can. NaN needs its own check too, since it never equals itself.
  EXPECT_TRUE(std::signbit(IntMath::RoundEven(-0.4)));
  EXPECT_TRUE(std::isnan(IntMath::RoundEven(std::nan(""))));
  EXPECT_EQ(IntMath::RoundEven(-HUGE_VAL), -HUGE_VAL);
}

TEST(IntMath, RoundEvenMatchesNearbyintOnEveryQuarter) {
  // Quarters are exact in double, so every half from -999.5 to 999.5 is a true tie. The comparison
  // relies on the default rounding mode, which nearbyint follows.
  for (int k = -4000; k <= 4000; ++k) {
    const double value = k * 0.25;
    EXPECT_EQ(IntMath::RoundEven(value), std::nearbyint(value)) << value;
  }
}

TEST(IntMath, SaturatingArithmeticSticksAtTheEnds) {
  EXPECT_EQ(IntMath::SaturateToInt32(INT64_MAX), kInt32Max);
  EXPECT_EQ(IntMath::SaturateToInt32(INT64_MIN), kInt32Min);
  EXPECT_EQ(IntMath::SaturateToInt32(static_cast<std::int64_t>(kInt32Max) + 1), kInt32Max);
  EXPECT_EQ(IntMath::SaturateToInt32(static_cast<std::int64_t>(kInt32Min) - 1), kInt32Min);
  EXPECT_EQ(IntMath::SaturateToInt32(-7), -7);

  EXPECT_EQ(IntMath::SaturatingAdd(kInt32Max, 1), kInt32Max);
  EXPECT_EQ(IntMath::SaturatingAdd(kInt32Min, -1), kInt32Min);
  // Opposite ends cancel to -1, so nothing may be clamped before the sum is formed.
  EXPECT_EQ(IntMath::SaturatingAdd(kInt32Max, kInt32Min), -1);
  // This sum is exactly the maximum; the next line goes one past it and gets the same answer by
  // clamping.
  EXPECT_EQ(IntMath::SaturatingAdd(2000000000, 147483647), kInt32Max);
  EXPECT_EQ(IntMath::SaturatingAdd(2000000000, 147483648), kInt32Max);

  // The product is 2^31, one more than the maximum, while its negative below just fits.
  EXPECT_EQ(IntMath::SaturatingMul(65536, 32768), kInt32Max);
  EXPECT_EQ(IntMath::SaturatingMul(-65536, 32768), kInt32Min);  // exactly -2^31, no clamp needed
  EXPECT_EQ(IntMath::SaturatingMul(-65536, 32769), kInt32Min);
  EXPECT_EQ(IntMath::SaturatingMul(kInt32Min, -1), kInt32Max);
  EXPECT_EQ(IntMath::SaturatingMul(kInt32Min, kInt32Min), kInt32Max);
  // 46340 is the largest number whose square fits; 46341 squared is 2147488281.
  EXPECT_EQ(IntMath::SaturatingMul(46340, 46340), 2147395600);
}

// Differs from ToInt above the range, where 2147483648.0 gives the maximum instead of the minimum.
// Fractions just past an end, such as -2147483648.9, give that end whether truncated or clamped.
TEST(IntMath, SaturatingToIntTruncatesInsideAndClampsOutside) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {194.99, 194},
      {-194.99, -194},
      {2147483647.0, kInt32Max},
      {2147483647.9, kInt32Max},
      {2147483648.0, kInt32Max},
      {1.5e11, kInt32Max},
      {HUGE_VAL, kInt32Max},
      {-2147483648.0, kInt32Min},
      {-2147483648.9, kInt32Min},
      {-1.5e11, kInt32Min},
      {-HUGE_VAL, kInt32Min},
      {std::nan(""), kInt32Max},  // never a free price
  };
  for (const auto& c : cases) EXPECT_EQ(IntMath::SaturatingToInt(c.value), c.expected) << c.value;
}

}  // namespace
