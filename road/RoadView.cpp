// Turning the view: a one-finger horizontal drag on the play area turns the view pivot
// about the vertical axis, easing toward the angle the drag asks for (a drag across the
// whole screen asks for half a turn).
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

// Only a finger that went down on the play area drives the drag, measured from where it
// went down: a touch that begins on a button, a slider or a panel (or on a full-screen
// ad, which covers the screen) never turns the view, even when its press closed what it
// went down on; neither does a finger that was already down when this road took over,
// such as the one whose release just switched the map.
void RoadManager::RotateViewControl() {
  const engine::Input* input = engine::Input::Of(scene());
  if (isHeldDown || input == nullptr || transfViewPoint == nullptr) return;
  const float width = static_cast<float>(scene().screenWidth > 0 ? scene().screenWidth : 1);
  bool trackedSeen = false;
  for (const engine::Touch& touch : input->Touches()) {
    // The tracked finger lifted unseen and went down again: a new touch.
    if (touchID && touch.fingerId == *touchID && touch.phase == engine::TouchPhase::Began) touchID.reset();
    if (!touchID) {
      if (touch.phase != engine::TouchPhase::Began || input->WentDownOverUI(touch.fingerId)) continue;
      touchID = touch.fingerId;
      camStartRot = transfViewPoint->GetEulerAngles();
      mouseStartPos = touch.position.x;
      trackedSeen = true;
      continue;
    }
    if (touch.fingerId != *touchID) continue;
    trackedSeen = true;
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
      case engine::TouchPhase::Began:  // handled above
        break;
    }
  }
  // The tracked finger lifted while the view was held or the road hidden.
  if (touchID && !trackedSeen) touchID.reset();
}
