#pragma once
// An on/off switch (sound, vibration). The checkmark's object is shown while on.
#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {

class Graphic;

class Toggle : public Component {
 public:
  bool interactable = true;
  // Set directly only before the toggle starts; afterwards SetIsOn keeps the checkmark
  // and the listeners in step.
  bool isOn = false;
  Graphic* checkmark = nullptr;
  Hook onValueChanged;

  // Shows the checkmark for a value set before the first frame.
  void Awake() override;

  // Runs onValueChanged only when the value changes, so a settings screen that restores
  // the saved value does not replay its effect.
  void SetIsOn(bool on);
  bool GetIsOn() const { return isOn; }
  // The player's flip: nothing happens while not interactable or hidden.
  void Click();
  bool IsInteractable() const;

 private:
  void ShowCheckmark();
};

}  // namespace engine
