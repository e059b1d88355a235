// The heaviest play: map 0 grown to every loop, pin and ball it may hold. One frame of
// it, and a whole headless hour of it on the virtual clock, of map 0 and of map 2 (the
// largest road). Beside them the floor: what the same hour costs a program that does
// nothing but move the balls along a table and find their pin touches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/CountingAllocator.h"
#include "bench/FullRoad.h"
#include "bench/TempDir.h"
#include "engine/path/PathFollower.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WorldShape.h"
#include "road/BallControl.h"
#include "road/PinControl.h"
#include "core/GameManager.h"
#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "game/SceneLoader.h"
#include "road/RoadManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct FullGame {
  bench_files::TempDir dataDir{"pinspiral-road-bench"};
  std::filesystem::path dir = dataDir.Path();
  std::unique_ptr<engine::Storage> storage;
  std::unique_ptr<engine::Scene> scene;
  GameWorld world;
  bool full = false;

  explicit FullGame(int map = 0) {
    counting_allocator::CountThisThread();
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
    // Towards a locked map the first press unlocks it and the second goes there.
    for (int m = 0; m < map; ++m) {
      world.gameManager->ChangeMap(1);
      world.gameManager->ChangeMap(1);
      scene->Tick(kFrame);
    }
    full = world.gameManager->currentMapId == map &&
           full_road::Grow(*world.roads[static_cast<std::size_t>(map)], [this] { scene->Tick(kFrame); });
    for (int i = 0; i < 60 * 30; ++i) scene->Tick(kFrame);
  }
  ~FullGame() {
    scene.reset();
    storage.reset();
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

// 216000 frames of the full road: the figure the headless hour goal is about. The
// argument is the map.
void BM_FullRoadHeadlessHour(benchmark::State& state) {
  FullGame game(static_cast<int>(state.range(0)));
  if (!game.full) {
    state.SkipWithError("the road did not fill up");
    return;
  }
  const engine::Scene::Bind bound(*game.scene);
  const RoadManager& road = *game.world.gameManager->RoadManager();
  const std::int64_t contacts = game.world.gameManager->pinContactCount;
  for (auto _ : state) {
    for (int f = 0; f < 60 * 60 * 60; ++f) game.scene->Tick(kFrame);
  }
  state.counters["contacts"] = static_cast<double>(game.world.gameManager->pinContactCount - contacts);
  state.counters["balls"] = static_cast<double>(road.BallsOnMap().size());
  state.counters["pins"] = static_cast<double>(road.PinsOnMap().size());
}
BENCHMARK(BM_FullRoadHeadlessHour)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor for that hour: the same balls at the same speeds and the same pins, but the
// balls move along a table of places every hundredth of a unit (linear between entries)
// and each physics step tests them against the pins: a cheap distance reject, then the
// exact swept test of sphere against capsule. No scene, no transforms, no HUD.
struct Floor {
  std::vector<glm::vec3> table;
  double spacing = 0.01;
  double length = 0.0;
  std::vector<double> distance;
  std::vector<float> speed;
  std::vector<glm::vec3> place;
  float ballRadius = 0.0f;
  std::vector<engine::physics::WorldShape> pins;
  float reach = 0.0f;  // the farthest a pin's capsule reaches from its centre, plus the ball
  std::vector<std::uint8_t> touching;  // ball-major, one per pin
  std::int64_t contacts = 0;

  explicit Floor(const RoadManager& road) {
    const engine::Path& path = *road.MovePath();
    length = static_cast<double>(path.GetLength());
    const auto entries = static_cast<std::size_t>(length / spacing) + 2;
    table.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i)
      table.push_back(path.EvaluatePosition(std::min(1.0, static_cast<double>(i) * spacing / length)));
    for (const BallControl* ball : road.BallsOnMap()) {
      distance.push_back(static_cast<double>(ball->_follower->GetDistance()));
      speed.push_back(ball->_follower->followSpeed);
      ballRadius = engine::physics::MakeWorldShape(*ball->_ballColl).radius;
    }
    place.resize(distance.size());
    for (std::size_t b = 0; b < distance.size(); ++b) place[b] = At(distance[b]);
    for (const PinControl* pin : road.PinsOnMap()) {
      const auto* collider = pin->gameObject().GetComponent<engine::CapsuleCollider>();
      pins.push_back(engine::physics::MakeWorldShape(*collider));
      const engine::physics::WorldShape& shape = pins.back();
      reach = std::max(reach, glm::length(shape.segment) + shape.radius);
    }
    reach += ballRadius;
    touching.assign(distance.size() * pins.size(), 0);
  }

  glm::vec3 At(double d) const {
    const double at = d / spacing;
    const auto i = static_cast<std::size_t>(at);
    const float f = static_cast<float>(at - static_cast<double>(i));
    return table[i] + (table[i + 1] - table[i]) * f;
  }

  void Step(float dt) {
    const std::size_t pinCount = pins.size();
    for (std::size_t b = 0; b < distance.size(); ++b) {
      double d = distance[b] + static_cast<double>(speed[b] * dt);
      if (d >= length) d -= length;
      distance[b] = d;
      const glm::vec3 from = place[b];
      const glm::vec3 to = At(d);
      place[b] = to;
      const glm::vec3 mid = 0.5f * (from + to);
      const float halfMove = 0.5f * glm::length(to - from);
      std::uint8_t* touched = &touching[b * pinCount];
      for (std::size_t p = 0; p < pinCount; ++p) {
        const engine::physics::WorldShape& pin = pins[p];
        const glm::vec3 gap = pin.center - mid;
        const float far = reach + halfMove;
        if (glm::dot(gap, gap) > far * far) {
          touched[p] = 0;
          continue;
        }
        const float r = pin.radius + ballRadius;
        const bool now = engine::physics::SegmentSegmentDistanceSq(from, to, pin.center - pin.segment,
                                                                   pin.center + pin.segment) <= r * r;
        if (now && touched[p] == 0) ++contacts;
        touched[p] = now ? 1 : 0;
      }
    }
  }
};

void BM_FloorHour(benchmark::State& state) {
  FullGame game(static_cast<int>(state.range(0)));
  if (!game.full) {
    state.SkipWithError("the road did not fill up");
    return;
  }
  Floor floor(*game.world.gameManager->RoadManager());
  constexpr float kStep = engine::TimeState::kDefaultFixedDeltaTime;
  const int steps = static_cast<int>(std::lround(3600.0 / static_cast<double>(kStep)));
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) floor.Step(kStep);
    benchmark::DoNotOptimize(floor.contacts);
  }
  state.counters["contacts"] = static_cast<double>(floor.contacts);
  state.counters["balls"] = static_cast<double>(floor.distance.size());
  state.counters["pins"] = static_cast<double>(floor.pins.size());
}
BENCHMARK(BM_FloorHour)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
