/*
 * Plays one seeded game at a fixed frame time and gathers what broke. In each frame the random
 * player touches the input first, then the scene ticks with the checker in it, then any due save
 * is written, so a save holds the state after that frame. Once the scene is destroyed the saves
 * are restored one by one, and a difference joins the checker's breaks, ordered by time of play.
 */
#include "app/RobotRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/Autoplay.h"
#include "app/HeadlessRun.h"
#include "app/MinuteReport.h"
#include "app/RandomPlay.h"
#include "app/Summary.h"
#include "engine/scene/Scene.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameSetup.h"

// Only the seed and time go through the fixed buffer; the detail is appended as a string, so its
// length is not limited. A count of 3 adds "(seen 3 times)", a count of 1 adds nothing.
std::string DescribeBreak(std::uint64_t seed, const PlayBreak& found) {
  char head[96];
  std::snprintf(head, sizeof head, "seed %llu, %.2f s: ", static_cast<unsigned long long>(seed), found.seconds);
  std::string text = head + found.invariant + ": " + found.detail;
  if (found.count > 1) text += " (seen " + std::to_string(found.count) + " times)";
  return text;
}

RobotRunResult RunRobot(const SceneConfig& config, const RobotRunOptions& options) {
  RobotRunResult result;
  const std::string dataDir = engine::DataDirectory::Resolve(options.dataDir);
  const std::filesystem::path snapshots =
      options.snapshotDir.empty() ? std::filesystem::path(dataDir) / "robot-snapshots" : options.snapshotDir;
  const std::int64_t frames = std::llround(options.seconds * kHeadlessFramesPerSecond);
  constexpr double kFrameTime = 1.0 / kHeadlessFramesPerSecond;

  // The moments of the saves, from a stream of their own so they never shift the touches.
  SplitMix64 moments(options.seed * 0x9E3779B97F4A7C15ull + 17);
  std::vector<std::int64_t> saveFrames;
  // With 100 frames a draw of 0.5 gives 1 + 49 = frame 50. Frame 0 is left out, and a run of two
  // frames or fewer gets no random save.
  for (int i = 0; i < options.snapshots && frames > 2; ++i)
    saveFrames.push_back(1 + static_cast<std::int64_t>(moments.NextUnit() * static_cast<float>(frames - 2)));
  std::sort(saveFrames.begin(), saveFrames.end());

  std::vector<std::pair<std::filesystem::path, double>> taken;  // with the time of play
  std::vector<PlayBreak> breaks;
  {
    // Locals are destroyed in reverse order, so the scene, which is handed a pointer to the
    // storage, goes before it.
    engine::Storage storage(dataDir);
    engine::Scene world(&storage);
    const engine::Scene::Bind bound(world);
    AddRunServices(world, options.run, RunClock::Virtual);
    const GameWorld game = BuildGame(world, config);
    ApplyRunOptions(game, options.run);
    if (game.tweens != nullptr) game.tweens->Seed(options.seed);
    PlayChecker& checker = world.AddService<PlayChecker>(world, game);
    RandomPlayer player(world, game, options.seed, &checker);
    std::size_t nextSave = 0;
    std::string error;
    for (std::int64_t f = 0; f < frames; ++f) {
      player.BeforeFrame(f);
      world.Tick(kFrameTime);
      if (options.report != nullptr) options.report->AfterFrame(f, game);
      // Two draws may name the same frame, hence a loop: each still gets a numbered folder of its
      // own. The index only moves forward, which needs the frames sorted.
      while (nextSave < saveFrames.size() && saveFrames[nextSave] <= f) {
        const std::filesystem::path folder = snapshots / std::to_string(nextSave);
        // Frame f has already ticked, so f + 1 frames have been played.
        if (checker.SaveSnapshot(storage, folder, &error))
          taken.emplace_back(folder, static_cast<double>(f + 1) * kFrameTime);
        else
          checker.Report(play_check::kSaveRestore, "a save at frame " + std::to_string(f) + " failed: " + error);
        ++nextSave;
      }
    }
    if (frames > 0) {
      const std::filesystem::path folder = snapshots / "last";
      if (checker.SaveSnapshot(storage, folder, &error)) {
        taken.emplace_back(folder, options.seconds);
        result.lastSnapshot = folder;
      } else {
        checker.Report(play_check::kSaveRestore, "the last save failed: " + error);
      }
    }
    // The checker lives in the scene, so its breaks are copied out before this block ends.
    for (const auto& [name, found] : checker.Breaks()) breaks.push_back(found);
    result.frames = frames;
    result.steps = checker.Steps();
    result.presses = player.Presses();
    result.playTouches = player.PlayTouches();
    result.pressed = player.PressedWidgets();
    result.summary = MakeSummary(game, options.seconds, frames, options.dumpHud);
    if (options.report != nullptr) options.report->Finish(frames, game);
    world.Quit();
  }
  // Each save into a fresh game, once this one is gone: the game's controllers are one
  // of a kind per thread.
  for (const auto& [folder, seconds] : taken) {
    // Saves are tried in the order they were taken, and the first difference ends the loop.
    const std::string difference = VerifySnapshot(folder, config);
    if (difference.empty()) continue;
    PlayBreak found;
    found.invariant = play_check::kSaveRestore;
    found.detail = "the save in " + folder.filename().string() + " restores differently: " + difference;
    found.seconds = seconds;
    breaks.push_back(found);
    break;
  }
  std::stable_sort(breaks.begin(), breaks.end(), [](const PlayBreak& a, const PlayBreak& b) { return a.seconds < b.seconds; });
  result.breaks = std::move(breaks);
  return result;
}
