#include "app/HeadlessRun.h"

#include <chrono>
#include <cmath>

#include <filesystem>

#include "app/Autoplay.h"
#include "app/MinuteReport.h"
#include "app/RobotRun.h"
#include "app/Summary.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameSetup.h"

namespace {

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

HeadlessResult RunRandom(const SceneConfig& scene, const HeadlessOptions& options) {
  RobotRunOptions robot;
  robot.seed = options.seed;
  robot.seconds = options.seconds;
  robot.dataDir = options.dataDir;
  robot.dumpHud = options.dumpHud;
  robot.run = options.run;
  std::optional<MinuteReport> report;
  if (!options.reportPath.empty()) robot.report = &report.emplace(options.reportPath);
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
  if (report) result.reportWritten = report->Write(&result.reportError);
  return result;
}

}  // namespace

struct HeadlessSession::Impl {
  Impl(const SceneConfig& sceneConfig, const HeadlessOptions& runOptions)
      : config(sceneConfig), options(runOptions), storage(engine::DataDirectory::Resolve(runOptions.dataDir)) {
    total = std::llround(options.seconds * kHeadlessFramesPerSecond);
    touches = options.touches;
    if (!options.reportPath.empty()) report.emplace(options.reportPath);
    Build();
  }

  // One scene, or a new one each time the player starts over; the run's frames go on.
  void Build() {
    world = std::make_unique<engine::Scene>(&storage);
    // Nothing is drawn, and the preferences wait for a second of the wall clock, not of
    // play: the game plays the same and leaves the same files.
    world->drawn = false;
    world->storeClock = &WallSeconds;
    const engine::Scene::Bind bound(*world);
    AddRunServices(*world, options.run, RunClock::Virtual);
    game = BuildGame(*world, config);
    ApplyRunOptions(game, options.run);
    // Every random choice of the run follows the seed, so a command line replays exactly.
    if (game.tweens != nullptr) game.tweens->Seed(options.seed);
    player.reset();
    if (options.autoplay || options.tapRate > 0.0)
      player.emplace(*world, game, AutoplayOptions{options.autoplay, options.tapRate, options.seed});
  }

  void StartOver() {
    player.reset();
    world.reset();
    storage.StartOver();
    Build();
  }

  SceneConfig config;
  HeadlessOptions options;
  engine::Storage storage;
  std::unique_ptr<engine::Scene> world;
  GameWorld game;
  std::optional<Autoplay> player;
  std::optional<engine::TouchScript> touches;
  std::optional<MinuteReport> report;
  std::int64_t total = 0;
  std::int64_t done = 0;
  bool finished = false;
};

HeadlessSession::HeadlessSession(const SceneConfig& scene, const HeadlessOptions& options)
    : impl_(std::make_unique<Impl>(scene, options)) {}

HeadlessSession::~HeadlessSession() {
  if (!impl_->finished && impl_->world != nullptr) {
    const engine::Scene::Bind bound(*impl_->world);
    impl_->world->Quit();
  }
}

bool HeadlessSession::Advance(std::int64_t frames) {
  Impl& s = *impl_;
  constexpr double kFrameTime = 1.0 / kHeadlessFramesPerSecond;
  for (std::int64_t n = 0; n < frames && s.done < s.total; ++n, ++s.done) {
    const std::int64_t f = s.done;
    bool startOver = false;
    {
      const engine::Scene::Bind bound(*s.world);
      // Touches due by the end of this frame arrive at its input slot.
      if (s.touches && s.game.input != nullptr)
        s.touches->FeedUntil(static_cast<double>(f + 1) * kFrameTime, *s.game.input);
      if (s.player) s.player->BeforeFrame(f);
      s.world->Tick(kFrameTime);
      if (s.report) s.report->AfterFrame(f, s.game);
      startOver = s.storage.StartOverRequested();
    }
    if (startOver) s.StartOver();
  }
  return s.done >= s.total;
}

std::int64_t HeadlessSession::FramesDone() const { return impl_->done; }
std::int64_t HeadlessSession::FramesTotal() const { return impl_->total; }

HeadlessResult HeadlessSession::Finish() {
  Impl& s = *impl_;
  HeadlessResult result;
  {
    const engine::Scene::Bind bound(*s.world);
    result.frames = s.done;
    result.summary = MakeSummary(s.game, s.options.seconds, s.done, s.options.dumpHud);
    if (s.report) s.report->Finish(s.done, s.game);
    if (!s.finished) {
      s.finished = true;
      s.world->Quit();
    }
  }
  // The scene goes first: the files it left waiting are then all with the writer.
  s.player.reset();
  s.world.reset();
  result.saved = CloseStorage(s.storage);
  if (s.report) result.reportWritten = s.report->Write(&result.reportError);
  return result;
}

HeadlessResult RunHeadless(const SceneConfig& scene, const HeadlessOptions& options) {
  if (options.randomPlay) return RunRandom(scene, options);
  HeadlessSession session(scene, options);
  session.Advance(session.FramesTotal());
  return session.Finish();
}
