#pragma once
// Answers the input's "is this touch on the UI?" from the widgets of a scene: a point
// is over the UI when it lies inside the rectangle of a raycast-target Graphic on an
// active object under a screen canvas. World canvases (labels above the pins) never
// catch touches.
#include <glm/vec2.hpp>

#include "engine/input/Input.h"

namespace engine {

class Scene;

class WidgetHitTester : public UiHitTester {
 public:
  explicit WidgetHitTester(const Scene& scene) : scene_(&scene) {}

  bool IsOverInteractable(glm::vec2 screenPosition) const override;

 private:
  const Scene* scene_ = nullptr;
};

}  // namespace engine
