// Feeds arbitrary bytes to the scene loader as a scene file. A file past the size cap
// must be refused; a scene that is accepted must write back to a text that is accepted
// again with the very same bytes, and must build into a game that starts and plays a few
// frames without a fault; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzDir.h"
#include "engine/scene/Scene.h"
#include "engine/store/JsonSerializer.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "game/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz_support::FuzzDir dir;
  dir.Clear();
  const auto file = dir.Path() / "scene.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  const std::optional<SceneConfig> scene = LoadSceneFile(file.string(), &error);
  if (!scene) return 0;
  if (size > kMaxSceneFileBytes) {
    std::fprintf(stderr, "a scene file of %zu bytes was read past the cap\n", size);
    std::abort();
  }
  const std::string written = engine::ToJsonText(*scene);
  const std::optional<SceneConfig> again = ParseScene(written, &error);
  if (!again || engine::ToJsonText(*again) != written) {
    std::fprintf(stderr, "scene did not round-trip (%s):\n%s\n", error.c_str(), written.c_str());
    std::abort();
  }

  // The accepted scene starts a game in an empty data folder and plays a little.
  const auto data_dir = dir.Path() / "data";
  auto storage = std::make_unique<engine::Storage>(data_dir.string());
  auto game = std::make_unique<engine::Scene>(storage.get());
  {
    const engine::Scene::Bind bound(*game);
    (void)BuildGame(*game, *scene);
    for (int frame = 0; frame < 5; ++frame) game->Tick(1.0 / 3.0);
    game->Quit();
  }
  game.reset();
  storage.reset();
  return 0;
}
