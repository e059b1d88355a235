#pragma once
// Silent clips for the audio tests: the recorder only reads a clip's name and length.
#include <string>
#include <utility>

#include "engine/audio/AudioClip.h"

namespace audio_test {

inline engine::AudioClip Clip(std::string name, double seconds) {
  engine::AudioClip clip;
  clip.name = std::move(name);
  clip.samples.resize(static_cast<std::size_t>(seconds * engine::kAudioSampleRate));
  return clip;
}

}  // namespace audio_test
