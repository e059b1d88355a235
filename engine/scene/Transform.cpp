#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Rotations are stored unit length. A product of unit quaternions is already unit to a
// few parts in ten million, so the square root and division are only paid once the
// error has grown past a part in a million (glm's normalize would divide all four parts
// every time).
glm::quat Unit(glm::quat q) {
  const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (lengthSquared > 0.999999f && lengthSquared < 1.000001f) return q;
  if (!(lengthSquared > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const float inverse = 1.0f / std::sqrt(lengthSquared);
  return glm::quat(q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse);
}

float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // fmod of a value just below 0 can round up to exactly 360.
  if (d >= 360.0f) d = 0.0f;
  return d;
}

}  // namespace

glm::quat Transform::EulerToQuat(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
  return Unit(qy * qx * qz);
}

glm::vec3 Transform::QuatToEuler(glm::quat rotation) {
  // For R = Ry(a) Rx(b) Rz(c): R12 = -sin b, R10/R11 give c, R02/R22 give a (row, column).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  auto at = [&m](int row, int column) { return m[column][row]; };
  const float sinB = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float a = 0.0f;
  float b = std::asin(sinB);
  float c = 0.0f;
  if (std::abs(sinB) < 0.99999f) {
    a = std::atan2(at(0, 2), at(2, 2));
    c = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Looking straight up or down: roll folds into yaw.
    a = std::atan2(-at(2, 0), at(0, 0));
  }
  const glm::vec3 degrees = glm::degrees(glm::vec3(b, a, c));
  return {Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  const glm::vec3 worldPos = GetPosition();
  const glm::quat worldRot = GetRotation();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  Touch();
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  owner_->OnParentChanged();
}

void Transform::SetLocalRotation(glm::quat q) {
  localRotation_ = Unit(q);
  NotePlain();
  Touch();
}

glm::vec3 Transform::GetLocalEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
  localRotation_ = EulerToQuat(degrees);
  NotePlain();
  Touch();
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ != nullptr ? parent_->LocalToWorldMatrix() * local : local;
}

// World values compose the local position, rotation and scale up the parent chain
// directly (no 4x4 matrices): the game reads and writes world poses of a few hundred
// objects every frame, and the chains are one or two parents deep.
glm::vec3 Transform::GetPosition() const {
  return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

namespace {

// The walks below keep the parents of a transform, nearest first, so they can go down
// the chain again without recursion; deeper chains than this take the recursive way.
constexpr int kMaxWalkedParents = 8;
using ParentChain = const Transform* [kMaxWalkedParents];

// How many parents the chain has, or -1 when it is deeper than the walk keeps.
int GatherParents(const Transform* parent, ParentChain& chain) {
  int depth = 0;
  for (const Transform* t = parent; t != nullptr; t = t->GetParent()) {
    if (depth == kMaxWalkedParents) return -1;
    chain[depth++] = t;
  }
  return depth;
}

}  // namespace

void Transform::SetPosition(glm::vec3 worldPosition) {
  // InverseTransformPoint on the parent, from the top of the chain down.
  ParentChain chain;
  const int depth = GatherParents(parent_, chain);
  if (depth < 0) {
    localPosition_ = parent_->InverseTransformPoint(worldPosition);
    Touch();
    return;
  }
  glm::vec3 p = worldPosition;
  for (int i = depth; i-- > 0;) p = chain[i]->InverseStep(p);
  localPosition_ = p;
  Touch();
}

glm::quat Transform::GetRotation() const {
  if (parent_ == nullptr) return localRotation_;
  // Products of unit quaternions stay unit to rounding; only what is stored (SetRotation)
  // is renormalised.
  glm::quat world = localRotation_;
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) world = t->localRotation_ * world;
  return world;
}

void Transform::SetRotation(glm::quat worldRotation) {
  localRotation_ = Unit(parent_ != nullptr ? glm::conjugate(parent_->GetRotation()) * worldRotation : worldRotation);
  NotePlain();
  Touch();
}

glm::vec3 Transform::GetEulerAngles() const { return QuatToEuler(GetRotation()); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::Forward() const { return GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 Transform::Up() const { return GetRotation() * glm::vec3(0.0f, 1.0f, 0.0f); }
glm::vec3 Transform::Right() const { return GetRotation() * glm::vec3(1.0f, 0.0f, 0.0f); }

namespace {

// q * v, skipping the arithmetic where it cannot change v: the identity rotation moves a
// finite, non-zero component by adding zeros, which leaves it as it was to the bit (a
// zero could change sign and an infinity would become NaN, so those take the sums).
// Containers (the balls' parents, the roads) are unturned, and every ball asks this at
// every frame.
glm::vec3 Rotated(const glm::quat& q, glm::vec3 v) {
  const bool plain = q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
  auto ordinary = [](float c) { return c != 0.0f && std::isfinite(c); };
  if (plain && ordinary(v.x) && ordinary(v.y) && ordinary(v.z)) return v;
  return q * v;
}

// s * v, where a unit scale gives v itself (exact for every float).
glm::vec3 Scaled(glm::vec3 s, glm::vec3 v) { return s == glm::vec3(1.0f) ? v : s * v; }

}  // namespace

glm::vec3 Transform::TransformPoint(glm::vec3 localPoint) const {
  glm::vec3 p = localPoint;
  for (const Transform* t = this; t != nullptr; t = t->parent_) p = t->Step(p);
  return p;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 worldPoint) const {
  return InverseStep(parent_ != nullptr ? parent_->InverseTransformPoint(worldPoint) : worldPoint);
}

// The plain transforms' short ways (in the header) give these same bits: a unit scale
// leaves the point as it is and the identity rotation an ordinary one.
glm::vec3 Transform::FullStep(glm::vec3 local) const {
  return localPosition_ + Rotated(localRotation_, Scaled(localScale_, local));
}

glm::vec3 Transform::FullInverseStep(glm::vec3 inParent) const {
  const glm::vec3 unrotated = Rotated(glm::conjugate(localRotation_), inParent - localPosition_);
  // Dividing by one is exact: a unit scale keeps the point as it is.
  if (localScale_ == glm::vec3(1.0f)) return unrotated;
  // A zero scale flattens the object; points on it map back to its origin plane.
  auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {divide(unrotated.x, localScale_.x), divide(unrotated.y, localScale_.y), divide(unrotated.z, localScale_.z)};
}

void Transform::SetPositionLess(glm::vec3 offset) {
  // The same sums as TransformPoint up the chain and InverseTransformPoint down it, in
  // the same order; only the walk is shared. Deep chains take the plain way.
  ParentChain chain;
  const int depth = GatherParents(parent_, chain);
  if (depth < 0) {
    SetPosition(GetPosition() - offset);
    return;
  }
  glm::vec3 p = localPosition_;
  for (int i = 0; i < depth; ++i) {
    const Transform* t = chain[i];
    p = t->Step(p);
  }
  p = p - offset;
  for (int i = depth; i-- > 0;) p = chain[i]->InverseStep(p);
  localPosition_ = p;
  Touch();
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
  const glm::vec3 direction = target - GetPosition();
  if (glm::dot(direction, direction) < 1e-12f) return;
  const glm::vec3 forward = glm::normalize(direction);
  glm::vec3 up = worldUp;
  if (std::abs(glm::dot(forward, glm::normalize(up))) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  // glm::quatLookAt maps -z to the direction; our forward is +z, so look the other way.
  SetRotation(glm::quatLookAt(-forward, up));
}

void Transform::Rotate(glm::vec3 axis, float degrees) {
  if (glm::dot(axis, axis) < 1e-12f) return;
  SetRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * GetRotation());
}

void Transform::RotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
  if (glm::dot(axis, axis) < 1e-12f) return;
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  SetPosition(point + turn * (GetPosition() - point));
  SetRotation(turn * GetRotation());
}

}  // namespace engine
