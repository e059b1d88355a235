// Steady play touches the heap only where text is formatted: a full road (every loop,
// pin and ball of map 0) runs minutes of frames, pin touches, labels and laps included,
// without a single allocation once it has warmed up.
#include <gtest/gtest.h>

#include "bench/CountingAllocator.h"
#include "bench/FullRoad.h"
#include "game/GameFixture.h"

namespace {

using testing_support::TempDir;

TEST(SteadyFrame, FullRoadAllocatesNothing) {
  if (!counting_allocator::Enabled()) GTEST_SKIP() << "allocations are counted in builds without the address sanitiser";
  counting_allocator::CountThisThread();
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = *run.world.roads[0];
  ASSERT_TRUE(full_road::Grow(road, [&] { run.Frames(1); }));
  // Warm up: pools that grow to a high-water mark (task frames, each ball's task list,
  // the sound record) reach it within the first minutes, and the run is deterministic.
  run.Frames(3 * 60 * 60);
  run.storage->Writer().Flush();
  const std::int64_t contacts = run.world.gameManager->pinContactCount;
  const std::uint64_t before = counting_allocator::Allocations();
  run.Frames(60 * 60);
  const std::uint64_t made = counting_allocator::Allocations() - before;
  EXPECT_GT(run.world.gameManager->pinContactCount - contacts, 1000);
  EXPECT_EQ(made, 0u) << "heap allocations in a minute of steady play";
}

}  // namespace
