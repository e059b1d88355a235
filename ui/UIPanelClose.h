#pragma once
// An area that closes the panel it sits in: a press on the PointerDownArea of its object
// hides the parent object, with everything inside it, on the press itself.
#include "engine/scene/Component.h"

class UIPanelClose : public engine::Component {
 public:
  // Listens to the PointerDownArea on the same object, if there is one.
  void Awake() override;
  void OnDestroy() override;

  void OnPointerDown();
};
