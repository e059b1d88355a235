#pragma once
// Colliders give an object a shape for trigger contacts, overlap queries and ray casts.
// The object's tag and layer are the collider's. Shapes are in the object's local
// space (centre offset, then the object's world position, rotation and scale).
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

// One bit per object layer (bit L for layer L).
using LayerMask = std::uint32_t;
inline constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

class Collider : public Component {
 public:
  enum class Shape { Sphere, Box, Capsule };

  // A disabled collider touches nothing and no query finds it.
  bool enabled = true;
  // A trigger reports contacts instead of blocking; contacts need at least one of the
  // two objects to carry a Rigidbody.
  bool isTrigger = false;
  glm::vec3 center{0.0f};

  Shape GetShape() const { return shape_; }

  void Awake() override;
  void OnDestroy() override;
  ~Collider() override;

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}

 private:
  friend class PhysicsWorld;
  Shape shape_;
  PhysicsWorld* world_ = nullptr;
  std::uint32_t worldIndex_ = 0;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius = 0.5f;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  glm::vec3 size{1.0f};
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  float radius = 0.5f;
  // End to end, caps included; never less than 2 × radius in effect.
  float height = 2.0f;
  // Axis of the capsule in local space: 0 = x, 1 = y, 2 = z.
  int direction = 1;
};

}  // namespace engine
