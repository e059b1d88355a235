// An hour of greedy play on the virtual clock from a fresh game, with a tap a second: the
// road grows as a player's would, so this is the headless hour as people will run it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/HeadlessRun.h"
#include "bench/TempDir.h"
#include "game/SceneLoader.h"

namespace {

void BM_AutoplayedHeadlessHour(benchmark::State& state) {
  std::string error;
  const std::optional<SceneConfig> scene = LoadDefaultScene(&error);
  if (!scene) {
    state.SkipWithError(error.c_str());
    return;
  }
  const bench_files::TempDir runs{"pinspiral-autoplay-bench"};
  const std::filesystem::path dir = runs.Path() / "data";
  HeadlessOptions options;
  options.seconds = 3600.0;
  options.dataDir = dir.string();
  options.autoplay = true;
  options.tapRate = 1.0;
  options.seed = 7;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    frames += RunHeadless(*scene, options).frames;
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_AutoplayedHeadlessHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
