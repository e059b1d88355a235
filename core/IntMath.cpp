#include "core/IntMath.h"

#include <cmath>
#include <limits>

namespace IntMath {

namespace {
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// From 2^52 on every double is a whole number.
constexpr double kAllWhole = 4503599627370496.0;
}  // namespace

std::int32_t ToInt(float value) {
  // The comparison is false for NaN; inside the range the cast is defined.
  if (value >= -2147483648.0f && value < 2147483648.0f) return static_cast<std::int32_t>(value);
  return kMin;
}

double RoundEven(double value) {
  if (!(std::fabs(value) < kAllWhole)) return value;
  const double below = std::floor(value);
  // Exact: below and value share their high bits, the difference is value's low bits.
  const double fraction = value - below;
  double result = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) result = below + 1.0;
  return std::copysign(result, value);
}


std::int32_t SaturatingToInt(double value) {
  if (std::isnan(value)) return kMax;
  if (value >= static_cast<double>(kMax)) return kMax;
  if (value <= static_cast<double>(kMin)) return kMin;
  return static_cast<std::int32_t>(value);
}

}  // namespace IntMath
