#pragma once
// Answers the input's "is this touch on the UI?" from the widgets of a scene: a point
// is over the UI when some widget catches it (WidgetRaycast.h): the rectangle of a
// raycast-target Graphic, or of an interactable button, toggle or slider or a
// pointer-down area, on an active object under a screen canvas. World canvases (labels
// above the pins) never catch touches. The scene's WidgetEvents answers the same way.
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
