#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

void Collider::Awake() {
  if (world_ != nullptr) return;
  if (PhysicsWorld* world = PhysicsWorld::Of(scene())) world->Add(*this);
}

// The world keeps whether each collider takes part (enabled, on an active object), so a
// step passes over the switched-off ones without reading them: it hears of every change.
void Collider::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (world_ != nullptr) world_->Switched(*this);
}

void Collider::OnEnable() {
  if (world_ != nullptr) world_->Switched(*this);
}

void Collider::OnDisable() {
  if (world_ != nullptr) world_->Switched(*this);
}

// The scene runs OnDestroy before it destroys the objects; the destructor covers a
// collider that goes without it.
void Collider::OnDestroy() {
  if (world_ != nullptr) world_->Remove(*this);
}

Collider::~Collider() {
  if (world_ != nullptr) world_->Remove(*this);
}

void Collider::Reshaped() {
  if (world_ != nullptr) world_->Reshaped(*this);
}

void Collider::SetTrigger(bool on) {
  isTrigger_ = on;
  Reshaped();
}

void Collider::SetCenter(glm::vec3 center) {
  center_ = center;
  Reshaped();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  Reshaped();
}

void BoxCollider::SetSize(glm::vec3 size) {
  size_ = size;
  Reshaped();
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  Reshaped();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  Reshaped();
}

void CapsuleCollider::SetDirection(int direction) {
  direction_ = direction;
  Reshaped();
}

const Rigidbody* Collider::Body() {
  const std::uint64_t added = GameObject::ComponentsAdded();
  if (added != componentsSeen_) {
    componentsSeen_ = added;
    body_ = gameObject().GetComponent<Rigidbody>();
  }
  return body_;
}

}  // namespace engine
