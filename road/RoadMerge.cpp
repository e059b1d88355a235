// Merging: three balls of one level on the road become one ball of the next level. The
// three are pulled together, shaken and hidden, the new level's look flies to the start
// of the road, and about 3 s of scaled time after the press the new ball enters the
// queue, from which it drops onto the road like any other.
#include <algorithm>
#include <array>
#include <vector>

#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "road/BallControl.h"
#include "road/BallVisualModel.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "services/AudioManager.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIManager.h"

namespace {

constexpr std::size_t kMergeCount = 3;
// Each stage of the merge lasts this long in scaled time, so a speed-up shortens it.
constexpr float kStageSeconds = 1.0f;
constexpr float kGatherSeconds = 1.5f;
constexpr float kMergeScale = 2.0f;

void Play(EAudioType type) {
  if (AudioManager* audio = AudioManager::ADInstance()) audio->PlayAudioByType(type);
}

// The look of level L on map M is entry M × 8 + L of the pool's visual models.
int MergeVisualIndex(const BallModel& model) { return model.Map * kBallLevelCount + static_cast<int>(model.BType); }

// How the three look while they merge, on their pictures alone (the balls themselves keep
// the places the merge gives them): side by side across the view, a grown ball's width
// apart, and lifted by what they grew, so they neither sink into the road nor into each
// other. The offset is in the ball's scaled space, so it grows with the ball.
void SetMergeLook(BallControl& ball, glm::vec3 worldOffset) {
  const glm::vec3 local = glm::inverse(ball.transform().GetRotation()) * worldOffset / kMergeScale;
  for (BallVisualModel* visual : ball.ballVisuals)
    if (visual != nullptr) visual->transform().SetLocalPosition(local);
}

void SpreadMergeLooks(const std::vector<BallControl*>& balls, float radius) {
  const engine::Camera* camera = engine::Camera::Main();
  const glm::vec3 across = camera != nullptr ? camera->transform().Right() : glm::vec3(1.0f, 0.0f, 0.0f);
  const float step = 2.0f * radius * kMergeScale * 1.05f;
  const float middle = (static_cast<float>(balls.size()) - 1.0f) * 0.5f;
  // In their order across the view, so that none has to pass another on the way in.
  std::array<BallControl*, kMergeCount> order{};
  const std::size_t count = std::min(balls.size(), kMergeCount);
  std::copy_n(balls.begin(), count, order.begin());
  const auto along = [&across](const BallControl* b) { return glm::dot(b->transform().GetPosition(), across); };
  for (std::size_t i = 1; i < count; ++i)
    for (std::size_t j = i; j > 0 && along(order[j]) < along(order[j - 1]); --j) std::swap(order[j], order[j - 1]);
  for (std::size_t i = 0; i < count; ++i)
    SetMergeLook(*order[i], across * (step * (static_cast<float>(i) - middle)) +
                                glm::vec3(0.0f, radius * (kMergeScale - 1.0f), 0.0f));
}

}  // namespace

bool RoadManager::CheckMergePossible() {
  _mergeBalls.clear();
  canMerge = false;
  if (_ballsOnMap.size() < kMergeCount) return false;
  const UIManager* hud = UIManager::Instance();
  if (hud == nullptr || hud->ballLayout == nullptr) return false;
  // Every qualifying level replaces the list, so the highest one wins, with all its balls.
  for (const UIBallTypeOnMap* cell : hud->ballLayout->ListBallType()) {
    if (cell == nullptr || !cell->_isUnlock || cell->balls.size() < kMergeCount || cell->_ballModelUI == nullptr ||
        cell->_ballModelUI->BType == BallModelType::LEVEL8)
      continue;
    _mergeBalls.assign(cell->balls.begin(), cell->balls.end());
  }
  canMerge = _mergeBalls.size() >= kMergeCount;
  return canMerge;
}

void RoadManager::MergeBall() {
  if (onMerge) return;
  // The candidates come from the HUD's last refresh. A button press arrives at the start
  // of the next frame, and in between a candidate may have finished its lap into the
  // queue: merging it would leave a pooled ball in the queue.
  std::erase_if(_mergeBalls, [this](const BallControl* ball) {
    return std::find(_ballsOnMap.begin(), _ballsOnMap.end(), ball) == _ballsOnMap.end();
  });
  if (_mergeBalls.size() < kMergeCount) return;
  Play(EAudioType::Merge);
  std::vector<BallControl*> merging(_mergeBalls.begin(), _mergeBalls.begin() + kMergeCount);
  StartTask(CourtMergeBall(merging));
  onFollow = true;
  StartTask(CourtnBallsFollow(std::move(merging), kGatherSeconds));
  GameManager* game = GameManager::Instance();
  if (game != nullptr && !game->PlayerSaveData.mergeGuide) {
    HideHandGuide();
    game->PlayerSaveData.mergeGuide = true;
    game->SavePlayerData();
  }
}

engine::Task RoadManager::CourtMergeBall(std::vector<BallControl*> numOfMerge) {
  if (numOfMerge.empty()) co_return;
  onMerge = true;
  engine::TweenSystem* tweens = engine::TweenSystem::Of(scene());
  for (BallControl* ball : numOfMerge) {
    ball->IsPhysicsMode(false);
    if (tweens != nullptr) tweens->ScaleTo(ball->transform(), glm::vec3(kMergeScale), kStageSeconds);
  }
  const auto* sphere = dynamic_cast<const engine::SphereCollider*>(numOfMerge.front()->_ballColl);
  SpreadMergeLooks(numOfMerge, sphere != nullptr ? sphere->GetRadius() : 0.35f);
  RemoveBallOnMap(numOfMerge);
  mergingBalls_ = numOfMerge;
  for (const BallControl* ball : numOfMerge) std::erase(_mergeBalls, ball);
  const BallModel& first = numOfMerge.front()->GetBallModel();
  _ballModelToMerge->Map = first.Map;
  // Candidates are never of the last level; the clamp only keeps a stray call in range.
  _ballModelToMerge->BType =
      static_cast<BallModelType>(std::min(static_cast<int>(first.BType) + 1, kBallLevelCount - 1));
  _onCheckButtonEvent.Invoke();
  co_await engine::WaitSeconds(kStageSeconds);

  for (BallControl* ball : numOfMerge) {
    ball->ShowTrail(false);
    if (tweens == nullptr) continue;
    tweens->ShakePosition(ball->transform(), 0.9f, 1.0f, 20, 90.0f, true)
        .SetEase(engine::Ease::InBounce)
        .OnComplete([ball] { ball->gameObject().SetActive(false); });
  }
  co_await engine::WaitSeconds(kStageSeconds);

  Play(EAudioType::MergeFx);
  if (_vfxMerge != nullptr) _vfxMerge->SetActive(true);
  CheckBallLevelUnlock(_ballModelToMerge->BType);
  PoolManager* pool = PoolManager::Instance();
  if (mergeBallModelShow != nullptr && pool != nullptr)
    StartTask(mergeBallModelShow->ShowMergeModel(pool->GetBallVisualData(MergeVisualIndex(*_ballModelToMerge))));
  co_await engine::WaitSeconds(kStageSeconds);

  if (_vfxMerge != nullptr) _vfxMerge->SetActive(false);
  for (BallControl* ball : numOfMerge) {
    // A tween still running would move or hide the ball after the pool hands it out.
    if (tweens != nullptr) tweens->KillTarget(&ball->transform());
    SetMergeLook(*ball, glm::vec3(0.0f));
    ball->IsPhysicsMode(true);
    if (pool != nullptr) pool->PutBackToBallPool(ball);
  }
  mergeBallCount = IntMath::SaturatingAdd(mergeBallCount, 1);
  mergingBalls_.clear();
  AddBallToQueueList(_ballModelToMerge, nullptr, true);
  onMerge = false;
}

void RoadManager::CheckBallLevelUnlock(BallModelType btype) {
  const UIManager* hud = UIManager::Instance();
  if (hud == nullptr || hud->ballLayout == nullptr) return;
  // The catalogue answers from its cells' lock states, which it loads for the map shown at
  // the time; a stale cell must not take back a level this road has already reached.
  BallLevel = std::max(BallLevel, hud->ballLayout->UnlockUIModel(btype, BallLevel));
}

void RoadManager::RemoveBallOnMap(const std::vector<BallControl*>& balls) {
  for (const BallControl* ball : balls) std::erase(_ballsOnMap, ball);
}

void RoadManager::ResetBallMergeModel() {
  _ballModelToMerge = std::make_shared<BallModel>();
  _ballModelToMerge->Map = roadModel.Map;
  _ballModelToMerge->BType = BallModelType::LEVEL1;
}
