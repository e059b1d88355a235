#include "road/PinControl.h"

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

void PinControl::ShowIncome(engine::RectTransform& rect) {
  engine::Transform& label = rect.transform();
  if (canvas != nullptr) label.SetPosition(canvas->transform().GetPosition());
  if (engine::TweenSystem* tweens = engine::TweenSystem::Of(scene())) {
    tweens->MoveYTo(label, rect.GetAnchoredPosition().y + kLabelRise, kLabelSeconds);
    engine::Transform* labelTransform = &label;
    tweens->ScaleTo(label, glm::vec3(0.0f), kLabelSeconds).OnComplete([labelTransform] {
      labelTransform->SetLocalScale(glm::vec3(1.0f));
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
