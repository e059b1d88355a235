// Feeds arbitrary bytes to the save loader as the save file. A file past the size the
// scene allows must be refused; whatever is accepted must write back to a text that reads
// again and writes the very same bytes, and must restore into the game's roads without a
// fault; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzDir.h"
#include "core/GameManager.h"
#include "core/PlayerData.h"
#include "core/VelkUtilies.h"
#include "engine/path/Path.h"
#include "engine/scene/Scene.h"
#include "engine/store/JsonSerializer.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "game/SceneLoader.h"
#include "road/RoadManager.h"

namespace {

// The real scene, built once. Restoring a road replaces its record and points and adds
// pins and balls up to a fully grown road's limits, so the scene stays bounded.
struct FuzzGame {
  fuzz_support::FuzzDir dir;
  std::unique_ptr<engine::Storage> storage;
  std::unique_ptr<engine::Scene> scene;
  GameWorld world;

  FuzzGame() {
    storage = std::make_unique<engine::Storage>(dir.Str());
    scene = std::make_unique<engine::Scene>(storage.get());
    std::string error;
    world = BuildGame(*scene, *LoadDefaultScene(&error));
    scene->Tick(1.0 / 60.0);
  }
};

void CheckRoundTrip(const PlayerData& player) {
  const std::string written = engine::ToJsonText(player);
  PlayerData again;
  std::string error;
  if (!engine::FromJsonText(written, again, &error)) {
    std::fprintf(stderr, "accepted save wrote text it refuses: %s\n%s\n", error.c_str(), written.c_str());
    std::abort();
  }
  const std::string rewritten = engine::ToJsonText(again);
  if (rewritten != written) {
    std::fprintf(stderr, "save did not round-trip:\n%s\n%s\n", written.c_str(), rewritten.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzGame game;
  const engine::Scene::Bind bound(*game.scene);
  GameManager& manager = *game.world.gameManager;
  // The file is read the way a start reads it: from the data folder, with the cap.
  game.storage->Writer().Flush();
  game.dir.Clear();
  {
    std::ofstream out(game.dir.Path() / manager.saveName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  PlayerData player;
  const engine::LoadStatus status = VelkUtilies::LoadData(manager.saveName, player, manager.MaxSaveBytes());
  if (size > manager.MaxSaveBytes() && status == engine::LoadStatus::Loaded) {
    std::fprintf(stderr, "a save of %zu bytes was read past the cap\n", size);
    std::abort();
  }
  if (status != engine::LoadStatus::Loaded) return 0;
  CheckRoundTrip(player);

  // Restore what the file holds into the roads, as a start-up load does, and use them.
  for (std::size_t i = 0; i < player.roadsUnlock.size() && i < game.world.roads.size(); ++i) {
    RoadManager& road = *game.world.roads[i];
    road.LoadRoadData(player.roadsUnlock[i]);
    road.StartGameInit();
    for (ButtonType type : {ButtonType::ADDBALL, ButtonType::ADDPIN, ButtonType::ADDROUTE, ButtonType::MERGEBALL})
      (void)road.CalcPriceCost(type);
    (void)road.CalcMapIncome();
    (void)road.MovePath()->Evaluate(0.5);
  }
  manager.PlayerSaveData.numMapUnlock = player.numMapUnlock;
  manager.ResetCameraView();
  game.scene->Tick(1.0 / 60.0);
  return 0;
}
