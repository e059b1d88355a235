#pragma once
// Every amount of money in the game: what a ball earns at a pin, what the road's
// actions cost the n-th time, the special ball's price and payout, the map unlocks and
// a road's income per second.
//
// The price formulas are 32-bit float steps taken one at a time in the written order;
// each is one statement on float variables so no wider evaluation or reassociation can
// change a price (the build also forbids fused multiply-adds). Amounts that would leave
// the 32-bit range stick at INT32_MAX / INT32_MIN instead of wrapping; every amount
// inside the range is the plain formula's.
#include <concepts>
#include <functional>
#include <ranges>

#include "core/BallModel.h"

class EconomyData {
 public:
  EconomyData() = delete;

  // to-int(5 to the float power (Map + BType)). A power that is not a whole amount
  // (negative exponent) truncates to 0; one past INT32_MAX (exponent 14 and up) pays
  // INT32_MAX, where the plain conversion would have turned it negative.
  static int GetBallIncome(const BallModel& bmodel);

  // Income per second of a road, to two decimals (ties to even); from 1e8 on the value
  // is returned unrounded.
  static float GetMapIncome(float routeLength, float speed, int totalPin, int totalBallIncome);

  // totalBallIncome x totalPin x 5, saturated.
  static int GetSpecialBallPrice(int totalBallIncome, int totalPin);
  // What one special-ball run pays in all: twice its price, saturated.
  static int GetSpecialBallIncome(int specialPrice);
  // The road's 30 % markup on the special ball's base price: to-int(float(p) x 1.3),
  // the product in float (150 -> 195, where a double product would give 194).
  static int SpecialPriceWithMarkup(int basePrice);

  static int GetAddBallPrice(int addBallTimes);
  static int GetAddPinPrice(int addPinTimes);
  // `mapid` is 1-based here; expansions outside 1..9 are free (0).
  static int GetAddRoutePrice(int mapid, int times);
  static int GetMergeBallPrice(int mergeBallTimes);
  // `mapid` is the 0-based map index; only maps 1 and 2 have a price.
  static int GetUnlockMapPrice(int mapid);

  // One step of summing ball incomes without wrapping.
  static int SumIncome(int total, int income);

  // Saturating sum over a range of incomes, or of whatever `income` projects from each item.
  template <std::ranges::input_range Range, class Projection = std::identity>
    requires std::convertible_to<std::invoke_result_t<Projection&, std::ranges::range_reference_t<Range>>, int>
  static int SumIncome(Range&& items, Projection income = {}) {
    int total = 0;
    for (auto&& item : items) total = SumIncome(total, static_cast<int>(std::invoke(income, item)));
    return total;
  }
};
