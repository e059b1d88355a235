#include "app/HeadlessRun.h"

#include <cmath>

#include <filesystem>

#include "app/Autoplay.h"
#include "app/RobotRun.h"
#include "app/Summary.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameSetup.h"

namespace {

HeadlessResult RunRandom(const SceneConfig& scene, const HeadlessOptions& options) {
  RobotRunOptions robot;
  robot.seed = options.seed;
  robot.seconds = options.seconds;
  robot.dataDir = options.dataDir;
  robot.dumpHud = options.dumpHud;
  robot.run = options.run;
  const std::filesystem::path snapshots =
      std::filesystem::path(engine::DataDirectory::Resolve(options.dataDir)) / "robot-snapshots";
  robot.snapshotDir = snapshots;
  const RobotRunResult played = RunRobot(scene, robot);
  // The saves were restored and compared; the player's own save stays as it is.
  std::error_code ignored;
  std::filesystem::remove_all(snapshots, ignored);
  HeadlessResult result;
  result.frames = played.frames;
  result.summary = played.summary;
  for (const PlayBreak& found : played.breaks) result.breaks.push_back(DescribeBreak(options.seed, found));
  return result;
}

}  // namespace

HeadlessResult RunHeadless(const SceneConfig& scene, const HeadlessOptions& options) {
  if (options.randomPlay) return RunRandom(scene, options);
  engine::Storage storage(engine::DataDirectory::Resolve(options.dataDir));
  HeadlessResult result;
  const std::int64_t frames = std::llround(options.seconds * kHeadlessFramesPerSecond);
  constexpr double kFrameTime = 1.0 / kHeadlessFramesPerSecond;
  std::optional<engine::TouchScript> touches = options.touches;
  std::int64_t f = 0;
  // One scene, or a new one each time the player starts over; the run's frames go on.
  for (bool startOver = true; startOver;) {
    startOver = false;
    {
      engine::Scene world(&storage);
      const engine::Scene::Bind bound(world);
      AddRunServices(world, options.run, RunClock::Virtual);
      const GameWorld game = BuildGame(world, scene);
      ApplyRunOptions(game, options.run);
      // Every random choice of the run follows the seed, so a command line replays exactly.
      if (game.tweens != nullptr) game.tweens->Seed(options.seed);
      std::optional<Autoplay> player;
      if (options.autoplay || options.tapRate > 0.0)
        player.emplace(world, game, AutoplayOptions{options.autoplay, options.tapRate, options.seed});
      for (; f < frames && !startOver; ++f) {
        // Touches due by the end of this frame arrive at its input slot.
        if (touches && game.input != nullptr)
          touches->FeedUntil(static_cast<double>(f + 1) * kFrameTime, *game.input);
        if (player) player->BeforeFrame(f);
        world.Tick(kFrameTime);
        startOver = storage.StartOverRequested();
      }
      if (!startOver) {
        result.frames = frames;
        result.summary = MakeSummary(game, options.seconds, frames, options.dumpHud);
        world.Quit();
      }
    }
    if (startOver) storage.StartOver();
  }
  result.saved = CloseStorage(storage);
  return result;
}
