#pragma once
// An overlap probe (the queue's entrance check) or, without a collider, a plain marker
// whose position the queue reads.
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
}  // namespace engine

class BallCollCheck : public engine::Component {
 public:
  bool isFree = true;
  engine::Collider* collider = nullptr;
  engine::Rigidbody* rigidbody = nullptr;
  engine::LayerMask balllayer = 0;

  // isFree := no ball within a capsule lying along the world z axis through the probe
  // (ends 0.75 either side, radius 0.75). Skipped without a collider or rigid body.
  void CheckOverlap();
};
