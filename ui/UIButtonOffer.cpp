#include "ui/UIButtonOffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "road/SpecialBallControl.h"
#include "services/GoogleAdmobManager.h"
#include "services/VelkGameCore.h"
#include "ui/MoneyText.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kOfferMoneyKey = "Money";
constexpr const char* kSpeedReady = "SPEED";
constexpr const char* kSpecialReady = "OFFER";

RoadManager* OfferRoad() {
  GameManager* game = GameManager::Instance();
  return game != nullptr ? game->RoadManager() : nullptr;
}

}  // namespace

bool UIButtonOffer::RewardAdReady() {
  const GoogleAdmobManager* ads = GoogleAdmobManager::Instance();
  return ads != nullptr && ads->IsRewardAdReady();
}

void UIButtonOffer::ShowRewardAd() {
  const GameManager* game = GameManager::Instance();
  if (game != nullptr && game->debugAdsMode) return;
  if (GoogleAdmobManager* ads = GoogleAdmobManager::Instance()) ads->ShowRewardedAd();
}

engine::Component& UIButtonOffer::TaskOwner() {
  UIManager* hud = UIManager::Instance();
  if (hud != nullptr && hud->IsActive()) return *hud;
  return *this;
}

void UIButtonOffer::SetInteractable(bool interact) {
  if (_btn != nullptr) _btn->interactable = interact;
}

// The countdowns rewrite the label every frame: TimerCountShow's few characters stay in
// the string's own small buffer and the label keeps its capacity, so nothing allocates.
void UIButtonOffer::SetLabel(std::string_view text) {
  if (txtBtn != nullptr) txtBtn->SetText(text);
}

void UIButtonOffer::SetTrails(bool shown) {
  RoadManager* road = OfferRoad();
  if (road == nullptr) return;
  for (BallControl* ball : road->BallsOnMap())
    if (ball != nullptr) ball->ShowTrail(shown);
}

void UIButtonOffer::OnClickOfferBallButton() {
  UIManager* hud = UIManager::Instance();
  RoadManager* road = OfferRoad();
  if (road == nullptr) return;
  // A full road could not take the ball, so the player would watch an ad for nothing:
  // the road is asked first (IsMaxBall also refreshes its count), and no ad is shown.
  if (road->IsMaxBall()) {
    if (hud != nullptr) TaskOwner().StartTask(hud->CourtnRoadFullMessage());
    return;
  }
  if (!RewardAdReady()) {
    if (hud != nullptr) TaskOwner().StartTask(hud->CourtnWaitForAdsMessage());
    return;
  }
  ShowRewardAd();
  FindHighestBallLevel();
  if (ballModel != nullptr) {
    road->AddBallToQueueList(ballModel, nullptr, false);
    road->grantedBallCount = IntMath::SaturatingAdd(road->grantedBallCount, 1);
    if (GameManager* game = GameManager::Instance()) ++game->offersUsed.extraBall;
  }
}

void UIButtonOffer::OnClickIncreaseSpeedButton() {
  // The button is not interactable while the speed runs; a second run would end the
  // first one's multiplier early.
  if (onSpeedOffer) return;
  if (!RewardAdReady()) {
    if (UIManager* hud = UIManager::Instance()) TaskOwner().StartTask(hud->CourtnWaitForAdsMessage());
    return;
  }
  ShowRewardAd();
  TaskOwner().StartTask(CourtnIncreaseSpeed());
}

engine::Task UIButtonOffer::CourtnIncreaseSpeed() {
  float timer = OfferLastTimes;
  SetInteractable(false);
  onSpeedOffer = true;
  if (GameManager* game = GameManager::Instance()) {
    ++game->offersUsed.speed;
    game->speedOfferMultil = game->speedOffer;
    game->onBallSpeedChange.Invoke();
  }
  SetTrails(true);
  // Real time: the offer itself raises the time scale, and must not shorten itself.
  while (timer > 0.0f) {
    timer -= engine::Time::UnscaledDeltaTime();
    SetLabel(VelkCore::VelkGameCore::TimerCountShow(timer));
    co_await engine::EndOfFrame();
  }
  co_await engine::NextFrame();
  SetLabel(kSpeedReady);
  SetInteractable(true);
  onSpeedOffer = false;
  if (GameManager* game = GameManager::Instance()) {
    game->speedOfferMultil = 1.0f;
    game->onBallSpeedChange.Invoke();
  }
  // A tap speed-up that still runs keeps the trails; it switches them off at its end.
  RoadManager* road = OfferRoad();
  if (road != nullptr && road->speedOn) co_return;
  SetTrails(false);
}

void UIButtonOffer::OnClickSpecialBallButton() {
  GameManager* game = GameManager::Instance();
  UIManager* hud = UIManager::Instance();
  RoadManager* road = OfferRoad();
  if (game == nullptr || hud == nullptr || road == nullptr || game->SpecialBall == nullptr || onSpecialBall) return;
  // An earlier press of this frame (a map switch) moved the price off the label pressed.
  if (specialRepriced_.RepricedByAPress()) return;
  // One figure for the label, the charge and the ride's pay-out: the price on the label
  // the player pressed. The label follows the road's price every frame, but a ball that
  // joins the road in a frame's tasks moves the price before the label catches up, and a
  // click comes first in the next frame: the press buys at the price it was made on.
  if (engine::PlayerPrefs::GetInt(kOfferMoneyKey, 0) < specialBallprice) return;
  game->SpecialBall->gameObject().SetActive(true);
  game->SpecialBall->EnableInit();
  hud->SubtractMoney(specialBallprice, PurchaseKind::Special);
  ridePrice_ = specialBallprice;
  TaskOwner().StartTask(CourtnSpecialBall());
}

engine::Task UIButtonOffer::CourtnSpecialBall() {
  GameManager* game = GameManager::Instance();
  SpecialBallControl* ball = game != nullptr ? game->SpecialBall : nullptr;
  if (ball == nullptr) co_return;
  float remaining = 2.0f * ball->CalculateTimeToFinishRoute();
  SetInteractable(false);
  onSpecialBall = true;
  // Twice the price paid, spread over the two laps in equal shares sized by this frame's
  // time; each share is rounded up, so the total is a little more.
  const int price = ridePrice_;
  const float twice = static_cast<float>(2 * static_cast<std::int64_t>(price));
  const float step = remaining > 0.0f ? engine::Time::DeltaTime() * twice / remaining : 0.0f;
  const std::int64_t share = IntMath::SaturatingToInt(std::ceil(static_cast<double>(step)));
  // Rounded up every frame, a small price would pay a unit a frame, far more than twice
  // itself (a $6 ball paid some $1,200 over two laps at 60 frames a second); the shares
  // stop once twice the price is in.
  std::int64_t owed = 2 * static_cast<std::int64_t>(price);
  while (remaining > 0.0f) {
    remaining -= engine::Time::DeltaTime();
    SetLabel(VelkCore::VelkGameCore::TimerCountShow(remaining));
    ball->ForceBallToRotate();
    const std::int64_t pay = std::min(share, owed);
    owed -= pay;
    const std::int64_t money = engine::PlayerPrefs::GetInt(kOfferMoneyKey, 0);
    const int after = IntMath::SaturateToInt32(money + pay);
    engine::PlayerPrefs::SetInt(kOfferMoneyKey, after);
    game->moneyFlows.special += after - money;
    co_await engine::EndOfFrame();
  }
  co_await engine::NextFrame();
  ball->gameObject().SetActive(false);
  UIManager::_OnUpdateSpecialBallPrice.Invoke();
  TaskOwner().StartTask(CourtnCoolDown());
}

engine::Task UIButtonOffer::CourtnCoolDown() {
  float cooldown = OfferCoolDown;
  while (cooldown > 0.0f) {
    cooldown -= engine::Time::UnscaledDeltaTime();
    SetLabel(VelkCore::VelkGameCore::TimerCountShow(cooldown));
    co_await engine::EndOfFrame();
  }
  co_await engine::NextFrame();
  SetLabel(kSpecialReady);
  SetInteractable(true);
  onSpecialBall = false;
}

void UIButtonOffer::UpdateSpecialBallPrice(int price) {
  specialRepriced_.Note(specialBallprice, price);
  if (txtPrice != nullptr) txtPrice->SetText(ui_text::Money(priceText_, "$", price, 2));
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
