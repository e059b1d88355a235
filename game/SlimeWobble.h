#pragma once
// The slime skin's wobble: while the skin is shown it squashes and stretches about its
// rest shape, a couple of times a second of play time, so a speed-up hurries it too.
// Only the skin's own local scale changes, never the ball's transform, collider or
// path, so the rolling is the same with or without it. Looks only.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

class SlimeWobble : public engine::Component {
 public:
  // Share of the height lost at the squashed moment; the width gains half of it, so the
  // blob keeps roughly its volume.
  float amplitude = 0.1f;
  float wobblesPerSecond = 2.0f;
  // Radians; each ball gets its own so the slimes on a road do not pulse in step.
  float phase = 0.0f;

  // The skin's local scale at playTime seconds of scaled time.
  glm::vec3 ScaleAt(double playTime) const;

  // Where nothing is drawn the wobble is never seen: the frame's Update pass leaves it out.
  void Awake() override;
  void Update() override;
  // A hidden skin rests at its plain shape, so showing it again starts from there.
  void OnDisable() override;
};
