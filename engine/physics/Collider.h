#pragma once
// Colliders give an object a shape for trigger contacts, overlap queries and ray casts.
// The object's tag and layer are the collider's. Shapes are in the object's local
// space (centre offset, then the object's world position, rotation and scale).
//
// A collider joins its scene's world when it wakes (Awake), so the world must be added
// to the scene before the colliders wake.
//
// World scale: a box takes the object's scale per axis; radii (sphere and capsule) take
// the largest axis of the lossy scale, and a capsule's height the scale along its own
// axis. Lossy scale is the product of the local scales up the parent chain, which is
// exact unless a parent with non-uniform scale has a rotated child.
#include <cstddef>
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// One bit per object layer (bit L for layer L).
using LayerMask = std::uint32_t;
inline constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

class Collider : public Component {
 public:
  enum class Shape { Sphere, Box, Capsule };

  // A disabled collider touches nothing and no query finds it.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  // A trigger reports contacts instead of blocking; contacts need at least one of the
  // two objects to carry a Rigidbody.
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);
  glm::vec3 GetCenter() const { return center_; }
  void SetCenter(glm::vec3 center);

  Shape GetShape() const { return shape_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Collider() override;

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}
  // Every shape setter tells the world, which rebuilds the world shape only then (and
  // when the transform chain changes), so a step never reads the fields to compare them.
  void Reshaped();

 private:
  friend class PhysicsWorld;
  // Components are never removed, so the Rigidbody is looked up again only when some
  // object gained components since the last look (the step then need not read the object).
  const Rigidbody* Body();

  Shape shape_;
  bool enabled_ = true;
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};
  PhysicsWorld* world_ = nullptr;
  std::uint32_t worldIndex_ = 0;
  // Never reused, so a remembered pair can never name a collider made later.
  std::uint32_t id_ = 0;
  const Rigidbody* body_ = nullptr;
  std::uint64_t componentsSeen_ = 0;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float GetRadius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  glm::vec3 GetSize() const { return size_; }
  void SetSize(glm::vec3 size);

 private:
  glm::vec3 size_{1.0f};
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  float GetRadius() const { return radius_; }
  void SetRadius(float radius);
  // End to end, caps included; never less than 2 × radius in effect.
  float GetHeight() const { return height_; }
  void SetHeight(float height);
  // Axis of the capsule in local space: 0 = x, 1 = y, 2 = z (anything else is taken as y).
  int GetDirection() const { return direction_; }
  void SetDirection(int direction);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
