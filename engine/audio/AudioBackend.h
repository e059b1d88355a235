#pragma once
// Where sound goes. The null back-end (headless runs, tests) records every request; the
// SDL_mixer back-end of the windowed game plays them. Voices: a one-shot overlaps
// everything; Play on a source cuts whatever that source's Play started before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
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
  void Clear();
  // Keeps only the newest entries so a long headless run does not grow without end.
  void SetHistoryLimit(std::size_t limit);

 private:
  void Trim();
  void Record(Voice voice);
  // Ends the voice the source's last Play started, if it still sounds at time.
  void Cut(int sourceId, double time);

  std::vector<Voice> voices_;
  // Voices are numbered from the first ever recorded; voices_[0] is number dropped_.
  // Numbers survive trimming, so a source's last voice is found (or known gone) after it.
  std::size_t dropped_ = 0;
  std::unordered_map<int, std::size_t> lastOnSource_;
  std::size_t historyLimit_ = 4096;
  bool enabled_ = true;
  float volume_ = 1.0f;
};

}  // namespace engine
