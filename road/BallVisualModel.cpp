/*
 * Lends one visual's mesh and materials to another, and plays the merge show as a task that sleeps
 * between its steps. The show uses the scale saved by Start as its resting size, while its place
 * is read afresh at each run. It ends by restoring both, so the same object can be shown again.
 */
#include "road/BallVisualModel.h"

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "road/BallCollCheck.h"
#include "road/RoadManager.h"

void BallVisualModel::Start() { startScale = transform().GetLocalScale(); }

void BallVisualModel::TakeLook(const BallVisualModel& source) {
  if (_mesh != nullptr && source._mesh != nullptr) _mesh->sharedMesh = source._mesh->sharedMesh;
  if (_renderer != nullptr && source._renderer != nullptr) _renderer->sharedMaterials = source._renderer->sharedMaterials;
}

engine::Task BallVisualModel::ShowMergeModel(BallVisualModel* ballVisual) {
  if (ballVisual != nullptr) TakeLook(*ballVisual);
  engine::Transform& at = transform();
  startPos = at.GetPosition();
  const GameManager* game = GameManager::Instance();
  const RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
  // Without a road or a start trigger the target is the visual's own place, so it only shrinks
  // there.
  movePos = road != nullptr && road->startTrigger != nullptr ? road->startTrigger->transform().GetPosition() : startPos;
  gameObject().SetActive(true);
  constexpr float kMoveTime = 0.5f;
  co_await engine::WaitSeconds(0.1f);

  engine::TweenSystem* tweens = engine::TweenSystem::Of(scene());
  if (tweens != nullptr) tweens->PunchScale(at, startScale * 0.2f, kMoveTime, 0, 0.0f);
  // The waits, not the tweens, pace the show: 0.1 + 0.5 + 0.5 gives 1.1 seconds in all.
  co_await engine::WaitSeconds(kMoveTime);

  if (tweens != nullptr) {
    tweens->MoveTo(at, movePos, kMoveTime).SetEase(easeMove);
    tweens->ScaleTo(at, at.GetLocalScale() * 0.5f, kMoveTime);
  }
  co_await engine::WaitSeconds(kMoveTime);

  // A tween that has not quite finished would otherwise write once more after the reset
  // and leave the next show starting where this one ended.
  if (tweens != nullptr) tweens->KillTarget(&at);
  at.SetLocalScale(startScale);
  at.SetPosition(startPos);
  gameObject().SetActive(false);
}
