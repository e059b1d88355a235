/*
 * Prepares what surrounds a game: the platform services go into the scene before the game is
 * built, the cheat switch is applied to the built game, and the storage is closed with a message
 * for each file left unsaved.
 */
#include "app/RunSetup.h"

#include <cstdio>

#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "ui/UIManager.h"

namespace {

// Seconds of play a test ad stays on screen in a run without a player.
constexpr double kUnattendedAdSeconds = 5.0;

}  // namespace

void AddRunServices(engine::Scene& scene, const RunOptions& options, RunClock clock) {
  engine::MainThreadQueue& queue = scene.AddService<engine::MainThreadQueue>();
  engine::LocalAdService::Options ads;
  ads.mode = options.ads;
  // On the virtual clock the ad's delays follow the scene's time and it closes itself after 5
  // seconds, so a run goes on with nobody there to close it.
  if (clock == RunClock::Virtual) {
    ads.delaysOnSceneClock = true;
    ads.autoCloseSeconds = kUnattendedAdSeconds;
  }
  scene.AddService<engine::LocalAdService>(queue, ads);
  scene.AddService<engine::Calendar>().SetToday(options.today);
  scene.AddService<engine::Network>().SetForcedOffline(options.offline);
}

void ApplyRunOptions(const GameWorld& world, const RunOptions& options) {
  if (options.cheat && world.hud != nullptr) world.hud->EnableCheat();
}

// True only when Close names no unsaved file.
bool CloseStorage(engine::Storage& storage) {
  const std::vector<std::string> unsaved = storage.Close();
  for (const std::string& file : unsaved)
    std::fprintf(stderr, "pinspiral: progress could not be saved: %s; the last copy on disk is older\n",
                 file.c_str());
  return unsaved.empty();
}
