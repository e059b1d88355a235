#pragma once
// The real game with its outside back-ends configured as a run of the app would: an ad
// network that answers at once and closes its ads by itself, an optional fixed day, and
// the network's answer fixed so no test depends on this machine's interfaces. Play()
// hands every due ad answer over before each frame, so the same run logs the same
// events every time.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/CalendarDate.h"
#include "engine/platform/LocalAdService.h"
#include "engine/platform/LocalAnalyticsSink.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Time.h"
#include "game/GameFixture.h"
#include "support/InstantAds.h"

struct PlayTimersSetup {
  engine::LocalAdService::Options ads = Instant();
  std::optional<engine::CalendarDate> today;
  bool offline = false;
  bool debugAdsMode = false;
  // The default scene unless given.
  std::optional<SceneConfig> config;

  static engine::LocalAdService::Options Instant(engine::LocalAdService::Mode mode = engine::LocalAdService::Mode::Fill) {
    engine::LocalAdService::Options options = testing_support::InstantAds(mode);
    // The headless player closes every ad as soon as it can.
    options.autoCloseSeconds = 1e-6;
    return options;
  }
};

struct LoggedEvent {
  double time = 0.0;
  std::string service;
  std::string name;
};

inline SceneConfig PlayTimersConfig(const PlayTimersSetup& setup) {
  std::string error;
  std::optional<SceneConfig> config = setup.config ? setup.config : LoadDefaultScene(&error);
  EXPECT_TRUE(config.has_value()) << error;
  config->debugAdsMode = setup.debugAdsMode;
  return *config;
}

class PlayTimersRun {
 public:
  PlayTimersRun(const std::string& dataDir, const PlayTimersSetup& setup = {})
      : dataDir_(dataDir), run_(dataDir, PlayTimersConfig(setup), [&setup, this](engine::Scene& scene) {
          auto& queue = scene.AddService<engine::MainThreadQueue>();
          ads_ = &scene.AddService<engine::LocalAdService>(queue, setup.ads);
          if (setup.today) scene.AddService<engine::Calendar>().SetToday(setup.today);
          auto& network = scene.AddService<engine::Network>();
          network.SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
          network.SetForcedOffline(setup.offline);
        }) {}

  // Frames of 1/60 s until the real time since start reaches `until`; a time scale above
  // 0 is set before every frame.
  void PlayUntil(double until, float timeScale = 0.0f) {
    while (engine::Time::RealtimeSinceStartup() + 1e-9 < until) {
      ads_->WaitIdle();
      if (timeScale > 0.0f) engine::Time::SetTimeScale(timeScale);
      run_.scene->Tick(1.0 / 60.0);
    }
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ads_->WaitIdle();
      run_.scene->Tick(1.0 / 60.0);
    }
  }

  // Every line of analytics.jsonl so far, this run's and earlier runs'.
  std::vector<LoggedEvent> Events() {
    if (auto* sink = run_.scene->GetService<engine::LocalAnalyticsSink>()) sink->Flush();
    std::vector<LoggedEvent> events;
    std::ifstream in(std::filesystem::path(dataDir_) / engine::LocalAnalyticsSink::kFileName);
    std::string line;
    while (std::getline(in, line)) {
      const nlohmann::json json = nlohmann::json::parse(line);
      events.push_back({json["time"].get<double>(), json["service"].get<std::string>(), json["name"].get<std::string>()});
    }
    return events;
  }

  GameRun& Run() { return run_; }
  engine::LocalAdService& Ads() { return *ads_; }

 private:
  std::string dataDir_;
  engine::LocalAdService* ads_ = nullptr;
  GameRun run_;
};

// The events with this name, in order.
inline std::vector<LoggedEvent> Named(const std::vector<LoggedEvent>& events, const std::string& name) {
  std::vector<LoggedEvent> found;
  for (const LoggedEvent& e : events)
    if (e.name == name) found.push_back(e);
  return found;
}

inline std::vector<LoggedEvent> StartingWith(const std::vector<LoggedEvent>& events, const std::string& prefix) {
  std::vector<LoggedEvent> found;
  for (const LoggedEvent& e : events)
    if (e.name.starts_with(prefix)) found.push_back(e);
  return found;
}
