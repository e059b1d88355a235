#include "ui/UIButtonOffer.h"

#include <cstdio>

#include "core/GameManager.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "road/RoadManager.h"
#include "ui/MoneyText.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIManager.h"

void UIButtonOffer::UpdateSpecialBallPrice(int price) {
  std::string text;
  if (txtPrice != nullptr) txtPrice->SetText(ui_text::Money(text, "$", price, 2));
  specialBallprice = price;
}

void UIButtonOffer::SetSpecialBallIcon() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr || ImgSpecialBall == nullptr) return;
  const int map = game->currentMapId;
  if (map >= 0 && map < static_cast<int>(SpriteSpecialBalls.size()))
    ImgSpecialBall->sprite = SpriteSpecialBalls[static_cast<std::size_t>(map)];
}

void UIButtonOffer::FindHighestBallLevel() {
  GameManager* game = GameManager::Instance();
  UIManager* hud = UIManager::Instance();
  const RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
  if (road == nullptr || hud == nullptr || hud->ballLayout == nullptr) return;
  for (UIBallTypeOnMap* cell : hud->ballLayout->ListBallType()) {
    if (cell != nullptr && static_cast<int>(cell->_ballModelUI->BType) == road->BallLevel) {
      ballModel = cell->_ballModelUI;
      return;
    }
  }
}

void UIButtonOffer::SetOfferBallAnim() {
  FindHighestBallLevel();
  if (ballModel == nullptr || ballOfferAnim == nullptr) return;
  char state[32];
  std::snprintf(state, sizeof state, "Ball%d_%d", ballModel->Map, static_cast<int>(ballModel->BType) + 1);
  ballOfferAnim->Play(state);
}
