#pragma once
// A switch of the settings panel: a toggle that shows one picture while on and another
// while off.
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine

class UIModuleToggleSwitch : public engine::Component {
 public:
  engine::Toggle* toggleSwich = nullptr;
  engine::GameObject* onSwitch = nullptr;
  engine::GameObject* offSwitch = nullptr;

  bool IsOn() const;
  // onSwitch shown exactly while the toggle is on, offSwitch exactly while it is off.
  void ToggleSwtichImage();
};
