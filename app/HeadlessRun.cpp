#include "app/HeadlessRun.h"

#include <cmath>

#include "app/Autoplay.h"
#include "app/Summary.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameSetup.h"

struct HeadlessSession::Impl {
  Impl(const SceneConfig& scene, const HeadlessOptions& runOptions)
      : options(runOptions), storage(engine::DataDirectory::Resolve(runOptions.dataDir)), world(&storage) {
    const engine::Scene::Bind bound(world);
    AddRunServices(world, options.run, RunClock::Virtual);
    game = BuildGame(world, scene);
    ApplyRunOptions(game, options.run);
    // Every random choice of the run follows the seed, so a command line replays exactly.
    if (game.tweens != nullptr) game.tweens->Seed(options.seed);
    if (options.autoplay || options.tapRate > 0.0)
      player.emplace(world, game, AutoplayOptions{options.autoplay, options.tapRate, options.seed});
    total = std::llround(options.seconds * kHeadlessFramesPerSecond);
    touches = options.touches;
  }

  HeadlessOptions options;
  engine::Storage storage;
  engine::Scene world;
  GameWorld game;
  std::optional<Autoplay> player;
  std::optional<engine::TouchScript> touches;
  std::int64_t total = 0;
  std::int64_t done = 0;
  bool finished = false;
};

HeadlessSession::HeadlessSession(const SceneConfig& scene, const HeadlessOptions& options)
    : impl_(std::make_unique<Impl>(scene, options)) {}

HeadlessSession::~HeadlessSession() {
  if (!impl_->finished) impl_->world.Quit();
}

bool HeadlessSession::Advance(std::int64_t frames) {
  Impl& s = *impl_;
  const engine::Scene::Bind bound(s.world);
  constexpr double kFrameTime = 1.0 / kHeadlessFramesPerSecond;
  for (std::int64_t n = 0; n < frames && s.done < s.total; ++n, ++s.done) {
    const std::int64_t f = s.done;
    // Touches due by the end of this frame arrive at its input slot.
    if (s.touches && s.game.input != nullptr)
      s.touches->FeedUntil(static_cast<double>(f + 1) * kFrameTime, *s.game.input);
    if (s.player) s.player->BeforeFrame(f);
    s.world.Tick(kFrameTime);
  }
  return s.done >= s.total;
}

std::int64_t HeadlessSession::FramesDone() const { return impl_->done; }
std::int64_t HeadlessSession::FramesTotal() const { return impl_->total; }

HeadlessResult HeadlessSession::Finish() {
  Impl& s = *impl_;
  const engine::Scene::Bind bound(s.world);
  HeadlessResult result;
  result.frames = s.done;
  result.summary = MakeSummary(s.game, s.options.seconds, s.done, s.options.dumpHud);
  if (!s.finished) {
    s.finished = true;
    s.world.Quit();
  }
  return result;
}

HeadlessResult RunHeadless(const SceneConfig& scene, const HeadlessOptions& options) {
  HeadlessSession session(scene, options);
  session.Advance(session.FramesTotal());
  return session.Finish();
}
