#pragma once
// The settings panel: a sound switch, a vibration switch and a volume slider, each
// applied the moment it changes. Nothing is applied at start: the listener and the
// volume keep the engine's values until the player changes something.
#include "engine/scene/Component.h"

namespace engine {
class Button;
class Slider;
}

class UIModuleToggleSwitch;

class UIPanelSetting : public engine::Component {
 public:
  UIModuleToggleSwitch* soundSwitch = nullptr;
  UIModuleToggleSwitch* vibrateSwitch = nullptr;
  engine::Slider* soundVol = nullptr;
  // "Export save" and "Import save", under the box. Hidden unless the platform can carry
  // a save elsewhere (the browser build shows them and handles their clicks).
  engine::Button* exportButton = nullptr;
  engine::Button* importButton = nullptr;

  // Registered at creation rather than at the first frame: the panel starts hidden, and
  // its controls must work from the moment it is first shown.
  void Awake() override;
  void OnDestroy() override;

  // The sound manager's listener is on exactly while the sound switch is.
  void SoundSetting();
  // The player record's vibrateOn follows the switch (saved with the next save).
  void VibrateSetting();
  // The global listener volume := the slider's value.
  void AdjustSoundVoloume();
};
