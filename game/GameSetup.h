#pragma once
// Builds the one scene of the game from its configuration: the engine services, the
// camera under the view pivot, the sky, the sound player, the pools and ball looks, the
// special ball, the game controller and one road per map.
#include <vector>

#include "game/SceneConfig.h"

namespace engine {
class AudioSystem;
class Button;
class LocalAdService;
class LocalAnalyticsSink;
class Camera;
class Input;
class PhysicsWorld;
class Scene;
class Skybox;
class TweenSystem;
}  // namespace engine

class AudioManager;
class GameManager;
class PoolManager;
class RoadManager;
class SpecialBallControl;
class UIManager;

struct GameWorld {
  GameManager* gameManager = nullptr;
  std::vector<RoadManager*> roads;
  engine::Camera* camera = nullptr;
  engine::Skybox* sky = nullptr;
  PoolManager* pool = nullptr;
  AudioManager* audio = nullptr;
  SpecialBallControl* specialBall = nullptr;
  engine::PhysicsWorld* physics = nullptr;
  engine::TweenSystem* tweens = nullptr;
  engine::Input* input = nullptr;
  engine::AudioSystem* sound = nullptr;
  // The run's ad network and analytics log (the summary reports what they saw).
  engine::LocalAdService* ads = nullptr;
  engine::LocalAnalyticsSink* analytics = nullptr;
  // The HUD, and the control that closes its new-ball popup.
  UIManager* hud = nullptr;
  engine::Button* popupClose = nullptr;
};

// The balls' layer: the queue probe looks for balls on it.
inline constexpr int kBallLayer = 8;

struct BuildOptions {
  // The work the first frame does not need (the sounds' samples, the ball meshes of the
  // skins map 0 does not show) is left to the frames after it (game/DeferredStart.h): a
  // window's start-up. The game plays the same either way.
  bool deferUnseen = false;
};

// The configuration must have passed ValidateScene. Services the scene already has (an
// audio system with a real back-end, say) are used as they are; missing ones are added.
GameWorld BuildGame(engine::Scene& scene, const SceneConfig& config, const BuildOptions& options = {});
