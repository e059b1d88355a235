#include "ui/UIBallLayout.h"

#include <algorithm>
#include <iterator>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIManager.h"
#include "ui/UIPopupBall.h"

void UIBallLayout::SetLstBallUI() {
  GameManager* game = GameManager::Instance();
  const RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
  const int shownMap = road != nullptr ? road->roadModel.Map : map;
  for (std::size_t i = 0; i < _lstBallUI.size(); ++i)
    if (_lstBallUI[i] != nullptr) _lstBallUI[i]->SetModelUI(static_cast<int>(i), shownMap, _lstSprtieBallType);
}

void UIBallLayout::FindBallsOnMap() {
  GameManager* game = GameManager::Instance();
  const RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
  if (road == nullptr) return;
  // The cell of each level; two cells of one level (never built so) take the slow way.
  UIBallTypeOnMap* ofLevel[kBallLevelCount] = {};
  bool plain = true;
  for (UIBallTypeOnMap* cell : _lstBallUI) {
    if (cell == nullptr) continue;
    const int level = static_cast<int>(cell->_ballModelUI->BType);
    if (level < 0 || level >= kBallLevelCount || ofLevel[level] != nullptr) plain = false;
    else ofLevel[level] = cell;
  }
  if (!plain) {
    collectedRoad_ = nullptr;
    for (UIBallTypeOnMap* cell : _lstBallUI)
      if (cell != nullptr) cell->FindBallTypeOnMap();
    return;
  }
  // Each cell's list follows from the balls in road order, their levels (set only by
  // SetBallModel) and which cell has which level: all as last time, the lists and the
  // counts shown from them stand.
  const std::vector<BallControl*>& onMap = road->BallsOnMap();
  const std::uint64_t writes = BallControl::ModelWrites();
  if (collectedRoad_ == road && collectedWrites_ == writes && collectedBalls_.size() == onMap.size() &&
      std::equal(onMap.begin(), onMap.end(), collectedBalls_.begin()) &&
      std::equal(std::begin(ofLevel), std::end(ofLevel), collectedCells_.begin(), collectedCells_.end()))
    return;
  collectedRoad_ = road;
  collectedWrites_ = writes;
  collectedBalls_.assign(onMap.begin(), onMap.end());
  collectedCells_.assign(std::begin(ofLevel), std::end(ofLevel));
  for (UIBallTypeOnMap* cell : _lstBallUI)
    if (cell != nullptr) cell->balls.clear();
  for (BallControl* ball : onMap) {
    if (ball == nullptr) continue;
    const int level = static_cast<int>(ball->GetBallModel().BType);
    if (level >= 0 && level < kBallLevelCount && ofLevel[level] != nullptr) ofLevel[level]->balls.push_back(ball);
  }
  for (UIBallTypeOnMap* cell : _lstBallUI)
    if (cell != nullptr) cell->BallsCollected();
}

int UIBallLayout::UnlockUIModel(BallModelType btype, int level) {
  for (UIBallTypeOnMap* cell : _lstBallUI) {
    if (cell == nullptr || cell->_ballModelUI->BType != btype) continue;
    if (cell->_isUnlock) return level;
    cell->_isUnlock = true;
    if (UIManager* hud = UIManager::Instance(); hud != nullptr && hud->popupBall != nullptr)
      hud->popupBall->gameObject().SetActive(true);
    return static_cast<int>(cell->_ballModelUI->BType);
  }
  // No cell for the level: nothing to unlock, the road keeps its level.
  return level;
}
