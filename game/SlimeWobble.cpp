#include "game/SlimeWobble.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

glm::vec3 SlimeWobble::ScaleAt(double playTime) const {
  // The angle is brought into one turn in double precision, so hours of play wobble as
  // smoothly as the first second.
  const double turns = std::fmod(playTime * static_cast<double>(wobblesPerSecond), 1.0);
  const float s = std::sin(static_cast<float>(turns) * glm::two_pi<float>() + phase);
  return {1.0f + 0.5f * amplitude * s, 1.0f - amplitude * s, 1.0f + 0.5f * amplitude * s};
}

void SlimeWobble::Awake() {
  if (!scene().drawn) PauseCallbacks(engine::kCallbackUpdate);
}

void SlimeWobble::Update() {
  // Only a picture.
  if (scene().drawn) transform().SetLocalScale(ScaleAt(engine::Time::TimeSinceStart()));
}

void SlimeWobble::OnDisable() { transform().SetLocalScale(glm::vec3(1.0f)); }
