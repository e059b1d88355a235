#pragma once
// Where sound goes. The null back-end (headless runs, tests) records every request; the
// SDL_mixer back-end of the windowed game plays them. Voices: a one-shot overlaps
// everything; Play on a source cuts whatever that source's Play started before.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // time is the scene's real time in seconds, for back-ends that keep a record.
  virtual void PlayOneShot(const AudioClip& clip, float volume, double time) = 0;
  virtual void PlayOnSource(int sourceId, const AudioClip& clip, float volume, double time) = 0;
  virtual void StopSource(int sourceId, double time) = 0;
  // Listener state: muted silences everything; volume scales everything (0..1).
  virtual void SetListener(bool enabled, float volume) = 0;
};

class NullAudioBackend : public AudioBackend {
 public:
  struct Voice {
    std::string clip;
    int sourceId = -1;      // -1 for a one-shot
    bool oneShot = true;
    bool audible = true;    // false when the listener was muted or at volume 0
    float volume = 1.0f;    // after the listener's volume
    double start = 0.0;
    double end = 0.0;       // start + clip length, or the moment it was cut
    bool cut = false;
  };

  void PlayOneShot(const AudioClip& clip, float volume, double time) override;
  void PlayOnSource(int sourceId, const AudioClip& clip, float volume, double time) override;
  void StopSource(int sourceId, double time) override;
  void SetListener(bool enabled, float volume) override;

  // Every voice ever started, in order.
  const std::vector<Voice>& Voices() const { return voices_; }
  // Names of the audible voices sounding at time (started at or before, ending after).
  std::vector<std::string> SoundingAt(double time) const;
  void Clear() { voices_.clear(); }
  // Keeps only the newest entries so a long headless run does not grow without end.
  void SetHistoryLimit(std::size_t limit) { historyLimit_ = limit; }

 private:
  void Trim();

  std::vector<Voice> voices_;
  std::size_t historyLimit_ = 4096;
  bool enabled_ = true;
  float volume_ = 1.0f;
};

}  // namespace engine
