#pragma once
// The collision pass and the queries. It is a scene service (Scene::AddService), so it
// runs in the physics-step slot of the frame; colliders register with the scene's world
// when they are created (a scene without a world has no physics).
//
// Contacts: every physics step, each enabled collider on an active object that carries
// a Rigidbody (a mover) is swept from where it stood at the previous step to where it
// stands now, against every other enabled collider where at least one of the two is a
// trigger. A pair that touches somewhere along the sweep but did not touch at the end of
// the previous step is a new contact: OnTriggerEnter runs on every component of both
// objects (the mover's first). A mover seen for the first time, or again after it was
// disabled or inactive, starts its sweep where it stands, so a teleport while switched
// off never reports the places in between.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace engine {

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld : public SceneSystem {
 public:
  PhysicsWorld() = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the scene, or null when the scene has none.
  static PhysicsWorld* Of(const Scene& scene) { return scene.GetService<PhysicsWorld>(); }

  void PhysicsStep() override;

  // Colliders (triggers too) on the layers of mask that overlap the capsule from a to b
  // with the given radius. Fills out (cleared first) if given; returns the count.
  std::size_t OverlapCapsule(glm::vec3 a, glm::vec3 b, float radius, LayerMask mask,
                             std::vector<Collider*>* out = nullptr) const;
  // The nearest collider on the layers of mask hit by the ray within maxDistance.
  bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit* hit = nullptr) const;

  // Contacts reported since the world was made (a counter for tests and benchmarks).
  std::uint64_t ContactCount() const { return contacts_; }

 private:
  friend class Collider;
  void Add(Collider& collider);
  void Remove(Collider& collider);

  std::vector<Collider*> colliders_;
  std::uint64_t contacts_ = 0;
};

}  // namespace engine
