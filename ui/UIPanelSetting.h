#pragma once
// The settings panel: a sound switch, a vibration switch and a volume slider, each
// applied the moment it changes and kept in the player record (soundOn, soundVol,
// vibrateOn). A flip of a switch saves at once; a drag of the volume saves once, when
// the finger lifts, not at every value it passes, though the record in memory follows
// the drag, so a save the game writes meanwhile holds the volume as it stands. At start
// the HUD brings the saved sound back (LoadSetting).
#include "engine/scene/Component.h"

namespace engine {
class Button;
class Slider;
}

class UIModuleToggleSwitch;

class UIPanelSetting : public engine::Component {
 public:
  // Set once the panel has saved the sound, so silence it saved is told apart from the
  // soundOn false and soundVol 0 that every save written before it carries.
  static constexpr const char* kSoundSavedKey = "soundsaved";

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

  // The saved sound: the listener, the global volume and the panel's controls, without
  // saving anything. A save that never held a choice keeps the scene's start values
  // (sound on, the slider's start volume). Needs the loaded player record.
  void LoadSetting();
  // The sound manager's listener is on exactly while the sound switch is; saved.
  void SoundSetting();
  // The player record's vibrateOn follows the switch; saved.
  void VibrateSetting();
  // The global listener volume := the slider's value; saved when the drag ends.
  void AdjustSoundVoloume();
  // The end of a volume drag: saves a volume that changed.
  void SaveVolume();

 private:
  // Writes the sound as the controls stand into the player record (memory only).
  void RecordSetting();
  // The same, then saves the record.
  void SaveSetting();

  bool loading_ = false;
  bool volumeUnsaved_ = false;
};
