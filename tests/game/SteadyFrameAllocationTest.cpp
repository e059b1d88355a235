// Steady play touches the heap only where text is formatted: a full road (every loop,
// pin and ball of map 0) runs minutes of frames, pin touches, labels and laps included,
// without a single allocation once it has warmed up.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "bench/FullRoad.h"
#include "game/GameFixture.h"

// Only the game thread's allocations count: the save writer's thread does its disk
// work with whatever memory it needs.
namespace {
std::atomic<std::uint64_t> allocations{0};
thread_local bool countHere = false;
}  // namespace

// Under AddressSanitizer the allocator belongs to the sanitiser, which pairs every new
// with its own delete; the count is only taken in plain builds.
#if defined(__SANITIZE_ADDRESS__)
#define PINSPIRAL_COUNT_ALLOCATIONS 0
#else
#define PINSPIRAL_COUNT_ALLOCATIONS 1
#endif

#if PINSPIRAL_COUNT_ALLOCATIONS
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (countHere) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using testing_support::TempDir;

TEST(SteadyFrame, FullRoadAllocatesNothing) {
  if (!PINSPIRAL_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted in builds without the address sanitiser";
  countHere = true;
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = *run.world.roads[0];
  ASSERT_TRUE(full_road::Grow(road, [&] { run.Frames(1); }));
  // Warm up: pools that grow to a high-water mark (task frames, each ball's task list,
  // the sound record) reach it within the first minutes, and the run is deterministic.
  run.Frames(3 * 60 * 60);
  run.storage->Writer().Flush();
  const std::int64_t contacts = run.world.gameManager->pinContactCount;
  const std::uint64_t before = allocations.load();
  run.Frames(60 * 60);
  const std::uint64_t made = allocations.load() - before;
  EXPECT_GT(run.world.gameManager->pinContactCount - contacts, 1000);
  EXPECT_EQ(made, 0u) << "heap allocations in a minute of steady play";
}

}  // namespace
