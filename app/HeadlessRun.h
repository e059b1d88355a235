#pragma once
// A run of the game without a window: the real scene on a virtual clock.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/input/TouchScript.h"
#include "game/SceneConfig.h"

struct HeadlessOptions {
  double seconds = 0.0;
  std::string dataDir;
  std::optional<engine::TouchScript> touches;  // replayed at their real times
};

struct HeadlessResult {
  std::int64_t frames = 0;
  std::string summary;  // one JSON line
};

inline constexpr int kHeadlessFramesPerSecond = 60;

HeadlessResult RunHeadless(const SceneConfig& scene, const HeadlessOptions& options);
