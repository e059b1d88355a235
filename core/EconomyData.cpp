#include "core/EconomyData.h"

#include <array>
#include <cstdint>
#include <limits>

#include "core/IntMath.h"

namespace {

// Base price of expansion t = 1 ... 9; a map's price is its number times this.
constexpr std::array<int, 9> kRoutePrices = {10000,   40000,   220000,   460000,  940000,
                                             1900000, 3820000, 10000000, 15000000};

// 5^13 is the last power of five below INT32_MAX.
constexpr int kLastIncomeExponent = 13;

// A price step's float result, rounded ties-to-even exactly as the float it is, then
// kept in range.
int RoundPrice(float value) { return IntMath::SaturatingToInt(IntMath::RoundEven(static_cast<double>(value))); }

}  // namespace

int EconomyData::GetBallIncome(const BallModel& bmodel) {
  // Summed in 64 bits: a hostile save may carry any map number.
  const std::int64_t exponent = static_cast<std::int64_t>(bmodel.Map) + static_cast<int>(bmodel.BType);
  if (exponent < 0) return 0;
  if (exponent > kLastIncomeExponent) return std::numeric_limits<int>::max();
  // The float power of whole numbers is the float nearest the exact power. Taking it
  // from the exact integer power keeps every platform's pow() error out of the income
  // (5^0 ... 5^10 are exact floats; 5^11 ... 5^13 round to their nearest float).
  std::int64_t power = 1;
  for (std::int64_t i = 0; i < exponent; ++i) power *= 5;
  const float income = static_cast<float>(power);
  return IntMath::ToInt(income);
}

float EconomyData::GetMapIncome(float routeLength, float speed, int totalPin, int totalBallIncome) {
  const float contacts = static_cast<float>(static_cast<std::int64_t>(totalPin) + 2);
  const float a = contacts * speed;
  const float b = routeLength / a;
  const float c = static_cast<float>(totalBallIncome) / b;
  // From 1e8 on a float has no cents left to round to.
  if (c >= 1e8f || c <= -1e8f) return c;
  const float cents = c * 100.0f;
  const float wholeCents = static_cast<float>(IntMath::RoundEven(static_cast<double>(cents)));
  const float result = wholeCents / 100.0f;
  return result;
}

int EconomyData::GetSpecialBallPrice(int totalBallIncome, int totalPin) {
  // Saturating each product keeps the sign, so the result is the saturated full product.
  const int perRun = IntMath::SaturatingMul(totalBallIncome, totalPin);
  return IntMath::SaturatingMul(perRun, 5);
}

int EconomyData::GetSpecialBallIncome(int specialPrice) { return IntMath::SaturatingMul(specialPrice, 2); }

int EconomyData::SpecialPriceWithMarkup(int basePrice) {
  const float base = static_cast<float>(basePrice);
  const float marked = base * 1.3f;
  return IntMath::SaturatingToInt(static_cast<double>(marked));
}

int EconomyData::GetAddBallPrice(int addBallTimes) {
  const float n = static_cast<float>(addBallTimes);
  const float square = n * n;
  const float quadratic = square * 0.125f;
  // 20 x n in 64 bits: a huge purchase count must not overflow before it becomes a float.
  const float linear = static_cast<float>(static_cast<std::int64_t>(addBallTimes) * 20);
  const float sum = quadratic + linear;
  return RoundPrice(sum);
}

int EconomyData::GetAddPinPrice(int addPinTimes) {
  const float n = static_cast<float>(addPinTimes);
  const float square = n * n;
  const float quadratic = square * 15.0f;
  const float linear = static_cast<float>(static_cast<std::int64_t>(addPinTimes) * 10);
  const float sum = quadratic + linear;
  const float price = sum - 5.0f;
  return RoundPrice(price);
}

int EconomyData::GetAddRoutePrice(int mapid, int times) {
  if (times < 1 || times > static_cast<int>(kRoutePrices.size())) return 0;
  return IntMath::SaturatingMul(mapid, kRoutePrices[static_cast<std::size_t>(times - 1)]);
}

int EconomyData::GetMergeBallPrice(int mergeBallTimes) {
  const float n = static_cast<float>(mergeBallTimes);
  const float linear = n * 74.4f;
  const float square = n * n;
  const float quadratic = square * 0.375f;
  const float sum = linear + quadratic;
  const float price = sum - 25.5f;
  return RoundPrice(price);
}

int EconomyData::GetUnlockMapPrice(int mapid) {
  switch (mapid) {
    case 1:
      return 8000000;
    case 2:
      return 200000000;
    default:
      return 0;
  }
}

int EconomyData::SumIncome(int total, int income) { return IntMath::SaturatingAdd(total, income); }
