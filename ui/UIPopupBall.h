#pragma once
// The new-ball popup: shown when a merge reaches a level for the first time, with the
// ball and its income. The action buttons hide while it is open.
#include <memory>

#include "core/BallModel.h"
#include "engine/scene/Component.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

class UIPopupBall : public engine::Component {
 public:
  std::shared_ptr<BallModel> _ballModel;
  engine::Animator* _ballAnim = nullptr;
  engine::Text* _txtBallIncome = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  // Shows the level being unlocked (the road's BallLevel + 1: the road stores the new
  // level only after the popup opens).
  void OnPopupShow();
  // The popup's close control.
  void Close();
};
