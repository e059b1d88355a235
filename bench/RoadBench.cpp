// The heaviest play: map 0 grown to every loop, pin and ball it may hold. One frame of
// it, and a whole headless hour of it on the virtual clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/CountingAllocator.h"
#include "bench/FullRoad.h"
#include "core/GameManager.h"
#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "game/SceneLoader.h"
#include "road/RoadManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct FullGame {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "pinspiral-road-bench";
  std::unique_ptr<engine::Storage> storage;
  std::unique_ptr<engine::Scene> scene;
  GameWorld world;
  bool full = false;

  FullGame() {
    counting_allocator::CountThisThread();
    std::filesystem::remove_all(dir);
    storage = std::make_unique<engine::Storage>(dir.string());
    scene = std::make_unique<engine::Scene>(storage.get());
    // As a headless run plays it: nothing drawn, the preferences on the wall clock.
    scene->drawn = false;
    scene->storeClock = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const engine::Scene::Bind bound(*scene);
    std::string error;
    world = BuildGame(*scene, *LoadDefaultScene(&error));
    scene->Tick(kFrame);
    full = full_road::Grow(*world.roads[0], [this] { scene->Tick(kFrame); });
    for (int i = 0; i < 60 * 30; ++i) scene->Tick(kFrame);
  }
  ~FullGame() {
    scene.reset();
    storage.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_FullRoadFrame(benchmark::State& state) {
  FullGame game;
  if (!game.full) {
    state.SkipWithError("the road did not fill up");
    return;
  }
  const engine::Scene::Bind bound(*game.scene);
  const RoadManager& road = *game.world.roads[0];
  const std::uint64_t before = counting_allocator::Allocations();
  const std::int64_t contacts = game.world.gameManager->pinContactCount;
  for (auto _ : state) game.scene->Tick(kFrame);
  state.counters["allocs/frame"] =
      static_cast<double>(counting_allocator::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["contacts/frame"] = static_cast<double>(game.world.gameManager->pinContactCount - contacts) /
                                     static_cast<double>(state.iterations());
  state.counters["balls"] = static_cast<double>(road.BallsOnMap().size());
  state.counters["pins"] = static_cast<double>(road.PinsOnMap().size());
}
BENCHMARK(BM_FullRoadFrame);

// 216000 frames of the full road: the figure the headless hour goal is about.
void BM_FullRoadHeadlessHour(benchmark::State& state) {
  FullGame game;
  if (!game.full) {
    state.SkipWithError("the road did not fill up");
    return;
  }
  const engine::Scene::Bind bound(*game.scene);
  for (auto _ : state) {
    for (int f = 0; f < 60 * 60 * 60; ++f) game.scene->Tick(kFrame);
  }
}
BENCHMARK(BM_FullRoadHeadlessHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
