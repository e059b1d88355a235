#pragma once
// A value between minValue and maxValue that the player drags left to right (volume).
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {

class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool interactable = true;
  Hook onValueChanged;
  // The finger that dragged it lifted (or was taken away): the end of one adjustment,
  // however many values it passed through.
  Hook onRelease;

  // Read through the current range, so narrowing the range never shows a value outside it.
  float GetValue() const;
  // Clamped into [minValue, maxValue]; NaN is ignored. onValueChanged runs only when the
  // stored value changes, so a drag that holds still does not flood the listeners.
  void SetValue(float v);
  // The player's drag: x between left and right (screen pixels) maps linearly onto the
  // range, beyond them it clamps. Ignored while not interactable or hidden, and for an
  // empty span.
  void SetFromScreenX(float x, float left, float right);
  bool IsInteractable() const;

 private:
  float value_ = 0.0f;
};

}  // namespace engine
