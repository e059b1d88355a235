#pragma once
// Sits on the trigger at the start of the road. It notices balls passing and changes
// nothing; the balls themselves react to the trigger's tag.
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class BallStartPathCheck : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override {
    if (other.gameObject().tag == "Ball") {
      // A ball has started its lap; nothing to do here.
    }
  }
};
