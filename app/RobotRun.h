#pragma once
// A run of the game played by the random player with the play checks on: the seed
// decides every touch and the moments at which the game is saved to be restored later.
// What `--autoplay random` runs, and what the robot tests run in the test process.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/PlayChecks.h"
#include "app/RunSetup.h"
#include "game/SceneConfig.h"

class MinuteReport;

struct RobotRunOptions {
  std::uint64_t seed = 1;
  double seconds = 600.0;
  std::string dataDir;  // resolved like --data-dir; a fresh one for a fresh game
  // Saves taken at random moments and restored once the run is over; the last frame's
  // save is kept in snapshotDir/last for a restore in another process.
  int snapshots = 2;
  std::filesystem::path snapshotDir;  // empty: dataDir/robot-snapshots
  bool dumpHud = false;
  RunOptions run;
  MinuteReport* report = nullptr;  // given a row every minute of play
};

struct RobotRunResult {
  std::vector<PlayBreak> breaks;  // the first of each kind, by time of play
  std::int64_t frames = 0;
  std::int64_t steps = 0;  // physics steps checked
  std::int64_t presses = 0;
  std::int64_t playTouches = 0;
  std::map<std::string, std::int64_t> pressed;  // presses by widget name
  std::filesystem::path lastSnapshot;  // empty when it could not be written
  std::string summary;  // the headless summary line
};

RobotRunResult RunRobot(const SceneConfig& scene, const RobotRunOptions& options);

// "seed 7, 12.35 s: ball-count: road 0 holds ..."
std::string DescribeBreak(std::uint64_t seed, const PlayBreak& found);
