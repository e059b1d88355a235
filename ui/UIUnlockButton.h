#pragma once
// A priced HUD button (add ball, add pin, merge, add route, next map, previous map): it
// works out its price, shows it, swaps its look for the next-map case and pays its price
// when clicked. The HUD decides every frame whether it is interactable.
#include <string>

#include "core/GameEnums.h"
#include "engine/scene/Component.h"
#include "ui/PressRepriceMark.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

class UIUnlockButton : public engine::Component {
 public:
  engine::Text* _costToUnlock = nullptr;
  engine::Button* _btn = nullptr;
  engine::GameObject* imgLock = nullptr;
  std::string unlockedSprite;
  std::string enoughMoneySprite;
  ButtonType _buttonType = ButtonType::ADDBALL;
  int _cost = 0;
  bool isUnlock = false;

  // The current road's price for this button, with the 30 % surcharge of slime and fruit
  // maps; kept in _cost.
  int GetPriceCost();
  void SetPriceText(int price);
  // The price of unlocking the map after the current one (0 once it is unlocked), shown
  // without decimals; kept in _cost. Past map 1 the label is emptied and _cost kept.
  int GetNextMapCost();
  void SetButtonSprite(bool isUnlock);
  // The click's payment: the price last computed, which is the one on the label.
  void SubtractPlayerMoney();
  // An earlier press of this frame moved the price: the label pressed on no longer
  // stands, and the press is ignored (UIManager::PressScope).
  bool RepricedByAPress() const;

 private:
  void NoteCost(int cost);

  std::string text_;  // reused label text
  // The next map's price text_ holds (-1: none, as the empty text at the start), formatted
  // once per change.
  int textPrice_ = -1;
  // The price text last formatted, and its price: the HUD refreshes every frame and at
  // every pin touch, and a price changes far less often than that.
  std::string priceText_;
  int priceShown_ = 0;
  bool priceFormatted_ = false;
  PressRepriceMark repriced_;
};
