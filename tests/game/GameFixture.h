#pragma once
// The real game scene, built by the game's own set-up in a temporary data directory.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "game/SceneLoader.h"
#include "support/TestSupport.h"

class GameRun {
 public:
  // Builds the scene and runs its first frame (the game controller's start).
  // beforeBuild may add configured services (an ad back-end, a fixed day) as a run of
  // the app does before the game is built.
  explicit GameRun(const std::string& dataDir, std::optional<SceneConfig> config = std::nullopt,
                   const std::function<void(engine::Scene&)>& beforeBuild = {}, const BuildOptions& build = {}) {
    std::string error;
    if (!config) config = LoadDefaultScene(&error);
    EXPECT_TRUE(config.has_value()) << error;
    storage = std::make_unique<engine::Storage>(dataDir);
    scene = std::make_unique<engine::Scene>(storage.get());
    bind = std::make_unique<engine::Scene::Bind>(*scene);
    if (beforeBuild) beforeBuild(*scene);
    world = BuildGame(*scene, *config, build);
    scene->Tick(1.0 / 60.0);
  }
  ~GameRun() {
    scene->Quit();
    bind.reset();
    scene.reset();
    storage.reset();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene->Tick(1.0 / 60.0);
  }

  std::unique_ptr<engine::Storage> storage;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<engine::Scene::Bind> bind;
  GameWorld world;
};
