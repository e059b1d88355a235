/*
 * Keeps one catalogue cell in step with the current road. SetModelUI rewrites the model and
 * picture but no label; the labels and the lock follow in LoadModelUI, which runs on enabling.
 * Between loads only the ball list and its count are refreshed.
 */
#include "ui/UIBallTypeOnMap.h"

#include <cstdint>
#include <cstdio>

#include "core/EconomyData.h"
#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "services/VelkGameCore.h"

namespace {

RoadManager* MapRoad() {
  GameManager* game = GameManager::Instance();
  return game != nullptr ? game->RoadManager() : nullptr;
}

}  // namespace

void UIBallTypeOnMap::OnEnable() { LoadModelUI(); }

// The model is changed in place, so a holder of the same pointer, such as UIButtonOffer's
// ballModel, sees the new values too.
void UIBallTypeOnMap::SetModelUI(int level, int map, const std::vector<std::string>& sprites) {
  _ballModelUI->Map = map;
  _ballModelUI->BType = static_cast<BallModelType>(level);
  // Reads the model, so Map and BType must be set first.
  _ballModelUI->Income = EconomyData::GetBallIncome(*_ballModelUI);
  // Widened before multiplying, so a large map cannot overflow int. Map 2, level 3 gives 2 * 8 + 3
  // = 19.
  const std::int64_t index = static_cast<std::int64_t>(map) * kBallLevelCount + level;
  if (_spriteModel != nullptr && index >= 0 && index < static_cast<std::int64_t>(sprites.size()))
    _spriteModel->sprite = sprites[static_cast<std::size_t>(index)];
}

void UIBallTypeOnMap::FindBallTypeOnMap() {
  RoadManager* road = MapRoad();
  // Without a road the previous list and count stay.
  if (road == nullptr) return;
  balls.clear();
  for (BallControl* ball : road->BallsOnMap())
    if (ball != nullptr && ball->GetBallModel().BType == _ballModelUI->BType) balls.push_back(ball);
  // The HUD collects every frame, so the count follows every ball that joins or leaves
  // the road (bought, granted, merged, dropped, another map's); it is written only when
  // it changes.
  BallsCollected();
}

void UIBallTypeOnMap::BallsCollected() {
  if (static_cast<int>(balls.size()) != currentNum) ShowCount();
}

void UIBallTypeOnMap::ShowCount() {
  currentNum = static_cast<int>(balls.size());
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", currentNum);
  if (_numOfBallType != nullptr) _numOfBallType->SetText(buffer);
}

void UIBallTypeOnMap::CheckUnlock() {
  RoadManager* road = MapRoad();
  // BallLevel 3 unlocks levels 0 to 3; without a road the cell is locked.
  const bool unlocked = road != nullptr && road->BallLevel >= static_cast<int>(_ballModelUI->BType);
  _isUnlock = unlocked;
  if (_spriteModel != nullptr) _spriteModel->enabled = unlocked;
  if (_numOfBallType != nullptr && _numOfBallType->transform().GetParent() != nullptr)
    _numOfBallType->transform().GetParent()->gameObject().SetActive(unlocked);
  if (_lockModel != nullptr) _lockModel->SetActive(!unlocked);
}

void UIBallTypeOnMap::LoadModelUI() {
  CheckUnlock();
  FindBallTypeOnMap();
  // Needed even after the collection, which skips the label when the count is unchanged: a new
  // cell with no balls has 0 on both sides.
  ShowCount();
  char buffer[32];
  const int level = static_cast<int>(_ballModelUI->BType);
  std::snprintf(buffer, sizeof buffer, "Level %d", level + 1);
  if (_ballLevel != nullptr) _ballLevel->SetText(buffer);
  if (_income != nullptr) _income->SetText(VelkCore::VelkGameCore::ConvertLongNumToMoneyText(_ballModelUI->Income, 2));
  // Levels count from 0 but state names from 1: map 1, level 0 plays "Ball1_1".
  std::snprintf(buffer, sizeof buffer, "Ball%d_%d", _ballModelUI->Map, level + 1);
  if (_spriteAnim != nullptr) _spriteAnim->Play(buffer);
}
