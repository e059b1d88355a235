#pragma once
// An offer button of the HUD: the extra ball, the special ball or the speed-up. This
// holds what the HUD reads and refreshes on every offer refresh (the special ball's
// price and icon, the extra ball's picture); the offers' clicks come with the ads.
#include <memory>
#include <string>
#include <vector>

#include "core/BallModel.h"
#include "engine/scene/Component.h"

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
  float OfferCoolDown = 0.0f;
  float OfferLastTimes = 0.0f;
  int specialBallprice = 0;
  bool onSpecialBall = false;
  bool onSpeedOffer = false;

  void UpdateSpecialBallPrice(int price);
  void SetSpecialBallIcon();
  void SetOfferBallAnim();

 private:
  // ballModel := the catalogue cell of the current road's highest unlocked level.
  void FindHighestBallLevel();
};
