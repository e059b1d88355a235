#pragma once
// A sound effect: mono 16-bit samples at a fixed rate, and the name the game finds it
// by. Clips are synthesised at start from a short recipe, so the game ships no sound
// files.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kAudioSampleRate = 44100;

// One tone: a waveform gliding from startHz to endHz over duration seconds, shaped by an
// attack and an exponential decay, optionally followed by a second tone an interval
// above (for chimes and two-note cues).
struct ClipRecipe {
  enum class Wave : std::uint8_t { Sine, Square, Triangle, Saw, Noise };
  Wave wave = Wave::Sine;
  float startHz = 440.0f;
  float endHz = 440.0f;
  float duration = 0.15f;   // seconds
  float attack = 0.005f;    // seconds
  float decay = 8.0f;       // 1/seconds of the exponential fall after the attack
  float volume = 0.6f;      // 0..1
  float secondToneRatio = 0.0f;  // frequency ratio of the second tone; 0 = none
  float secondToneDelay = 0.0f;  // seconds after the start
};

struct AudioClip {
  std::string name;
  std::vector<std::int16_t> samples;
  int sampleRate = kAudioSampleRate;

  float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f; }
};

// Deterministic: the same recipe gives the same samples on every machine.
AudioClip SynthesizeClip(std::string name, const ClipRecipe& recipe);

}  // namespace engine
