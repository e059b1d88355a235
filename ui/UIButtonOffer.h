#pragma once
// An offer button of the HUD: the extra ball, the special ball or the speed-up. One class
// serves all three; each button uses the fields and operations of its own offer. The two
// rewarded offers ask the ad manager whether an ad is ready, ask it to show the ad and
// grant their reward themselves, at once; the special ball is bought with money.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/BallModel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Task.h"
#include "ui/PressRepriceMark.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
}  // namespace engine

class UIButtonOffer : public engine::Component {
 public:
  engine::Animator* ballOfferAnim = nullptr;
  std::shared_ptr<BallModel> ballModel;
  std::vector<std::string> SpriteSpecialBalls;  // one icon per map
  engine::Image* ImgSpecialBall = nullptr;
  engine::Button* _btn = nullptr;
  engine::Text* txtBtn = nullptr;
  engine::Text* txtPrice = nullptr;
  float SpeedMultil = 1.0f;
  float OfferCoolDown = 0.0f;   // real seconds
  float OfferLastTimes = 0.0f;  // real seconds
  int specialBallprice = 0;
  bool onSpecialBall = false;
  bool onSpeedOffer = false;

  // After a rewarded ad, one ball of the current map's highest unlocked level joins the
  // queue.
  void OnClickOfferBallButton();
  // After a rewarded ad, the speed offer's multiplier for OfferLastTimes real seconds.
  void OnClickIncreaseSpeedButton();
  // Pays the road's special price (the one on the label) and sends the special ball round
  // twice, paying back about twice that price.
  void OnClickSpecialBallButton();

  engine::Task CourtnIncreaseSpeed();
  engine::Task CourtnSpecialBall();
  engine::Task CourtnCoolDown();

  // Puts the price on the label; a change made by a press marks the frame (see
  // UIManager::PressScope), and a special-ball press later in that frame is ignored.
  void UpdateSpecialBallPrice(int price);
  void SetSpecialBallIcon();
  void SetOfferBallAnim();

 private:
  // ballModel := the catalogue cell of the current road's highest unlocked level.
  void FindHighestBallLevel();
  // A rewarded ad can be shown now; false without an ad manager.
  static bool RewardAdReady();
  // Shows the rewarded ad unless the scene runs without ads.
  static void ShowRewardAd();
  // Where the offers' frame tasks run: the HUD, whose object is never hidden. The new-ball
  // popup hides the button group, and a task on a hidden button would stop for good,
  // leaving its multiplier on and its ride unpaid.
  engine::Component& TaskOwner();
  void SetInteractable(bool interact);
  void SetLabel(std::string_view text);
  void SetTrails(bool shown);

  std::string priceText_;  // reused label text
  int ridePrice_ = 0;      // what the running special ball was bought for
  PressRepriceMark specialRepriced_;
};
