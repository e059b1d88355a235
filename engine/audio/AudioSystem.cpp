/*
 * Owns the clips and the back-end that plays them, and keeps the listener's mute and volume. A
 * clip added for later is listed in clips_ at once and in waiting_ until its samples are made, in
 * batches by MakeWaitingClips or singly by Ready.
 */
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

const AudioClip& AudioSystem::AddClipLater(std::string name, const ClipRecipe& recipe) {
  auto clip = std::make_unique<AudioClip>();
  clip->name = std::move(name);
  // The raw pointer stays good after the move below: only the unique_ptr moves, not the clip it
  // owns.
  waiting_.push_back({clip.get(), recipe});
  clips_.push_back(std::move(clip));
  return *clips_.back();
}

bool AudioSystem::MakeWaitingClips(std::size_t count) {
  const std::size_t made = std::min(count, waiting_.size());
  for (std::size_t i = 0; i < made; ++i) {
    Waiting& w = waiting_[i];
    *w.clip = SynthesizeClip(std::move(w.clip->name), w.recipe);
  }
  // Erased after the loop so the indices above hold. With 3 waiting and a count of 8, made is 3
  // and the list empties.
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(made));
  return waiting_.empty();
}

const AudioClip& AudioSystem::Ready(const AudioClip& clip) {
  if (waiting_.empty()) return clip;
  // Matched by address, so a clip already made, or one from elsewhere, comes back unchanged.
  const auto found = std::find_if(waiting_.begin(), waiting_.end(), [&clip](const Waiting& w) { return w.clip == &clip; });
  if (found == waiting_.end()) return clip;
  *found->clip = SynthesizeClip(std::move(found->clip->name), found->recipe);
  waiting_.erase(found);
  return clip;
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
  // NaN is tested first because clamp would let it through.
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  backend_->SetListener(listenerEnabled_, volume_);
}

}  // namespace engine
