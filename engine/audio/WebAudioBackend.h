#pragma once
// Plays the synthesised clips through the page's Web Audio (web/pinspiral-lib.js): each
// clip becomes an audio buffer the first time it plays; one-shots overlap, a source's
// Play cuts what that source played before, the listener's mute and volume act on one
// master gain. Browsers start sound only after a touch or a key, so the page starts the
// audio context on the first one; until then every request is silently dropped.
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
 public:
  void PlayOneShot(const AudioClip& clip, float volume, double time) override;
  void PlayOnSource(int sourceId, const AudioClip& clip, float volume, double time) override;
  void StopSource(int sourceId, double time) override;
  void SetListener(bool enabled, float volume) override;

 private:
  int IdOf(const AudioClip& clip);

  std::unordered_map<const AudioClip*, int> ids_;
};

}  // namespace engine
