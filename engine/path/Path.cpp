#include "engine/path/Path.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

PathSample Path::EvaluateAtDistance(float distance) const {
  return spline.Evaluate(spline.PercentAtDistance(distance));
}

glm::quat PoseRotation(glm::vec3 forward, glm::vec3 up) {
  // The engine's local axes are +x right, +y up, +z forward: the rotation's columns.
  const glm::vec3 z = glm::normalize(forward);
  const glm::vec3 x = glm::normalize(glm::cross(up, z));
  const glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat PoseRotation(const PathSample& sample) {
  // A sample's forward, up and right are already unit length and at right angles.
  return glm::normalize(glm::quat_cast(glm::mat3(sample.right, sample.up, sample.forward)));
}

}  // namespace engine
