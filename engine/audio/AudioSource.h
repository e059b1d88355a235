#pragma once
// A sound source on a scene object. PlayOneShot overlaps whatever plays; Play starts the
// current clip and cuts off what this source's Play started before.
#include "engine/scene/Component.h"

namespace engine {

struct AudioClip;
class AudioSystem;

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1.0f;

  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
  void Play();
  void Stop();

  void OnDisable() override;

 private:
  // The scene's audio system, with this source's id taken on first use; null without one.
  AudioSystem* System();
  double Now() const;

  int sourceId_ = -1;
};

}  // namespace engine
