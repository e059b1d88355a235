#pragma once
// The scene's ears. Its enabled flag is the game's mute switch; the global volume
// (0..1) scales every sound. Both are handed to the scene's AudioSystem at once.
#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Component {
 public:
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The global volume of the bound scene's audio (1 without one).
  static float GetVolume();
  static void SetVolume(float volume);

  void Awake() override;

 private:
  bool enabled_ = true;
};

}  // namespace engine
