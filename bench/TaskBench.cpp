// Cost of one frame of the task scheduler while the game controller runs its network
// check: one task started per frame that waits 20 real seconds and then checks the
// network at the end of that frame, at 60 frames per second, so some 1200 checks are
// always waiting. The argument adds that many more tasks waiting on long timers; the
// time per frame must not grow with it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/scene/TaskScheduler.h"

namespace {

using engine::Task;
using engine::TaskScheduler;

bool networkReachable = true;

Task CheckInternetConnection(bool* panelShown) {
  co_await engine::EndOfFrame();
  if (!networkReachable) *panelShown = true;
}

Task CheckInternetWhenPlayGame(TaskScheduler* tasks, const void* owner, bool* panelShown) {
  co_await engine::WaitRealSeconds(20.0f);
  tasks->Start(CheckInternetConnection(panelShown), owner);
}

// Never due while the benchmark runs; half on each clock so both heaps are full.
Task WaitsLong(int index) {
  const float seconds = 1.0e8f + static_cast<float>(index);
  if (index % 2 == 0) {
    co_await engine::WaitRealSeconds(seconds);
  } else {
    co_await engine::WaitSeconds(seconds);
  }
}

void BM_FrameWithNetworkCheck(benchmark::State& state) {
  TaskScheduler tasks;
  const int controller = 0;
  const int background = 0;
  bool panelShown = false;
  const auto waiting = static_cast<int>(state.range(0));
  for (int i = 0; i < waiting; ++i) tasks.Start(WaitsLong(i), &background);

  std::uint64_t frame = 0;
  const auto runFrame = [&] {
    ++frame;
    const double now = static_cast<double>(frame) / 60.0;
    tasks.SetClock(now, now);
    tasks.ResumeFrame();
    // The check starts after all per-frame work, before the end of the frame.
    tasks.Start(CheckInternetWhenPlayGame(&tasks, &controller, &panelShown), &controller);
    tasks.ResumeEndOfFrame();
  };
  // Past the first 20 seconds one check falls due every frame, as in play.
  for (int i = 0; i < 60 * 25; ++i) runFrame();

  for (auto _ : state) runFrame();
  benchmark::DoNotOptimize(panelShown);
  state.counters["alive"] = static_cast<double>(tasks.AliveCount());
}

BENCHMARK(BM_FrameWithNetworkCheck)->Arg(0)->Arg(1200)->Arg(12000);

}  // namespace
