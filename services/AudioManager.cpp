/*
 * Turns a sound's enum value into a clip name, looks for that name in the clip list and plays the
 * match through the one-shot source; both play calls do nothing when the clip or the source is
 * absent.
 */
#include "services/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

std::string_view AudioTypeName(EAudioType type) {
  switch (type) {
    case EAudioType::BUTTON: return "BUTTON";
    case EAudioType::AddRoute: return "AddRoute";
    case EAudioType::AddBall: return "AddBall";
    case EAudioType::Merge: return "Merge";
    case EAudioType::MergeFx: return "MergeFx";
    case EAudioType::PinTouch: return "PinTouch";
    case EAudioType::Income: return "Income";
  }
  return {};
}

// Null when nothing is registered, and also when a different subclass of SingletonMono took the
// shared slot first.
AudioManager* AudioManager::ADInstance() { return dynamic_cast<AudioManager*>(Instance()); }

const engine::AudioClip* AudioManager::FindClip(EAudioType audiotype) const {
  // A linear walk by name: there are seven clips, and the first match wins.
  const std::string_view name = AudioTypeName(audiotype);
  for (const engine::AudioClip* clip : clips)
    if (clip != nullptr && clip->name == name) return clip;
  return nullptr;
}

void AudioManager::PlayAudioByType(EAudioType audiotype) {
  const engine::AudioClip* clip = FindClip(audiotype);
  if (clip == nullptr || oneShotSource == nullptr) return;
  oneShotSource->PlayOneShot(*clip);
}

void AudioManager::PlayAudio(EAudioType audiotype) {
  const engine::AudioClip* clip = FindClip(audiotype);
  if (clip == nullptr || oneShotSource == nullptr) return;
  // Play takes no argument, so the clip has to be in place before it is called.
  oneShotSource->clip = clip;
  oneShotSource->Play();
}
