#include "engine/scene/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Camera* Camera::Main() {
  Scene* scene = Scene::Current();
  return scene != nullptr ? scene->mainCamera : nullptr;
}

float Camera::Aspect() const {
  const Scene& s = scene();
  return s.screenHeight > 0 ? static_cast<float>(s.screenWidth) / static_cast<float>(s.screenHeight) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
  // Camera space has x right, y up and z forward; the projection expects -z forward.
  const glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
  const Transform& t = transform();
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.GetPosition()) * glm::mat4_cast(t.GetRotation());
  return flipZ * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (orthographic) {
    const float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  const float w = clip.w != 0.0f ? clip.w : 1.0f;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -view.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
  const Scene& s = scene();
  const glm::vec2 ndc{2.0f * screen.x / static_cast<float>(s.screenWidth) - 1.0f,
                      2.0f * screen.y / static_cast<float>(s.screenHeight) - 1.0f};
  const glm::mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
  glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

}  // namespace engine
