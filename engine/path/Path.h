#pragma once
// A path in the scene: a spline whose control points are in world space, so moving
// or turning the object that carries it does not move the curve. The road keeps its
// road, tube and move paths on such components and edits their points at run time.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/path/Spline.h"
#include "engine/scene/Component.h"

namespace engine {

class Path : public Component {
 public:
  Spline spline;

  std::size_t GetPointCount() const { return spline.GetPointCount(); }
  ControlPoint GetPoint(std::size_t index) const { return spline.GetPoint(index); }
  void SetPoint(std::size_t index, const ControlPoint& point) { spline.SetPoint(index, point); }
  void SetPoints(std::vector<ControlPoint> points) { spline.SetPoints(std::move(points)); }
  void Rebuild() { spline.Rebuild(); }
  std::uint64_t Version() const { return spline.Version(); }

  PathSample Evaluate(double percent) const { return spline.Evaluate(percent); }
  glm::vec3 EvaluatePosition(double percent) const { return spline.EvaluatePosition(percent); }
  glm::vec3 EvaluatePosition(double percent, std::uint32_t& hint) const {
    return spline.EvaluatePosition(percent, hint);
  }
  float CalculateLength(double from = 0.0, double to = 1.0) const { return spline.CalculateLength(from, to); }
  double Travel(double fromPercent, float distance) const { return spline.Travel(fromPercent, distance); }
  float GetLength() const { return spline.GetLength(); }
  // The sample at an arc-length distance from the start, clamped to the path.
  PathSample EvaluateAtDistance(float distance) const;
  // The arc-length distance between from and to (clamped to the path) at which the path
  // passes nearest point: a scan every tenth of a unit, then a narrowing search around
  // the nearest sample. The first of equally near samples wins, so the answer is the
  // same on every machine.
  double NearestDistance(glm::vec3 point, double from, double to) const;
};

// World rotation that gives a transform Forward() = forward and Up() = up (up made
// perpendicular to forward); forward and up must not be parallel.
glm::quat PoseRotation(glm::vec3 forward, glm::vec3 up);
// The same for a path sample, whose axes are already square.
glm::quat PoseRotation(const PathSample& sample);

}  // namespace engine
