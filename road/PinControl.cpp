#include "road/PinControl.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

glm::vec3 PinControl::LabelStart() const {
  glm::vec3 start = canvas != nullptr ? canvas->transform().GetPosition() : glm::vec3(0.0f);
  // Balls come past a pin faster than its labels rise out of each other's way: a label
  // still within a line of the pin has the next one start a line below it, so they rise
  // as a column instead of printing over each other ("$$25"). The last label counts only
  // while it is still this pin's (the pool hands labels round).
  if (lastLabel_ != nullptr && lastLabel_->gameObject().activeSelf()) {
    const glm::vec3 last = lastLabel_->transform().GetPosition();
    if (std::abs(last.x - start.x) < 1e-3f && std::abs(last.z - start.z) < 1e-3f && last.y < start.y + kLabelLine)
      start.y = last.y - kLabelLine;
  }
  return start;
}

void PinControl::ShowIncome(engine::RectTransform& rect) {
  engine::Transform& label = rect.transform();
  label.SetPosition(LabelStart());
  lastLabel_ = &rect;
  if (engine::TweenSystem* tweens = engine::TweenSystem::Of(scene())) {
    tweens->MoveYTo(label, label.GetPosition().y + kLabelRise, kLabelSeconds);
    engine::Transform* labelTransform = &label;
    // It fades as it shrinks, so its last frames leave no speck in the sky.
    engine::Text* text = rect.gameObject().GetComponent<engine::Text>();
    if (text != nullptr) {
      text->color.w = 1.0f;
      tweens->FloatTo(&text->color.w, 0.0f, kLabelSeconds * 0.8f);
    }
    tweens->ScaleTo(label, glm::vec3(kLabelEndScale), kLabelSeconds).OnComplete([labelTransform, text] {
      labelTransform->SetLocalScale(glm::vec3(1.0f));
      if (text != nullptr) text->color.w = 1.0f;
      // Switched off, the label is free again in the money-label pool.
      labelTransform->gameObject().SetActive(false);
    });
  }
}

engine::Task PinControl::LookAtCam(engine::RectTransform* rect) {
  engine::Transform& label = rect->transform();
  while (rect->gameObject().activeSelf()) {
    if (GameManager* game = GameManager::Instance(); game != nullptr && game->transfMergePos != nullptr)
      label.LookAt(game->LabelLookTarget());
    co_await engine::NextFrame();
  }
}

void PinControl::OnDisable() { StopAllTasks(); }
