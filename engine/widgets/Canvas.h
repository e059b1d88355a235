#pragma once
// The root of a tree of widgets. A screen canvas is drawn over the scene at screen
// pixels (its rectangle is the screen); a world canvas lives in the scene at its
// transform, one canvas unit per world unit (labels above the pins).
#include "engine/scene/Component.h"

namespace engine {

class Camera;

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // The camera a world canvas is seen through (converting view points to the canvas).
  Camera* worldCamera = nullptr;
  // Canvas units per screen pixel scale of a screen canvas (1 = pixels).
  float scaleFactor = 1.0f;
  // Draw order among canvases; higher draws later (on top).
  int sortingOrder = 0;
};

}  // namespace engine
