#pragma once
// A sound source on a scene object. PlayOneShot overlaps whatever plays; Play starts the
// current clip and cuts off what this source's Play started before.
#include "engine/scene/Component.h"

namespace engine {

struct AudioClip;

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1.0f;

  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
  void Play();
  void Stop();

 private:
  int sourceId_ = -1;
};

}  // namespace engine
