// Starts with hostile input, next to a normal start: the spline rebuild on a long run of
// repeated points, and whole starts of the game from a save the loader must hold to the
// scene (a save past its size cap, one with every count past its limit). Each start
// should cost about what a normal one does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/path/Spline.h"
#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "bench/TempDir.h"
#include "game/SceneLoader.h"

namespace {

using bench_files::TempDir;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void BM_SplineRebuildRepeatedPoints(benchmark::State& state) {
  engine::Spline spline;
  std::vector<engine::ControlPoint> points(static_cast<std::size_t>(state.range(0)),
                                           engine::ControlPoint::FromPosition(glm::vec3(1.0f, 2.0f, 3.0f)));
  points.push_back(engine::ControlPoint::FromPosition(glm::vec3(4.0f, 2.0f, 3.0f)));
  spline.SetPoints(points);
  for (auto _ : state) spline.Rebuild();
}
BENCHMARK(BM_SplineRebuildRepeatedPoints)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The save a first start writes, edited by `kind`: 0 as it is, 1 every count past its
// limit, 2 padded past the size cap.
std::string SaveOfKind(int kind) {
  TempDir dir;
  {
    engine::Storage storage(dir.Str());
    engine::Scene scene(&storage);
    const engine::Scene::Bind bound(scene);
    std::string error;
    (void)BuildGame(scene, *LoadDefaultScene(&error));
    scene.Tick(1.0 / 60.0);
    scene.Quit();
  }
  auto save = nlohmann::ordered_json::parse(ReadAll(dir.Path() / "playerdata.json"));
  if (kind == 1) {
    auto& road = save["roadsUnlock"][0];
    road["expendTimes"] = 2147483647;
    road["numOfPin"] = 2147483647;
    for (int i = 0; i < 2000; ++i) road["balls"].push_back({{"Map", 0}, {"BType", 7}, {"Income", 1}});
    for (int i = 0; i < 2000; ++i) road["roadModelPoints"].push_back({{"x", 1}, {"y", 1}, {"z", 1}});
    const auto record = road;
    for (int i = 0; i < 20; ++i) save["roadsUnlock"].push_back(record);
  } else if (kind == 2) {
    save["padding"] = std::string(100u << 20, 'x');
  }
  return save.dump();
}

void BM_StartWithSave(benchmark::State& state) {
  const std::string text = SaveOfKind(static_cast<int>(state.range(0)));
  TempDir dir;
  std::string error;
  const SceneConfig config = *LoadDefaultScene(&error);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directories(dir.Path());
    WriteAll(dir.Path() / "playerdata.json", text);
    WriteAll(dir.Path() / "prefs.json", R"({"Money":120,"savedata":1})");
    state.ResumeTiming();
    {
      engine::Storage storage(dir.Str());
      engine::Scene scene(&storage);
      const engine::Scene::Bind bound(scene);
      (void)BuildGame(scene, config);
      scene.Tick(1.0 / 60.0);
      state.PauseTiming();
      scene.Quit();
    }
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 0 ? "normal save" : state.range(0) == 1 ? "counts past the limits" : "100 MB save");
}
BENCHMARK(BM_StartWithSave)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
