#pragma once
// Where analytics events go. A phone build forwards them to the outside services; the
// local sink (LocalAnalyticsSink) appends each one as a JSON line to analytics.jsonl in
// the data directory, off the game thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct AnalyticsParam {
  std::string name;
  std::variant<std::int64_t, std::string> value;
};

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  // service: "firebase", "gameanalytics" or "facebook"; name: the event.
  virtual void Log(std::string_view service, std::string_view name, const std::vector<AnalyticsParam>& params) = 0;
  // Events logged so far in this run.
  virtual std::int64_t EventCount() const = 0;
};

}  // namespace engine
