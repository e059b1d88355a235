#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

AudioSystem* CurrentSystem() {
  Scene* scene = Scene::Current();
  return scene != nullptr ? AudioSystem::Of(*scene) : nullptr;
}

}  // namespace

// The listener may have been muted before the scene had an audio system.
void AudioListener::Awake() { SetEnabled(enabled_); }

void AudioListener::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (AudioSystem* system = AudioSystem::Of(scene())) system->SetListenerEnabled(enabled_);
}

float AudioListener::GetVolume() {
  const AudioSystem* system = CurrentSystem();
  return system != nullptr ? system->Volume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
  if (AudioSystem* system = CurrentSystem()) system->SetVolume(volume);
}

}  // namespace engine
