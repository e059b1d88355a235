#include "engine/path/Path.h"

#include <algorithm>
#include <cstdint>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

PathSample Path::EvaluateAtDistance(float distance) const {
  return spline.Evaluate(spline.PercentAtDistance(distance));
}

double Path::NearestDistance(glm::vec3 point, double from, double to) const {
  const double length = static_cast<double>(spline.GetLength());
  if (!(length > 0.0)) return 0.0;
  from = std::clamp(from, 0.0, length);
  to = std::clamp(to, from, length);
  auto gap = [&](double d) {
    const glm::vec3 offset = spline.EvaluatePosition(d / length) - point;
    return glm::dot(offset, offset);
  };
  constexpr double kStep = 0.1;
  double best = from;
  float bestGap = gap(from);
  const auto steps = static_cast<std::int64_t>((to - from) / kStep);
  for (std::int64_t i = 1; i <= steps + 1; ++i) {
    const double d = std::min(from + kStep * static_cast<double>(i), to);
    const float g = gap(d);
    if (g < bestGap) {
      bestGap = g;
      best = d;
    }
  }
  // Near its nearest sample a smooth path gets nearer toward one side only: narrow the
  // bracket around it by thirds.
  double lo = std::max(from, best - kStep);
  double hi = std::min(to, best + kStep);
  for (int i = 0; i < 40; ++i) {
    const double a = lo + (hi - lo) / 3.0;
    const double b = hi - (hi - lo) / 3.0;
    if (gap(a) <= gap(b))
      hi = b;
    else
      lo = a;
  }
  const double narrowed = 0.5 * (lo + hi);
  return gap(narrowed) <= bestGap ? narrowed : best;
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
