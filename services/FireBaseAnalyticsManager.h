#pragma once
// The game's own analytics events (play time, retention, buttons, ads), reported to the
// analytics back-end as the "firebase" service. One instance; a missing instance drops
// the event at the caller.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AnalyticsSink.h"
#include "engine/scene/Component.h"

using AnalyticsParameter = engine::AnalyticsParam;

class FireBaseAnalyticsManager : public engine::Component {
 public:
  static FireBaseAnalyticsManager* Instance() { return instance; }

  // Where events go; the scene set-up wires the run's analytics back-end.
  engine::AnalyticsSink* sink = nullptr;

  ~FireBaseAnalyticsManager() override;
  void Awake() override;

  void LogEvent(std::string_view nameEvent);
  void LogEvent(std::string_view nameEvent, const AnalyticsParameter& parameter);
  void LogEvent(std::string_view nameEvent, const std::vector<AnalyticsParameter>& parameters);
  void LogEvent(std::string_view nameEvent, std::string_view parameterKey, std::string_view parameterValue);
  // The duration bucket of a level completion time: "020", "2040", "4060", "6099", "99vc", "" for NaN.
  std::string CalculateTimerParam(float completeTimes) const;

 private:
  static FireBaseAnalyticsManager* instance;
};
