#pragma once
// Marks an object as a moving body. Bodies are moved by code and never integrated; the
// kinematic flag is kept for the game's states (a queued ball is kinematic).
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody : public Component {
 public:
  bool isKinematic = false;
};

}  // namespace engine
