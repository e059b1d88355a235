#pragma once
// The special bonus ball: sent twice around the current road by the special-ball offer,
// rolling as it goes, then it switches itself off.
#include <array>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
class PathFollower;
}  // namespace engine

class SpecialBallControl : public engine::Component {
 public:
  static constexpr int kLaps = 2;

  engine::PathFollower* _follower = nullptr;
  engine::GameObject* ModelObj = nullptr;
  float angle = 6.0f;
  int routeCount = 0;
  std::array<engine::Material*, 3> materials{};
  engine::MeshRenderer* renderer = nullptr;

  // Binds the follower to the current road's move path and starts it rolling from
  // wherever it stands.
  void EnableInit();
  void ForceBallToRotate();
  void OnEndRouteReach();
  // Seconds one lap takes at the follower's speed (0 without a path).
  float CalculateTimeToFinishRoute() const;

  void OnDisable() override;
};
