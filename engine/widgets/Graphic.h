#pragma once
// Something a canvas draws inside its RectTransform: a colour with alpha, and whether
// touches on it count as touching the UI.
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;
  // A disabled graphic is neither drawn nor hit by touches; its object stays as it is.
  bool enabled = true;

  // w is the alpha: the build names vector members x, y, z, w only.
  float GetAlpha() const { return color.w; }
  void SetAlpha(float alpha) { color.w = alpha; }
};

}  // namespace engine
