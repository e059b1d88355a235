/*
 * Sends a ball along the current road's move path and switches it off after kLaps laps. EnableInit
 * binds the path, OnEndRouteReach counts the laps, and OnDisable stops the follower.
 */
#include "road/SpecialBallControl.h"

#include "core/GameManager.h"
#include "engine/path/PathFollower.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "road/RoadManager.h"

void SpecialBallControl::EnableInit() {
  const GameManager* game = GameManager::Instance();
  if (game == nullptr || game->RoadManager() == nullptr || _follower == nullptr) return;
  // The path is set before ApplyPose, so the pose is taken on the new path.
  _follower->SetPath(game->RoadManager()->MovePath());
  _follower->follow = true;
  _follower->ApplyPose();
}

void SpecialBallControl::ForceBallToRotate() {
  if (_follower == nullptr || _follower->GetPath() == nullptr || ModelObj == nullptr) return;
  const glm::vec3 across = _follower->CurrentSample().right;
  // The turn is per call, not per second: angle 6 at time scale 2 turns by 12, and at scale 0 by
  // nothing.
  ModelObj->transform().RotateAround(transform().GetPosition(), across, angle * engine::Time::GetTimeScale());
}

void SpecialBallControl::OnEndRouteReach() {
  ++routeCount;
  if (routeCount >= kLaps) {
    // Zeroed before switching off, so the next run counts its full laps again.
    routeCount = 0;
    gameObject().SetActive(false);
  }
}

float SpecialBallControl::CalculateTimeToFinishRoute() const {
  // A zero speed returns early because it is the divisor below.
  if (_follower == nullptr || _follower->GetPath() == nullptr || _follower->followSpeed == 0.0f) return 0.0f;
  return _follower->GetPath()->CalculateLength(0.0, 1.0) / _follower->followSpeed;
}

void SpecialBallControl::OnDisable() {
  if (_follower != nullptr) _follower->follow = false;
}
