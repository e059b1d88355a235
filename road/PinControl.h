#pragma once
// A pin beside the road. The ball that touches it pays and starts the pin's label task,
// which lets a money label rise from the pin, face the camera and shrink away.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Task.h"

namespace engine {
class Canvas;
class PathPositioner;
class RectTransform;
class Transform;
}  // namespace engine

class PinControl : public engine::Component {
 public:
  // Seconds a money label takes to rise and shrink away.
  static constexpr float kLabelSeconds = 2.0f;
  static constexpr float kLabelRise = 2.0f;
  // Height between two labels of one pin that start close together, and the size a
  // label has shrunk to when it goes (it has faded out by then).
  static constexpr float kLabelLine = 0.6f;
  static constexpr float kLabelEndScale = 0.4f;

  engine::Canvas* canvas = nullptr;
  engine::Transform* pinColl = nullptr;
  engine::Transform* lookTransf = nullptr;
  engine::PathPositioner* positioner = nullptr;
  float distanceOnRoad = 0.0f;

  // Started on the touching ball's component. The label's tweens belong to the tween
  // system, so the label still rises and returns to its pool if the task stops early.
  engine::Task ShowIncomeLookAtCam(engine::RectTransform* rect);

  void OnDisable() override;

 private:
  // Where the next label starts: at the pin, or under the last one while that one is
  // still in the way.
  glm::vec3 LabelStart() const;

  engine::RectTransform* lastLabel_ = nullptr;
};
