#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (backend_ == nullptr) backend_ = std::make_unique<NullAudioBackend>();
  // A back-end handed in may have been left muted; start it from this system's state.
  backend_->SetListener(listenerEnabled_, volume_);
}

const AudioClip& AudioSystem::AddClip(AudioClip clip) {
  clips_.push_back(std::make_unique<AudioClip>(std::move(clip)));
  return *clips_.back();
}

const AudioClip* AudioSystem::FindClip(std::string_view name) const {
  for (const auto& clip : clips_)
    if (clip->name == name) return clip.get();
  return nullptr;
}

void AudioSystem::SetListenerEnabled(bool enabled) {
  listenerEnabled_ = enabled;
  backend_->SetListener(listenerEnabled_, volume_);
}

void AudioSystem::SetVolume(float volume) {
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  backend_->SetListener(listenerEnabled_, volume_);
}

}  // namespace engine
