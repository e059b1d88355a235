#pragma once
// A pin beside the road. The ball that touches it pays and shows a money label that
// rises from the pin and shrinks away, facing the camera where the scene is drawn.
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

  // Puts the label on the pin and starts its rise and shrink. The tweens belong to the
  // tween system, and the last one switches the label off, back into its pool.
  void ShowIncome(engine::RectTransform& rect);
  // Turns the label to the camera every frame while it is shown: only where the scene is
  // drawn, started on the touching ball's component.
  engine::Task LookAtCam(engine::RectTransform* rect);

  void OnDisable() override;

 private:
  // Where the next label starts: at the pin, or under the last one while that one is
  // still in the way.
  glm::vec3 LabelStart() const;

  // Where and when (scaled time) this pin's last label started; a negative time: none yet.
  glm::vec3 lastLabelStart_{0.0f};
  double lastLabelTime_ = -1.0;
};
