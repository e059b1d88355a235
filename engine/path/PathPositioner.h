#pragma once
// Holds its object at a fixed distance along a path (a pin beside the road, a marker
// at the entrance), facing along the path or back against it.
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/path/Path.h"
#include "engine/scene/Component.h"

namespace engine {

class PathPositioner : public Component {
 public:
  enum class Direction { Forward, Backward };

  float distance = 0.0f;
  Direction direction = Direction::Forward;
  // x along the object's right, y along the path's up. Facing backward turns the object
  // round, so its right is the path's left and the same offset lands on the other side.
  glm::vec2 offset{0.0f};

  // Binds and poses at once.
  void SetPath(Path* path);
  Path* GetPath() const { return path_; }
  void SetDistance(float d);
  void ApplyPose();

  // Re-poses only when the path was rebuilt or a setting changed since the last pose,
  // so a positioner that stands still costs a few comparisons a frame.
  void LateUpdate() override;

 private:
  Path* path_ = nullptr;
  std::uint64_t posedVersion_ = 0;
  float posedDistance_ = 0.0f;
  Direction posedDirection_ = Direction::Forward;
  glm::vec2 posedOffset_{0.0f};
  bool posed_ = false;
};

}  // namespace engine
