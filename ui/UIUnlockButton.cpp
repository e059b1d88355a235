#include "ui/UIUnlockButton.h"

#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "road/RoadManager.h"
#include "ui/MoneyText.h"
#include "ui/UIManager.h"

namespace {

// Slime and fruit maps charge more for everything bought with a priced button. A price
// the surcharge pushes past the 32-bit range sticks at the top instead of wrapping.
constexpr double kThemeSurcharge = 1.3;
constexpr int kMap1UnlockPrice = 8000000;
constexpr int kMap2UnlockPrice = 200000000;

}  // namespace

int UIUnlockButton::GetPriceCost() {
  GameManager* game = GameManager::Instance();
  RoadManager* road = game != nullptr ? game->RoadManager() : nullptr;
  int price = road != nullptr ? road->CalcPriceCost(_buttonType) : 0;
  if (road != nullptr && (road->themeSkin == ThemeSkin::SLIME || road->themeSkin == ThemeSkin::FRUIT))
    price = IntMath::SaturatingToInt(static_cast<double>(price) * kThemeSurcharge);
  NoteCost(price);
  return price;
}

void UIUnlockButton::SetPriceText(int price) {
  if (_costToUnlock == nullptr) return;
  if (!priceFormatted_ || price != priceShown_) {
    ui_text::Money(priceText_, "$", price, 2);
    priceShown_ = price;
    priceFormatted_ = true;
  }
  // The label may have been given another text ("MAX") since.
  if (_costToUnlock->GetText() != priceText_) _costToUnlock->SetText(priceText_);
}

int UIUnlockButton::GetNextMapCost() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return _cost;
  const bool nextUnlocked = game->CheckMapUnlocked();
  int price = -1;
  if (game->currentMapId == 0) price = kMap1UnlockPrice;
  if (game->currentMapId == 1) price = kMap2UnlockPrice;
  if (price >= 0) NoteCost(nextUnlocked ? 0 : price);
  // The text shows the price of a locked next map and nothing otherwise; the HUD asks
  // every frame, so it is formatted only when that changes.
  const int shownPrice = price >= 0 && !nextUnlocked ? price : -1;
  if (shownPrice != textPrice_) {
    text_.clear();
    if (shownPrice >= 0) ui_text::Money(text_, "$", shownPrice, 0);
    textPrice_ = shownPrice;
  }
  if (_costToUnlock != nullptr) _costToUnlock->SetText(text_);
  return _cost;
}

void UIUnlockButton::SetButtonSprite(bool unlocked) {
  if (imgLock != nullptr) imgLock->SetActive(!unlocked);
  if (_btn != nullptr && _btn->image != nullptr) _btn->image->sprite = unlocked ? unlockedSprite : enoughMoneySprite;
}

void UIUnlockButton::NoteCost(int cost) {
  repriced_.Note(_cost, cost);
  _cost = cost;
}

bool UIUnlockButton::RepricedByAPress() const { return repriced_.RepricedByAPress(); }

void UIUnlockButton::SubtractPlayerMoney() {
  using Purchase = PurchaseKind;
  Purchase kind = Purchase::Map;  // the map buttons
  switch (_buttonType) {
    case ButtonType::ADDBALL: kind = Purchase::Ball; break;
    case ButtonType::ADDPIN: kind = Purchase::Pin; break;
    case ButtonType::MERGEBALL: kind = Purchase::Merge; break;
    case ButtonType::ADDROUTE: kind = Purchase::Loop; break;
    case ButtonType::SPECIALBALL: kind = Purchase::Special; break;
    case ButtonType::NEXTMAP:
    case ButtonType::PREVIOUSMAP: break;
  }
  if (UIManager* hud = UIManager::Instance()) hud->SubtractMoney(_cost, kind);
}
