#pragma once
// Position, rotation and scale of a scene object relative to its parent. World values
// are derived on demand from the parent chain, which is short in this game.
// Conventions: local +z is forward, +y up, +x right; Euler angles are degrees applied
// as yaw (y) after pitch (x) after roll (z), i.e. rotation = Ry * Rx * Rz.
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform* GetParent() const { return parent_; }
  const std::vector<Transform*>& GetChildren() const { return children_; }
  // Re-parents; with worldPositionStays the object keeps its world pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  glm::vec3 GetLocalPosition() const { return localPosition_; }
  void SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    Touch();
  }
  glm::quat GetLocalRotation() const { return localRotation_; }
  void SetLocalRotation(glm::quat q);
  glm::vec3 GetLocalScale() const { return localScale_; }
  void SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    NotePlain();
    Touch();
  }
  glm::vec3 GetLocalEulerAngles() const;
  void SetLocalEulerAngles(glm::vec3 degrees);

  glm::vec3 GetPosition() const;
  void SetPosition(glm::vec3 worldPosition);
  // SetPosition(GetPosition() - offset) to the bit, with the parent chain walked once
  // for both ways (a queued ball is lowered so several times a frame).
  void SetPositionLess(glm::vec3 offset);
  glm::quat GetRotation() const;
  void SetRotation(glm::quat worldRotation);
  // World Euler angles in degrees, each brought into [0, 360).
  glm::vec3 GetEulerAngles() const;
  void SetEulerAngles(glm::vec3 degrees);

  glm::vec3 Forward() const;
  glm::vec3 Up() const;
  glm::vec3 Right() const;
  glm::mat4 LocalToWorldMatrix() const;
  glm::vec3 TransformPoint(glm::vec3 localPoint) const;
  glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;

  // Turns the object so that Forward() points at target, keeping Up() near worldUp.
  void LookAt(glm::vec3 target, glm::vec3 worldUp = glm::vec3(0.0f, 1.0f, 0.0f));
  // Turns the object by degrees about the world axis through point (position and rotation).
  void RotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
  // Turns the object in place by degrees about a world axis through its own position.
  void Rotate(glm::vec3 axis, float degrees);

  // Grows whenever this object's pose, or that of any parent, may have changed (and on
  // re-parenting), so a cache of a world pose can tell it is still good. Every change
  // takes a fresh stamp from one counter, so the newest stamp up the chain only grows.
  std::uint64_t WorldVersion() const {
    std::uint64_t newest = 0;
    for (const Transform* t = this; t != nullptr; t = t->parent_) newest = t->version_ > newest ? t->version_ : newest;
    return newest;
  }

  // The newest stamp handed out on this thread: while it stays where it was, no transform
  // of this thread's scenes changed (nor was one made or re-parented).
  static std::uint64_t ChangeCount() { return changeCounter_; }

  static glm::quat EulerToQuat(glm::vec3 degrees);
  static glm::vec3 QuatToEuler(glm::quat rotation);

 private:
  // No component a zero, an infinity or NaN (the test Rotated makes in Transform.cpp):
  // the identity rotation leaves such a vector as it is to the bit.
  static bool Ordinary(glm::vec3 v) {
    auto ordinary = [](float c) {
      // Magnitude bits 1 .. largest finite: not a zero, not an infinity or NaN. (memcpy,
      // not std::bit_cast: the browser build's library has no bit_cast.)
      std::uint32_t bits;
      std::memcpy(&bits, &c, sizeof bits);
      return (bits & 0x7fffffffu) - 1u < 0x7f7fffffu;
    };
    return ordinary(v.x) && ordinary(v.y) && ordinary(v.z);
  }
  // A point in the parent's space brought into this object's own.
  glm::vec3 InverseStep(glm::vec3 inParent) const {
    if (plain_) {
      const glm::vec3 moved = inParent - localPosition_;
      if (Ordinary(moved)) return moved;
    }
    return FullInverseStep(inParent);
  }
  glm::vec3 FullInverseStep(glm::vec3 inParent) const;
  // A point in this object's space brought into the parent's.
  glm::vec3 Step(glm::vec3 local) const {
    if (plain_ && Ordinary(local)) return localPosition_ + local;
    return FullStep(local);
  }
  glm::vec3 FullStep(glm::vec3 local) const;
  // Transforms belong to the thread that runs their scene, so the counter is per thread.
  void Touch() { version_ = ++changeCounter_; }
  // Whether the rotation is the identity and the scale one (a container's), kept as they
  // are stored: points then pass through with the sums alone.
  void NotePlain() {
    plain_ = localRotation_.w == 1.0f && localRotation_.x == 0.0f && localRotation_.y == 0.0f &&
             localRotation_.z == 0.0f && localScale_ == glm::vec3(1.0f);
  }
  static inline thread_local std::uint64_t changeCounter_ = 0;

  // What every frame reads (the pose and its stamp) comes first, side by side.
  Transform* parent_ = nullptr;
  std::uint64_t version_ = ++changeCounter_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  bool plain_ = true;
  GameObject* owner_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
