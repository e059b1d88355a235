#include "engine/widgets/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// max after min: a range given upside down settles on minValue instead of failing.
float Clamp(float v, float low, float high) { return std::max(low, std::min(v, high)); }

}  // namespace

float Slider::GetValue() const { return Clamp(value_, minValue, maxValue); }

void Slider::SetValue(float v) {
  if (std::isnan(v)) return;
  const float clamped = Clamp(v, minValue, maxValue);
  const bool changed = clamped != GetValue();
  value_ = clamped;
  if (changed) onValueChanged.Invoke();
}

bool Slider::IsInteractable() const { return interactable && IsActive(); }

void Slider::SetFromScreenX(float x, float left, float right) {
  if (!IsInteractable() || !(right > left) || std::isnan(x)) return;
  const float t = Clamp((x - left) / (right - left), 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

}  // namespace engine
