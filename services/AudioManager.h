#pragma once
// Plays the game's short sound effects by name. A caller names a sound by its
// EAudioType; the clip whose name is exactly that value's name plays on the one-shot
// source.
#include <cstdint>
#include <string_view>
#include <vector>

#include "services/SingletonMono.h"

namespace engine {
struct AudioClip;
class AudioListener;
class AudioSource;
}  // namespace engine

enum class EAudioType : std::int32_t {
  BUTTON = 0,
  AddRoute = 1,
  AddBall = 2,
  Merge = 3,
  MergeFx = 4,
  PinTouch = 5,
  Income = 6,
};

// The clip name that serves each sound.
std::string_view AudioTypeName(EAudioType type);

class AudioManager : public SingletonMono {
 public:
  engine::AudioListener* listener = nullptr;
  engine::AudioSource* oneShotSource = nullptr;
  engine::AudioSource* musicSource = nullptr;
  std::vector<const engine::AudioClip*> clips;

  // The registered instance, if it is an AudioManager.
  static AudioManager* ADInstance();

  // Plays the clip once, over whatever else is playing.
  void PlayAudioByType(EAudioType audiotype);
  // Makes the clip the source's current clip and restarts the source, cutting the sound
  // this operation started before.
  void PlayAudio(EAudioType audiotype);

 private:
  const engine::AudioClip* FindClip(EAudioType audiotype) const;
};
