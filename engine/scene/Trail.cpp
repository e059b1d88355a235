/*
 * Drops expired points from the ring's tail, then records the current position at its head.
 */
#include "engine/scene/Trail.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

glm::vec3 Trail::GetPoint(std::size_t i) const {
  if (i >= count_) return transform().GetPosition();
  // Steps back from the head: head_ 1 and i 3 give slot 30.
  return points_[(head_ + kCapacity - i) % kCapacity];
}

void Trail::Awake() {
  if (!scene().drawn) PauseCallbacks(kCallbackLateUpdate);
}

void Trail::LateUpdate() {
  const double now = Time::TimeSinceStart();
  // Old points fall off the tail first.
  while (count_ > 0 && now - stamps_[(head_ + kCapacity - (count_ - 1)) % kCapacity] > static_cast<double>(time))
    --count_;
  head_ = (head_ + 1) % kCapacity;
  points_[head_] = transform().GetPosition();
  stamps_[head_] = now;
  // Once full, the write above has replaced the oldest point.
  if (count_ < kCapacity) ++count_;
}

}  // namespace engine
