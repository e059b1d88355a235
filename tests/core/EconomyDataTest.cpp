/*
 * Checks prices and incomes in three ways: against worked tables, against float references
 * recomputed here, and at the ends of the int range. A reference narrows every intermediate result
 * through F, then rounds or truncates it and clamps it to int, so it shows both precision and
 * overflow differences. The tests share only constants and stateless helpers, and the random
 * sweeps use fixed seeds, so they can run in any order and fail repeatably.
 */
#include "core/EconomyData.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// The reference prices below are evaluated in double and rounded to float after each
// step, which for + - x / gives the float result exactly; then rounded with nearbyint and
// clamped in 64 bits. A fused, reordered or widened step in the game's code shows up as a
// difference somewhere in the sweep.
double F(double x) { return static_cast<double>(static_cast<float>(x)); }

// The bounds are compared as doubles, which hold both exactly, before any cast, since casting a
// double too large for the integer type is undefined. A NaN would pass both tests, so callers must
// hand in a number.
int Clamp(double whole) {
  if (whole >= 2147483647.0) return kMax;
  if (whole <= -2147483648.0) return kMin;
  return static_cast<int>(static_cast<std::int64_t>(whole));
}

int ReferencePrice(double floatValue) { return Clamp(std::nearbyint(floatValue)); }

// Computes n²/8 + 20n; for 3 that is 1.125 + 60 = 61.125, so 61. The square starts from n already
// narrowed to float, while 20n is taken from the int and rounded once, which matters for counts
// above 2^24.
int ReferenceAddBall(int n) {
  const double x = F(n);
  return ReferencePrice(F(F(F(x * x) * 0.125) + F(20.0 * n)));
}

// Computes 15n² + 10n - 5; for 2 that is 60 + 20 - 5 = 75.
int ReferenceAddPin(int n) {
  const double x = F(n);
  return ReferencePrice(F(F(F(F(x * x) * 15.0) + F(10.0 * n)) - 5.0));
}

int ReferenceMerge(int n) {
  const double x = F(n);
  return ReferencePrice(F(F(F(x * F(74.4)) + F(F(x * x) * 0.375)) - 25.5));
}

// Unlike the prices above, the markup drops the fraction instead of rounding it, so the float
// product must be formed before truncation.
int ReferenceMarkup(int p) { return Clamp(std::trunc(F(F(p) * F(1.3)))); }

// The level is cast without a range check, which lets the tests build records with levels such as
// -5 or -100.
BallModel Ball(int map, int level) {
  BallModel model;
  model.Map = map;
  model.BType = static_cast<BallModelType>(level);
  return model;
}

TEST(EconomyPrices, MatchTheWorkedValues) {
  // Counts 2, 6, 10 and 14 land exactly on halves (40.5, 124.5, 212.5, 304.5) and go to the even
  // price below; rounding halves up would fail here.
  const std::vector<int> addBall = {20, 40, 61, 82, 103, 124, 146, 168, 190, 212, 235, 258, 281, 304};
  const std::vector<int> addPin = {20, 75, 160, 275, 420, 595, 800, 1035, 1300, 1595};
  const std::vector<int> merge = {49, 125, 201, 278, 356, 434, 514, 594, 674, 756};
  for (int n = 1; n <= static_cast<int>(addBall.size()); ++n)
    EXPECT_EQ(EconomyData::GetAddBallPrice(n), addBall[static_cast<std::size_t>(n - 1)]) << "ball " << n;
  for (int n = 1; n <= static_cast<int>(addPin.size()); ++n)
    EXPECT_EQ(EconomyData::GetAddPinPrice(n), addPin[static_cast<std::size_t>(n - 1)]) << "pin " << n;
  for (int n = 1; n <= static_cast<int>(merge.size()); ++n)
    EXPECT_EQ(EconomyData::GetMergeBallPrice(n), merge[static_cast<std::size_t>(n - 1)]) << "merge " << n;
}

TEST(EconomyPrices, MatchAStepByStepFloatReferenceForEveryCount) {
  std::vector<int> counts;
  for (int n = -1000; n <= 100000; ++n) counts.push_back(n);
  std::mt19937 random(20240611u);
  for (int i = 0; i < 20000; ++i) counts.push_back(static_cast<int>(static_cast<std::int32_t>(random())));
  // 107374182 is the largest count whose product with 20 fits an int, and 214748364 the largest
  // for 10, so these sit where integer arithmetic on the linear terms would start to wrap.
  counts.insert(counts.end(), {kMax, kMin, kMax - 1, kMin + 1, 107374182, 214748364, -107374183});
  for (int n : counts) {
    ASSERT_EQ(EconomyData::GetAddBallPrice(n), ReferenceAddBall(n)) << "ball " << n;
    ASSERT_EQ(EconomyData::GetAddPinPrice(n), ReferenceAddPin(n)) << "pin " << n;
    ASSERT_EQ(EconomyData::GetMergeBallPrice(n), ReferenceMerge(n)) << "merge " << n;
  }
}

TEST(EconomyPrices, SaturateInsteadOfWrappingForHugeCounts) {
  EXPECT_EQ(EconomyData::GetAddPinPrice(100000), kMax);  // 1.5e11 as a float
  // The square term alone is 0.375 x 10^10 = 3.75e9, already past the int range.
  EXPECT_EQ(EconomyData::GetMergeBallPrice(100000), kMax);
  EXPECT_EQ(EconomyData::GetAddBallPrice(kMax), kMax);
  EXPECT_EQ(EconomyData::GetAddBallPrice(kMin), kMax);  // the square wins over -20 x 2^31
  EXPECT_EQ(EconomyData::GetAddRoutePrice(kMax, 9), kMax);
  EXPECT_EQ(EconomyData::GetAddRoutePrice(kMin, 1), kMin);
}

// Wrapping would show as a price that drops, usually below zero, once it passes INT32_MAX.
TEST(EconomyPrices, NeverFallAsTheCountGrows) {
  int lastBall = 0, lastPin = 0, lastMerge = 0;
  // The ball price is still about 1.25e9 at 100000, so the loop runs to 200000, where n²/8 is 5e9
  // and all three prices have reached kMax. Equal neighbours are allowed because of that plateau
  // and because of rounding.
  for (int n = 1; n <= 200000; ++n) {
    const int ball = EconomyData::GetAddBallPrice(n);
    const int pin = EconomyData::GetAddPinPrice(n);
    const int merge = EconomyData::GetMergeBallPrice(n);
    ASSERT_GE(ball, lastBall) << n;
    ASSERT_GE(pin, lastPin) << n;
    ASSERT_GE(merge, lastMerge) << n;
    lastBall = ball;
    lastPin = pin;
    lastMerge = merge;
  }
  EXPECT_EQ(lastBall, kMax);
  EXPECT_EQ(lastPin, kMax);
  EXPECT_EQ(lastMerge, kMax);
}

TEST(EconomyPrices, RouteAndUnlockTables) {
  struct RouteCase {
    int mapid, times, price;
  };
  // The price is the map number times an amount set by the purchase number: map 3 at the ninth
  // costs 3 x 15000000. Purchase numbers outside 1 to 9 give 0.
  const RouteCase routes[] = {
      {1, 1, 10000},   {2, 1, 20000},      {3, 9, 45000000},   {1, 10, 0},       {1, 0, 0},
      {1, -1, 0},      {1, 2, 40000},      {1, 3, 220000},     {1, 4, 460000},   {1, 5, 940000},
      {1, 6, 1900000}, {1, 7, 3820000},    {1, 8, 10000000},   {1, 9, 15000000}, {0, 5, 0},
      {1, kMin, 0},    {1, kMax, 0},
  };
  for (const auto& c : routes)
    EXPECT_EQ(EconomyData::GetAddRoutePrice(c.mapid, c.times), c.price) << c.mapid << ", " << c.times;

  const std::pair<int, int> unlocks[] = {{0, 0}, {1, 8000000}, {2, 200000000}, {3, 0}, {-1, 0}, {kMax, 0}};
  for (const auto& [mapid, price] : unlocks) EXPECT_EQ(EconomyData::GetUnlockMapPrice(mapid), price) << mapid;
}

TEST(EconomyIncome, BallIncomeIsTheFloatPowerOfFive) {
  const int mapZero[] = {1, 5, 25, 125, 625, 3125, 15625, 78125};
  for (int level = 0; level < kBallLevelCount; ++level)
    EXPECT_EQ(EconomyData::GetBallIncome(Ball(0, level)), mapZero[level]) << "level " << level;
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(1, 0)), 5);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(2, 7)), 1953125);

  // Through 5^10 the float is exact; from 5^11 on it is the float nearest the power.
  std::int64_t power = 1;
  // Map and level add up to the exponent, so Ball(k, 0) and Ball(k - 7, 7) must pay the same, even
  // where the map is negative. 5^13 is the last power that fits an int.
  for (int k = 0; k <= 13; ++k) {
    const int expected = static_cast<int>(static_cast<float>(power));
    EXPECT_EQ(EconomyData::GetBallIncome(Ball(k, 0)), expected) << "5^" << k;
    EXPECT_EQ(EconomyData::GetBallIncome(Ball(k - 7, 7)), expected) << "5^" << k;
    if (k <= 10) {
      EXPECT_EQ(expected, power);
    }
    power *= 5;
  }
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(11, 0)), 48828124);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(13, 0)), 1220703104);
}

TEST(EconomyIncome, BallIncomeStaysSafeForHostileRecords) {
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(14, 0)), kMax);  // 5^14 > INT32_MAX
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(7, 7)), kMax);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(60, 0)), kMax);  // float power is infinite
  // kMax + 7 does not fit an int; a sum wrapped to a negative exponent would pay 0 instead of
  // kMax. The kMin and -100 record below checks the opposite end.
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(kMax, 7)), kMax);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(-1, 0)), 0);  // 0.2 truncates to 0
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(0, -5)), 0);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(kMin, 0)), 0);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(kMin, -100)), 0);
  EXPECT_EQ(EconomyData::GetBallIncome(Ball(-3, 3)), 1);
}

TEST(EconomyIncome, MapIncomeRoundsToCentsInFloat) {
  struct Case {
    float routeLength, speed;
    int totalPin, totalBallIncome;
    float expected;
  };
  // The expected values follow income x speed x (pins + 2) / length. The first row is 10 x 5 x 5 /
  // 100 = 2.5; the second is 7 x 4 x 3 / 250 = 0.336, rounded to 0.34.
  const Case cases[] = {
      {100.0f, 5.0f, 3, 10, 2.5f},
      {250.0f, 4.0f, 1, 7, 0.34f},
      {300.0f, 5.0f, 8, 3250, 541.67f},
      {300.0f, 5.0f, 8, 0, 0.0f},
      {100.0f, 0.0f, 3, 10, 0.0f},  // no speed: the road never pays
  };
  for (const auto& c : cases)
    EXPECT_EQ(EconomyData::GetMapIncome(c.routeLength, c.speed, c.totalPin, c.totalBallIncome), c.expected)
        << c.routeLength << " " << c.speed << " " << c.totalPin << " " << c.totalBallIncome;
  // A whole number of cents plus a half goes to the even cent: c = 0.125 exactly.
  EXPECT_EQ(EconomyData::GetMapIncome(16.0f, 1.0f, 0, 1), 0.12f);
  EXPECT_EQ(EconomyData::GetMapIncome(16.0f, 1.0f, 0, 3), 0.38f);  // 0.375 -> 37.5 -> 38
}

TEST(EconomyIncome, MapIncomeFromOneHundredMillionIsNotRounded) {
  // Pick amounts whose cents round trip in float would move the value, so skipping shows.
  int checked = 0;
  // Dividing by 0.5 doubles the income, so the loop starts exactly at 1e8. Values that survive the
  // cents round trip are skipped because they would pass either way.
  for (int income = 50000000; income < 50000000 + 4000 && checked < 10; ++income) {
    const float c = static_cast<float>(income) / 0.5f;  // length 1, speed 1, no pins
    const float roundTripped = static_cast<float>(std::nearbyint(c * 100.0f)) / 100.0f;
    if (roundTripped == c) continue;
    EXPECT_EQ(EconomyData::GetMapIncome(1.0f, 1.0f, 0, income), c) << income;
    ++checked;
  }
  // Without this the test would pass even if the loop had found no telling value.
  EXPECT_GT(checked, 0);
  EXPECT_EQ(EconomyData::GetMapIncome(1.0f, 1.0f, 0, kMin), static_cast<float>(kMin) * 2.0f);
  // A zero length divides by zero, and the infinity comes back as it is.
  EXPECT_EQ(EconomyData::GetMapIncome(0.0f, 1.0f, 0, 10), std::numeric_limits<float>::infinity());
  // Huge pin counts neither overflow nor fail.
  EXPECT_EQ(EconomyData::GetMapIncome(100.0f, 5.0f, kMax, 0), 0.0f);
}

TEST(EconomySpecialBall, PriceMarkupAndPayout) {
  const int base = EconomyData::GetSpecialBallPrice(10, 3);
  EXPECT_EQ(base, 150);
  // As a float, 1.3 is slightly low, so 150 times it is about 194.999993; narrowing that to float
  // gives 195 before truncation. The payout is then twice the marked-up price.
  const int price = EconomyData::SpecialPriceWithMarkup(base);
  EXPECT_EQ(price, 195);  // 150 x 1.3 in double would truncate to 194
  EXPECT_EQ(EconomyData::GetSpecialBallIncome(price), 390);
}

TEST(EconomySpecialBall, OutOfRangeAmountsSaturate) {
  EXPECT_EQ(EconomyData::GetSpecialBallPrice(1953125 * 50, 100), kMax);
  EXPECT_EQ(EconomyData::GetSpecialBallPrice(kMax, kMax), kMax);
  EXPECT_EQ(EconomyData::GetSpecialBallPrice(kMin, 2), kMin);
  // The price is 5 x income x count, here 5 x 2^62, which overflows even 64 bits, so clamping only
  // a final 64-bit product would not be enough.
  EXPECT_EQ(EconomyData::GetSpecialBallPrice(kMin, kMin), kMax);
  // 429496729 x 5 = 2147483645 still fits; one more gives 2147483650 and clamps.
  EXPECT_EQ(EconomyData::GetSpecialBallPrice(429496729, 1), 2147483645);
  EXPECT_EQ(EconomyData::GetSpecialBallPrice(429496730, 1), kMax);
  EXPECT_EQ(EconomyData::GetSpecialBallIncome(kMax), kMax);
  EXPECT_EQ(EconomyData::GetSpecialBallIncome(1073741823), 2147483646);
  EXPECT_EQ(EconomyData::GetSpecialBallIncome(1073741824), kMax);
  EXPECT_EQ(EconomyData::GetSpecialBallIncome(kMin), kMin);
  EXPECT_EQ(EconomyData::SpecialPriceWithMarkup(kMax), kMax);  // plain to-int would turn it negative
  EXPECT_EQ(EconomyData::SpecialPriceWithMarkup(kMin), kMin);
}

TEST(EconomySpecialBall, MarkupMatchesAFloatReference) {
  std::vector<int> prices;
  // Negative prices are included because truncation goes towards zero: -1 becomes -1.3 and then
  // -1, where a floor would give -2.
  for (int p = -1000; p <= 200000; ++p) prices.push_back(p);
  std::mt19937 random(7u);
  for (int i = 0; i < 100000; ++i) prices.push_back(static_cast<int>(static_cast<std::int32_t>(random())));
  for (int p : prices) ASSERT_EQ(EconomyData::SpecialPriceWithMarkup(p), ReferenceMarkup(p)) << p;
}

TEST(EconomyIncome, SumIncomeSaturates) {
  EXPECT_EQ(EconomyData::SumIncome(kMax - 1, 5), kMax);
  EXPECT_EQ(EconomyData::SumIncome(kMin + 1, -5), kMin);
  EXPECT_EQ(EconomyData::SumIncome(std::vector<int>{1, 5, 25}), 31);
  // Clamping only the final 64-bit total would give kMax here, so the order of the entries affects
  // the result.
  EXPECT_EQ(EconomyData::SumIncome(std::vector<int>{kMax, kMax, -5}), kMax - 5);  // saturation is sticky per step
  const std::vector<BallModel> balls = {Ball(0, 1), Ball(0, 2)};
  EXPECT_EQ(EconomyData::SumIncome(balls, [](const BallModel& b) { return EconomyData::GetBallIncome(b); }), 30);
  EXPECT_EQ(EconomyData::SumIncome(std::vector<int>{}), 0);
}

}  // namespace
