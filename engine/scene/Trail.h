#pragma once
// A ribbon behind a moving object: the object's recent world positions, newest first,
// kept while the trail's object is active, fading from startColor to endColor. Points
// live in a fixed ring, so a trail costs no allocation however long it is shown.
#include <array>
#include <cstddef>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Trail : public Component {
 public:
  static constexpr std::size_t kCapacity = 32;

  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float width = 0.3f;
  // Seconds of scaled time a point stays in the ribbon.
  float time = 0.35f;

  std::size_t PointCount() const { return count_; }
  // Point i, 0 = newest.
  glm::vec3 GetPoint(std::size_t i) const;
  void Clear() { count_ = 0; }

  // Where nothing is drawn the ribbon is never seen: it keeps no points and leaves the
  // frame's LateUpdate pass alone.
  void Awake() override;
  void OnEnable() override { Clear(); }
  void LateUpdate() override;

 private:
  std::array<glm::vec3, kCapacity> points_{};
  std::array<double, kCapacity> stamps_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace engine
