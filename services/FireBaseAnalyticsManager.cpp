#include "services/FireBaseAnalyticsManager.h"

#include <cmath>

#include "engine/scene/GameObject.h"

FireBaseAnalyticsManager* FireBaseAnalyticsManager::instance = nullptr;

namespace {

constexpr std::string_view kService = "firebase";
// Most events carry no parameters; one shared empty list keeps them off the heap.
const std::vector<AnalyticsParameter> kNoParameters;

}  // namespace

FireBaseAnalyticsManager::~FireBaseAnalyticsManager() {
  if (instance == this) instance = nullptr;
}

void FireBaseAnalyticsManager::Awake() {
  // A second copy is never the one events go through; nothing is destroyed during play,
  // so it only switches its object off.
  if (instance != nullptr && instance != this) {
    gameObject().SetActive(false);
    return;
  }
  instance = this;
}

void FireBaseAnalyticsManager::LogEvent(std::string_view nameEvent) {
  if (sink != nullptr) sink->Log(kService, nameEvent, kNoParameters);
}

void FireBaseAnalyticsManager::LogEvent(std::string_view nameEvent, const AnalyticsParameter& parameter) {
  if (sink != nullptr) sink->Log(kService, nameEvent, std::vector<AnalyticsParameter>{parameter});
}

void FireBaseAnalyticsManager::LogEvent(std::string_view nameEvent, const std::vector<AnalyticsParameter>& parameters) {
  if (sink != nullptr) sink->Log(kService, nameEvent, parameters);
}

void FireBaseAnalyticsManager::LogEvent(std::string_view nameEvent, std::string_view parameterKey,
                                        std::string_view parameterValue) {
  if (sink != nullptr)
    sink->Log(kService, nameEvent,
              std::vector<AnalyticsParameter>{AnalyticsParameter{std::string(parameterKey), std::string(parameterValue)}});
}

std::string FireBaseAnalyticsManager::CalculateTimerParam(float completeTimes) const {
  if (std::isnan(completeTimes)) return "";
  if (completeTimes < 20.0f) return "020";
  if (completeTimes < 40.0f) return "2040";
  if (completeTimes < 60.0f) return "4060";
  if (completeTimes < 99.0f) return "6099";
  return "99vc";
}
