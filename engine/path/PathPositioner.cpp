/*
 * Turns a distance, an offset and a facing into a world pose on the bound path, and remembers
 * those inputs so LateUpdate samples the path again only after one changes.
 */
#include "engine/path/PathPositioner.h"

#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

void PathPositioner::SetPath(Path* path) {
  path_ = path;
  // LateUpdate compares versions, not paths, so another path at the same version would go
  // unnoticed without this call.
  ApplyPose();
}

void PathPositioner::SetDistance(float d) {
  distance = d;
  ApplyPose();
}

void PathPositioner::ApplyPose() {
  if (path_ == nullptr || path_->GetPointCount() == 0) return;
  const PathSample sample = path_->EvaluateAtDistance(distance);
  const glm::vec3 forward = direction == Direction::Forward ? sample.forward : -sample.forward;
  // Negated together with forward, a half turn about up: offset.x = 1 backward lands one unit
  // along -sample.right.
  const glm::vec3 right = direction == Direction::Forward ? sample.right : -sample.right;
  Transform& t = transform();
  t.SetPosition(sample.position + right * offset.x + sample.up * offset.y);
  t.SetRotation(PoseRotation(forward, sample.up));
  posedVersion_ = path_->Version();
  posedDistance_ = distance;
  posedDirection_ = direction;
  posedOffset_ = offset;
  posed_ = true;
}

void PathPositioner::LateUpdate() {
  if (path_ == nullptr) return;
  const bool unchanged = posed_ && posedVersion_ == path_->Version() && posedDistance_ == distance &&
                         posedDirection_ == direction && posedOffset_ == offset;
  if (!unchanged) ApplyPose();
}

}  // namespace engine
