#pragma once
// Builds the one scene of the game from its configuration: the camera under the view
// pivot, the sky, the game controller and one road per map.
#include <vector>

#include "game/SceneConfig.h"

namespace engine {
class Camera;
class Scene;
class Skybox;
}  // namespace engine

class GameManager;
class RoadManager;

struct GameWorld {
  GameManager* gameManager = nullptr;
  std::vector<RoadManager*> roads;
  engine::Camera* camera = nullptr;
  engine::Skybox* sky = nullptr;
};

// The configuration must have passed ValidateScene.
GameWorld BuildGame(engine::Scene& scene, const SceneConfig& config);
