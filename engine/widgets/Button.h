#pragma once
// A pressable widget. The widget events click it on press-and-release over it; the game
// may click it too. A button that is not interactable does nothing, which is what the
// HUD's priced buttons rely on while the player cannot afford them.
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {

class Image;

class Button : public Component {
 public:
  bool interactable = true;
  // The graphic the renderer tints for the button's state; may be null.
  Image* image = nullptr;
  Hook onClick;

  void Click();
  bool IsInteractable() const;
};

}  // namespace engine
