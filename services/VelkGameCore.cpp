#include "services/VelkGameCore.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/IntMath.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GameAnalyticsEvents.h"

namespace VelkCore {

namespace {

constexpr std::array<float, 7> kPowersOfTen = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f};

// Nearest whole number of a float, ties to even. Off a tie it is floor(s + 0.5) or
// ceil(s - 0.5) with the addition in float, which is what the labels have always shown
// (it can differ from the exact nearest integer once s has no halves left).
float RoundHalfEven(float s) {
  const float whole = std::trunc(s);
  // Exact: |s| < 1 leaves s itself, and from 1 on whole is within a factor two of s.
  const float fraction = s - whole;
  if (fraction == 0.5f || fraction == -0.5f) {
    const bool wholeIsEven = std::fmod(whole, 2.0f) == 0.0f;
    return wholeIsEven ? whole : whole + std::copysign(1.0f, s);
  }
  if (s >= 0.0f) {
    const float up = s + 0.5f;
    return std::floor(up);
  }
  const float down = s - 0.5f;
  return std::ceil(down);
}

// At most seven significant digits, no trailing zeros or point, always '.' whatever the
// locale. The rounded values lie between 1 and 1000 in magnitude, so the general format
// never switches to an exponent.
std::string GeneralFormat(float value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          static_cast<double>(value), std::chars_format::general, 7);
  (void)error;  // 32 characters hold any 7-digit double.
  return std::string(buffer.data(), end);
}

}  // namespace

std::string VelkGameCore::ConvertLongNumToMoneyText(int num, int digit) {
  if (digit < 0 || digit >= static_cast<int>(kPowersOfTen.size()))
    throw std::invalid_argument("ConvertLongNumToMoneyText: digit must be 0 to 6, got " + std::to_string(digit));
  // INT32_MIN has no 32-bit magnitude: it stays in the first band and prints in full.
  const std::int64_t magnitude = num < 0 ? -static_cast<std::int64_t>(num) : num;
  if (magnitude < 1000 || num == std::numeric_limits<int>::min()) return std::to_string(num);

  float divisor = 1000000000.0f;
  char unit = 'B';
  if (magnitude < 1000000) {
    divisor = 1000.0f;
    unit = 'K';
  } else if (magnitude < 1000000000) {
    divisor = 1000000.0f;
    unit = 'M';
  }
  // Amounts above 2^24 lose their lowest digits here, on purpose.
  const float amount = static_cast<float>(num);
  const float value = amount / divisor;
  const float scale = kPowersOfTen[static_cast<std::size_t>(digit)];
  const float scaled = value * scale;
  const float rounded = RoundHalfEven(scaled);
  const float result = rounded / scale;
  std::string text = GeneralFormat(result);
  text.push_back(unit);
  return text;
}

std::string VelkGameCore::TimerCountShow(float timer) {
  const int t = IntMath::ToInt(timer);
  const int minutes = t / 60;
  const int seconds = t - 60 * minutes;
  std::string text;
  if (t <= 599) text.push_back('0');
  text.append(std::to_string(minutes));
  text.append(" : ");
  if (seconds <= 9) text.push_back('0');
  text.append(std::to_string(seconds));
  return text;
}

engine::RaycastHit VelkGameCore::VelkRaycastMouse(float distance) {
  return VelkRaycastMouse(distance, ~engine::LayerMask{0});
}

engine::RaycastHit VelkGameCore::VelkRaycastMouse(float distance, engine::LayerMask mask) {
  const engine::Scene* scene = engine::Scene::Current();
  const engine::Camera* camera = engine::Camera::Main();
  if (scene == nullptr || camera == nullptr) return {};
  const engine::Input* input = engine::Input::Of(*scene);
  const engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(*scene);
  if (input == nullptr || physics == nullptr) return {};
  const engine::Ray ray = camera->ScreenPointToRay(input->PointerPosition());
  // Only the hit is handed back; a miss leaves nothing of a partial answer in it.
  engine::RaycastHit hit;
  if (!physics->Raycast(ray, distance, mask, &hit)) return {};
  return hit;
}

float VelkGameCore::VelkDeistance(glm::vec3 a, glm::vec3 b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  const float xx = dx * dx;
  const float yy = dy * dy;
  const float zz = dz * dz;
  const float xy = xx + yy;
  const float sum = xy + zz;
  return std::sqrt(sum);
}

namespace {

AnalyticsParameter LevelParameter(int level) { return AnalyticsParameter{"level", static_cast<std::int64_t>(level)}; }

}  // namespace

void VelkGameCore::StartLevelEvent(int level) {
  const std::string name = "level_" + std::to_string(level) + "_start";
  if (FireBaseAnalyticsManager* firebase = FireBaseAnalyticsManager::Instance())
    firebase->LogEvent(name, LevelParameter(level));
  if (GameAnalyticsEvents* ga = GameAnalyticsEvents::Instance()) ga->GAProgressionEvent(name, GAProgressionStatus::Start);
}

void VelkGameCore::CompleteLevelEvent(int level, std::string_view stimes) {
  const std::string prefix = "level_" + std::to_string(level) + "_complete";
  const std::string timed = prefix + "_time_" + std::string(stimes);
  if (GameAnalyticsEvents* ga = GameAnalyticsEvents::Instance()) {
    ga->GAProgressionEvent(prefix, GAProgressionStatus::Complete);
    ga->GAProgressionEvent(timed);
  }
  if (FireBaseAnalyticsManager* firebase = FireBaseAnalyticsManager::Instance())
    firebase->LogEvent(timed, std::vector<AnalyticsParameter>{LevelParameter(level),
                                                             AnalyticsParameter{"times", std::string(stimes)}});
}

void VelkGameCore::LoseGameEvent(int level) {
  const std::string name = "level_" + std::to_string(level) + "_lose";
  if (FireBaseAnalyticsManager* firebase = FireBaseAnalyticsManager::Instance())
    firebase->LogEvent(name, LevelParameter(level));
  if (GameAnalyticsEvents* ga = GameAnalyticsEvents::Instance()) ga->GAProgressionEvent(name, GAProgressionStatus::Fail);
}

void VelkGameCore::ReplayGameEvent(int level, std::string_view type) {
  const std::string name = "level_" + std::to_string(level) + "_replay_" + std::string(type);
  if (GameAnalyticsEvents* ga = GameAnalyticsEvents::Instance())
    ga->GAProgressionEvent(name, GAProgressionStatus::Undefined);
  if (FireBaseAnalyticsManager* firebase = FireBaseAnalyticsManager::Instance())
    firebase->LogEvent(name, LevelParameter(level));
}

std::string VelkGameCore::CompleteTimes(float times) {
  const FireBaseAnalyticsManager* firebase = FireBaseAnalyticsManager::Instance();
  return firebase != nullptr ? firebase->CalculateTimerParam(times) : std::string();
}

}  // namespace VelkCore
