#pragma once
// The scene camera. It looks along its object's Forward() (+z) with Up() up and
// Right() to the right of the screen, so the world reads left-handed on screen:
// x right, y up, z into the view.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees, perspective only
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec4 backgroundColor{0.2f, 0.3f, 0.5f, 1.0f};

  // The scene's main camera, or null.
  static Camera* Main();

  float Aspect() const;
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // Viewport coordinates: 0..1 across the view from its lower left corner; z is the
  // distance in front of the camera.
  glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
  // Screen pixels with the origin at the lower left, as touches report them.
  Ray ScreenPointToRay(glm::vec2 screen) const;
};

}  // namespace engine
