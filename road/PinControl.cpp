#include "road/PinControl.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace {

// The rise of a money label, the curve LabelStart follows to know where the last one is.
constexpr engine::Ease kLabelRiseEase = engine::Ease::OutQuad;

}  // namespace

glm::vec3 PinControl::LabelStart() const {
  glm::vec3 start = canvas != nullptr ? canvas->transform().GetPosition() : glm::vec3(0.0f);
  // Balls come past a pin faster than its labels rise out of each other's way: a label
  // still within a line of the pin has the next one start a line below it, so they rise
  // as a column instead of printing over each other ("$$25"). Where the last label is now
  // follows from where and when it started, on the scaled clock its rise runs on; once
  // its rise is over it is back in the pool and in no one's way.
  const double age = scene().GetTime().time - lastLabelTime_;
  if (lastLabelTime_ >= 0.0 && age < static_cast<double>(kLabelSeconds) &&
      std::abs(lastLabelStart_.x - start.x) < 1e-3f && std::abs(lastLabelStart_.z - start.z) < 1e-3f) {
    const float risen = kLabelRise * engine::Evaluate(kLabelRiseEase, static_cast<float>(age) / kLabelSeconds);
    const float lastY = lastLabelStart_.y + risen;
    if (lastY < start.y + kLabelLine) start.y = lastY - kLabelLine;
  }
  return start;
}

void PinControl::ShowIncome(engine::RectTransform& rect) {
  engine::Transform& label = rect.transform();
  label.SetPosition(LabelStart());
  lastLabelStart_ = label.GetPosition();
  lastLabelTime_ = scene().GetTime().time;
  if (engine::TweenSystem* tweens = engine::TweenSystem::Of(scene())) {
    tweens->MoveYTo(label, label.GetPosition().y + kLabelRise, kLabelSeconds).SetEase(kLabelRiseEase);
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
