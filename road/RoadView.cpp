// Turning the view: a one-finger horizontal drag turns the view pivot about the vertical
// axis, easing toward the angle the drag asks for (a drag across the whole screen asks
// for half a turn).
#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "road/RoadManager.h"

namespace {

// The shorter signed turn from current to target, in (-180, 180].
float ShorterTurn(float target, float current) {
  float d = std::fmod(target - current, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}

}  // namespace

void RoadManager::RotateViewControl() {
  const engine::Input* input = engine::Input::Of(scene());
  if (isHeldDown || input == nullptr || input->TouchCount() == 0 || transfViewPoint == nullptr) return;
  const float width = static_cast<float>(scene().screenWidth > 0 ? scene().screenWidth : 1);
  for (const engine::Touch& touch : input->Touches()) {
    if (!touchID) {
      // The first finger seen drives the drag, wherever it is and whatever its phase.
      touchID = touch.fingerId;
      camStartRot = transfViewPoint->GetEulerAngles();
      mouseStartPos = touch.position.x;
      continue;
    }
    if (touch.fingerId != *touchID) continue;
    switch (touch.phase) {
      case engine::TouchPhase::Moved:
      case engine::TouchPhase::Stationary: {
        const float target = camStartRot.y + (touch.position.x - mouseStartPos) * 180.0f / width;
        const float current = transfViewPoint->GetEulerAngles().y;
        const float t = std::clamp(rotateSpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
        transfViewPoint->SetEulerAngles(glm::vec3(0.0f, current + ShorterTurn(target, current) * t, 0.0f));
        break;
      }
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Canceled:
        camStartRot = transfViewPoint->GetEulerAngles();
        touchID.reset();
        break;
      case engine::TouchPhase::Began:
        break;
    }
  }
}
