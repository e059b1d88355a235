/*
 * Asks the physics world whether the probe's place is clear and keeps the answer in isFree.
 */
#include "road/BallCollCheck.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

void BallCollCheck::CheckOverlap() {
  if (collider == nullptr || rigidbody == nullptr) return;
  const engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(scene());
  if (physics == nullptr) return;
  // A probe at z = 10 has end centres at 9.25 and 10.75, so it reaches from 8.5 to 11.5.
  constexpr float kHalfLength = 0.75f;
  constexpr float kRadius = 0.75f;
  const glm::vec3 centre = transform().GetPosition();
  const glm::vec3 along(0.0f, 0.0f, kHalfLength);
  isFree = !physics->AnyOverlapCapsule(centre + along, centre - along, kRadius, balllayer);
}
