#pragma once
// One cell of the ball catalogue: a level's picture and animation, its level number, the
// income of one such ball, how many roll on the road, or a lock. Every frame it also
// collects the current road's balls of its level, which the road's merge check reads,
// and its count follows what it collected.
#include <memory>
#include <string>
#include <vector>

#include "core/BallModel.h"
#include "engine/scene/Component.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace engine

class BallControl;

class UIBallTypeOnMap : public engine::Component {
 public:
  engine::Image* _spriteModel = nullptr;
  engine::Animator* _spriteAnim = nullptr;
  engine::GameObject* _lockModel = nullptr;
  engine::Text* _numOfBallType = nullptr;
  engine::Text* _ballLevel = nullptr;
  engine::Text* _income = nullptr;
  std::shared_ptr<BallModel> _ballModelUI = std::make_shared<BallModel>();
  bool _isUnlock = false;
  std::vector<BallControl*> balls;
  // The count the label shows.
  int currentNum = 0;

  void OnEnable() override;

  // Rewrites the cell's model for a level and map; the picture is sprites[map * 8 + level]
  // when the list has that entry (the catalogue's sprite order), else it stays.
  void SetModelUI(int level, int map, const std::vector<std::string>& sprites);
  // Refills balls with the current road's balls of this level, in road order, and shows
  // their number when it changed.
  void FindBallTypeOnMap();
  // The same for balls already collected by the caller (UIBallLayout, one pass for every
  // cell): shows their number when it changed.
  void BallsCollected();
  // Lock state, balls, and every label; plays the "Ball{map}_{level}" state.
  void LoadModelUI();

 private:
  void CheckUnlock();
  void ShowCount();
};
