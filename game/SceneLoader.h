#pragma once
// Reads and checks a scene file. A scene is taken whole or not at all: any fault
// leaves the caller with a message and nothing applied.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/SceneConfig.h"

// What a scene may ask for. Counts and sizes past these would only make a start slow or
// large; numbers past them are refused like any other fault of the file.
struct SceneLimits {
  std::size_t maxMaps = 8;
  std::size_t maxRoadPoints = 128;   // roadPoints, routeToAdd
  std::size_t maxTubePoints = 32;
  std::size_t maxQueueMarkers = 32;
  std::size_t maxSounds = 32;
  int maxPerRoute = 100;             // MaxPinPerRoute, MaxBallPerRoute
  float maxCoordinate = 100000.0f;   // every position, pinDistance, pinStartDis, camera size
  float maxStep = 1000.0f;           // per-loop steps, rotate and drop speeds, roll angles
  float maxSpeed = 1000.0f;          // follow speeds, world units per second
  float maxMultiplier = 100.0f;      // speedTap, speedOffer
  float maxSeconds = 86400.0f;       // OfferLastTimes, OfferCoolDown
};
inline constexpr SceneLimits kSceneLimits{};
// A scene file is read only up to this size.
inline constexpr std::size_t kMaxSceneFileBytes = 1u << 20;

// True for the files the game keeps beside the save in the data directory (prefs.json,
// analytics.jsonl) and their copies (NAME.bak, NAME.tmp, NAME.corrupt-...), in any case:
// a save may not take their names.
bool IsGameOwnedFileName(std::string_view name);

// The scene built into the game.
std::optional<SceneConfig> LoadDefaultScene(std::string* error);
std::optional<SceneConfig> ParseScene(std::string_view text, std::string* error);
std::optional<SceneConfig> LoadSceneFile(const std::string& path, std::string* error);
// Checks what the set-up relies on (counts of points, markers, colours; plain save name).
bool ValidateScene(const SceneConfig& scene, std::string* error);

// A scene in a binary form made by this same build (engine/store/BinaryRecord.h), which
// reads back without parsing text: the browser's build bakes the built-in scene so at
// build time (tools/BakeScene.cpp). Reading takes the form whole and checks the scene as
// a file's is checked; anything else is refused with the reason.
std::vector<std::uint8_t> BakeScene(const SceneConfig& scene);
std::optional<SceneConfig> ReadBakedScene(std::span<const std::uint8_t> bytes, std::string* error);
