// One frame of the game's spine (the real scene, three maps, map 0 current) and the
// cost of turning the player record into the save file's text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/CountingAllocator.h"
#include "bench/TempDir.h"
#include "core/GameManager.h"
#include "engine/scene/Scene.h"
#include "engine/store/JsonSerializer.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "game/SceneLoader.h"
#include "road/RoadManager.h"

namespace {

// Members are built in declaration order, so dataDir must stay above dir, which reads its path.
// Being first, dataDir is also destroyed last, and the folder outlives the storage that uses it.
struct BenchGame {
  bench_files::TempDir dataDir;
  std::filesystem::path dir = dataDir.Path();
  std::unique_ptr<engine::Storage> storage;
  std::unique_ptr<engine::Scene> scene;
  GameWorld world;

  BenchGame() {
    counting_allocator::CountThisThread();
    storage = std::make_unique<engine::Storage>(dir.string());
    scene = std::make_unique<engine::Scene>(storage.get());
    std::string error;
    world = BuildGame(*scene, *LoadDefaultScene(&error));
    // One frame runs here, so the work of the very first tick stays out of the timed loop.
    scene->Tick(1.0 / 60.0);
  }
  // The scene was given a raw pointer to the storage, so it must go first.
  ~BenchGame() {
    scene.reset();
    storage.reset();
  }
};

void BM_SpineFrame(benchmark::State& state) {
  BenchGame game;
  const engine::Scene::Bind bound(*game.scene);
  // Read after the game is built, so the difference covers only the ticks of the loop.
  const std::uint64_t before = counting_allocator::Allocations();
  for (auto _ : state) game.scene->Tick(1.0 / 60.0);
  state.counters["allocs/frame"] = static_cast<double>(counting_allocator::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SpineFrame);

// The save of a grown game: three unlocked roads, each with six loops of points and
// thirty balls.
void BM_SerialiseSave(benchmark::State& state) {
  BenchGame game;
  const engine::Scene::Bind bound(*game.scene);
  PlayerData& player = game.world.gameManager->PlayerSaveData;
  player.numMapUnlock = 3;
  player.roadsUnlock.clear();
  for (RoadManager* road : game.world.roads) {
    auto record = road->CaptureRoadData();
    // A copy, not a reference: inserting a vector's own range into itself is not allowed. The
    // original loop plus five copies makes six.
    const auto loop = record->roadModelPoints;
    for (int extra = 0; extra < 5; ++extra)
      record->roadModelPoints.insert(record->roadModelPoints.end(), loop.begin(), loop.end());
    record->roadRoutePoints = record->roadModelPoints;
    for (int b = 0; b < 30; ++b) {
      auto ball = std::make_shared<BallModel>();
      // Types cycle through 0 to 7, so of thirty balls types 0 to 5 come four times and 6 and 7
      // three times; incomes run from 0 to 145.
      ball->BType = static_cast<BallModelType>(b % 8);
      ball->Income = 5 * b;
      record->balls.push_back(ball);
    }
    player.roadsUnlock.push_back(record);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = engine::ToJsonText(player);
    bytes = text.size();
    // Keeps the compiler from dropping the text as unused.
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerialiseSave);

}  // namespace
