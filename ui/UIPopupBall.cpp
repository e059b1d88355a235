/*
 * Finds the ball one level above the road's and shows its animation and income while the HUD's
 * button group is hidden. Enabling runs the lookup through the HUD's ball layout, then hides the
 * group; disabling shows it again. The HUD and the game are fetched anew on each call, and a
 * missing one skips the step that needs it.
 */
#include "ui/UIPopupBall.h"

#include <cstdio>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Text.h"
#include "road/RoadManager.h"
#include "ui/MoneyText.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIManager.h"

void UIPopupBall::OnEnable() {
  OnPopupShow();
  if (UIManager* hud = UIManager::Instance(); hud != nullptr && hud->buttonGroup != nullptr)
    hud->buttonGroup->SetActive(false);
}

void UIPopupBall::OnDisable() {
  if (UIManager* hud = UIManager::Instance(); hud != nullptr && hud->buttonGroup != nullptr)
    hud->buttonGroup->SetActive(true);
}

void UIPopupBall::OnPopupShow() {
  UIManager* hud = UIManager::Instance();
  GameManager* game = GameManager::Instance();
  const RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
  if (hud == nullptr || hud->ballLayout == nullptr || road == nullptr) return;
  // The road stores its new level after the popup opens, so the level shown is one up.
  const int level = road->BallLevel + 1;
  for (UIBallTypeOnMap* cell : hud->ballLayout->ListBallType()) {
    if (cell == nullptr || static_cast<int>(cell->_ballModelUI->BType) != level) continue;
    _ballModel = cell->_ballModelUI;
    break;
  }
  if (_ballModel == nullptr) return;
  char state[32];
  // The second number is one above BType: with BallLevel 3 the level is 4, and a ball of map 0
  // plays "Ball0_5".
  std::snprintf(state, sizeof state, "Ball%d_%d", _ballModel->Map, static_cast<int>(_ballModel->BType) + 1);
  if (_ballAnim != nullptr) _ballAnim->Play(state);
  if (_txtBallIncome != nullptr)
  {
    std::string text;
    _txtBallIncome->SetText(ui_text::Money(text, "+$", _ballModel->Income, 0));
  }
}

// Deactivating the object leads to OnDisable, which brings the button group back.
void UIPopupBall::Close() { gameObject().SetActive(false); }
