#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

AudioSystem* AudioSource::System() {
  AudioSystem* system = AudioSystem::Of(scene());
  if (system != nullptr && sourceId_ < 0) sourceId_ = system->NewSourceId();
  return system;
}

// The source's own scene's clock: the same as Time::RealtimeSinceStartup while that
// scene is bound, and right even when it is not.
double AudioSource::Now() const { return scene().GetTime().realtimeSinceStartup; }

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!IsActive()) return;
  if (AudioSystem* system = System()) system->Backend().PlayOneShot(system->Ready(oneShot), volume * volumeScale, Now());
}

void AudioSource::Play() {
  if (!IsActive() || clip == nullptr) return;
  if (AudioSystem* system = System()) system->Backend().PlayOnSource(sourceId_, system->Ready(*clip), volume, Now());
}

void AudioSource::Stop() {
  // A source that never played has nothing to stop.
  if (sourceId_ < 0) return;
  if (AudioSystem* system = System()) system->Backend().StopSource(sourceId_, Now());
}

// A source on an object that goes inactive falls silent at once.
void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
