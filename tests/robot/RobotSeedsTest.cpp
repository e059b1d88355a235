// The random player's seeds: each plays minutes of the game with every play check on, in
// this process; the last save of each seed is then restored by the game binary in a new
// process. Which seeds and how long come from the environment (CTest sets them per
// shard): PINSPIRAL_ROBOT_FIRST_SEED, PINSPIRAL_ROBOT_SEEDS, PINSPIRAL_ROBOT_SECONDS.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/RobotRun.h"
#include "game/SceneLoader.h"
#include "support/HeadlessPlay.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return end != nullptr && *end == '\0' ? value : fallback;
}

// The save restored by the game binary, a new process, holds the same roads and money:
// its summary line after one frame (no physics step has run, nothing has moved or paid).
void ExpectRestoredInNewProcess(std::uint64_t seed, const std::filesystem::path& snapshot) {
  const std::optional<RoadsDigest> expected = RoadsDigest::FromJson(ReadFile(snapshot / "digest.json"));
  ASSERT_TRUE(expected.has_value()) << "seed " << seed;
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(snapshot))
    if (entry.path().filename() != "digest.json") std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
  const nlohmann::json summary = headless_play::Play("--seconds 0.02", dir);
  ASSERT_TRUE(summary.contains("roads")) << "seed " << seed;
  EXPECT_EQ(summary["money"], expected->money) << "seed " << seed << ": the money in a new process";
  EXPECT_EQ(summary["maps_unlocked"], expected->mapsUnlocked) << "seed " << seed;
  for (std::size_t i = 0; i < expected->roads.size() && i < summary["roads"].size(); ++i) {
    const RoadsDigest::Road& road = expected->roads[i];
    const nlohmann::json& got = summary["roads"][i];
    const std::string where = "seed " + std::to_string(seed) + ", road " + std::to_string(road.map) + " in a new process";
    EXPECT_EQ(got["balls"].get<std::size_t>() + got["queued"].get<std::size_t>(), road.balls.size()) << where;
    EXPECT_EQ(got["pins"].get<std::size_t>(), road.pins.size()) << where;
    EXPECT_EQ(got["expand"], road.loops) << where;
    EXPECT_EQ(got["ball_level"], road.ballLevel) << where;
    EXPECT_EQ(got["add_ball"], road.addBall) << where;
    EXPECT_EQ(got["add_pin"], road.addPin) << where;
    EXPECT_EQ(got["merge"], road.merges) << where;
  }
}

TEST(RobotSeeds, PlayWithoutBreakingAnyCheck) {
  const std::uint64_t first = EnvNumber("PINSPIRAL_ROBOT_FIRST_SEED", 1);
  const std::uint64_t count = EnvNumber("PINSPIRAL_ROBOT_SEEDS", 2);
  const double seconds = static_cast<double>(EnvNumber("PINSPIRAL_ROBOT_SECONDS", 600));
  std::string error;
  const std::optional<SceneConfig> scene = LoadDefaultScene(&error);
  ASSERT_TRUE(scene.has_value()) << error;

  std::map<std::string, std::int64_t> pressed;
  std::int64_t steps = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    TempDir dir;
    RobotRunOptions options;
    options.seed = seed;
    options.seconds = seconds;
    options.dataDir = dir.Str();
    options.snapshotDir = dir / "snapshots";
    const RobotRunResult result = RunRobot(*scene, options);
    for (const PlayBreak& found : result.breaks) ADD_FAILURE() << DescribeBreak(seed, found);
    EXPECT_GT(result.presses, 0) << "seed " << seed << " pressed nothing";
    ASSERT_FALSE(result.lastSnapshot.empty()) << "seed " << seed;
    ExpectRestoredInNewProcess(seed, result.lastSnapshot);
    for (const auto& [name, n] : result.pressed) pressed[name] += n;
    steps += result.steps;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "seeds " << first << " to " << first + count - 1 << ", " << seconds << " s of play each, " << steps
            << " physics steps checked, " << wall / static_cast<double>(count) << " s a seed\nwidgets pressed:";
  for (const auto& [name, n] : pressed) std::cout << " " << name << " " << n;
  std::cout << "\n";
}

}  // namespace
