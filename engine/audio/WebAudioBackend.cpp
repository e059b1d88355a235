/*
 * Passes play, stop and volume requests on to the page's functions, which know clips by number.
 * IdOf hands over a clip's samples when it gives the clip its number, and later plays send the
 * number alone.
 */
#include "engine/audio/WebAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

extern "C" {
void pinspiral_audio_clip(int id, const std::int16_t* samples, int count, int rate);
void pinspiral_audio_play(int id, int source, float volume);
void pinspiral_audio_stop(int source);
void pinspiral_audio_master(float volume);
}

namespace engine {

int WebAudioBackend::IdOf(const AudioClip& clip) {
  const auto found = ids_.find(&clip);
  if (found != ids_.end()) return found->second;
  // Numbers follow the order of first plays, starting at 1.
  const int id = static_cast<int>(ids_.size()) + 1;
  ids_.emplace(&clip, id);
  pinspiral_audio_clip(id, clip.samples.data(), static_cast<int>(clip.samples.size()), clip.sampleRate);
  return id;
}

void WebAudioBackend::PlayOneShot(const AudioClip& clip, float volume, double) {
  // Checked before IdOf, so a clip still without samples is not registered empty and can play
  // later.
  if (clip.samples.empty()) return;
  pinspiral_audio_play(IdOf(clip), -1, std::clamp(volume, 0.0f, 1.0f));
}

void WebAudioBackend::PlayOnSource(int sourceId, const AudioClip& clip, float volume, double) {
  if (clip.samples.empty()) return;
  // Source -1 means a one-shot, so negative ids are raised to 0.
  pinspiral_audio_play(IdOf(clip), std::max(sourceId, 0), std::clamp(volume, 0.0f, 1.0f));
}

void WebAudioBackend::StopSource(int sourceId, double) { pinspiral_audio_stop(std::max(sourceId, 0)); }

void WebAudioBackend::SetListener(bool enabled, float volume) {
  pinspiral_audio_master(enabled ? std::clamp(volume, 0.0f, 1.0f) : 0.0f);
}

}  // namespace engine
