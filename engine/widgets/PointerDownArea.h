#pragma once
// A rectangle that reacts the moment a finger lands on it, before any release (the
// "tap to speed up" area). The widget events press it.
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {

class PointerDownArea : public Component {
 public:
  Hook onPointerDown;

  // Runs onPointerDown unless the area is hidden.
  void PointerDown();
};

}  // namespace engine
