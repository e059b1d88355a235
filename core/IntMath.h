#pragma once
// The integer rules every amount of money shares: the float-to-int conversion the
// game's formulas are written with, exact ties-to-even rounding, and the saturating
// arithmetic that keeps a 32-bit amount from wrapping when a late-game purchase or a
// hostile save pushes it out of range.
#include <cstdint>

namespace IntMath {

// Truncates toward zero; NaN and anything outside [-2^31, 2^31) give INT32_MIN (the game's rule, +inf included).
std::int32_t ToInt(float value);

// Nearest integer, a value exactly halfway going to the even neighbour (40.5 -> 40,
// 41.5 -> 42). Independent of the floating-point rounding mode; NaN and infinities
// pass through, and the sign of a zero result follows the argument.
double RoundEven(double value);

// Clamps to [INT32_MIN, INT32_MAX]. Here, not in IntMath.cpp: the sums of a road's
// incomes run over every ball several times a frame.
inline std::int32_t SaturateToInt32(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}
inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  return SaturateToInt32(static_cast<std::int64_t>(a) + b);
}
inline std::int32_t SaturatingMul(std::int32_t a, std::int32_t b) {
  // Two 32-bit factors never overflow a 64-bit product.
  return SaturateToInt32(static_cast<std::int64_t>(a) * b);
}

// Truncates toward zero like ToInt, but an amount past either end sticks at that end
// (+big -> INT32_MAX, -big -> INT32_MIN). NaN gives INT32_MAX: a price without a value
// must never be affordable, let alone free.
std::int32_t SaturatingToInt(double value);

}  // namespace IntMath
