#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// Volumes are gains: NaN, infinities and negatives are silence; a loud one-shot may go
// above 1.
float SaneGain(float volume) { return std::isfinite(volume) && volume > 0.0f ? volume : 0.0f; }

double ClipSeconds(const AudioClip& clip) {
  if (clip.sampleRate <= 0) return 0.0;
  return static_cast<double>(clip.samples.size()) / static_cast<double>(clip.sampleRate);
}

}  // namespace

void NullAudioBackend::PlayOneShot(const AudioClip& clip, float volume, double time) {
  Voice voice;
  voice.clip = clip.name;
  voice.volume = SaneGain(volume) * volume_;
  voice.start = time;
  voice.end = time + ClipSeconds(clip);
  Record(std::move(voice));
}

void NullAudioBackend::PlayOnSource(int sourceId, const AudioClip& clip, float volume, double time) {
  Cut(sourceId, time);
  Voice voice;
  voice.clip = clip.name;
  voice.sourceId = sourceId;
  voice.oneShot = false;
  voice.volume = SaneGain(volume) * volume_;
  voice.start = time;
  voice.end = time + ClipSeconds(clip);
  lastOnSource_[sourceId] = dropped_ + voices_.size();
  Record(std::move(voice));
}

void NullAudioBackend::StopSource(int sourceId, double time) { Cut(sourceId, time); }

void NullAudioBackend::SetListener(bool enabled, float volume) {
  enabled_ = enabled;
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

std::vector<std::string> NullAudioBackend::SoundingAt(double time) const {
  std::vector<std::string> names;
  for (const Voice& voice : voices_)
    if (voice.audible && voice.start <= time && time < voice.end) names.push_back(voice.clip);
  return names;
}

void NullAudioBackend::Clear() {
  dropped_ += voices_.size();
  voices_.clear();
}

void NullAudioBackend::SetHistoryLimit(std::size_t limit) {
  historyLimit_ = limit;
  Trim();
}

void NullAudioBackend::Record(Voice voice) {
  // A muted listener still gets the record, so a test can see what would have played.
  voice.audible = enabled_ && voice.volume > 0.0f;
  // The record never holds more than the limit plus one: room for that once, then a
  // long run of pin touches records without touching the heap.
  if (voices_.capacity() < historyLimit_ + 1) voices_.reserve(historyLimit_ + 1);
  voices_.push_back(std::move(voice));
  Trim();
}

void NullAudioBackend::Cut(int sourceId, double time) {
  const auto found = lastOnSource_.find(sourceId);
  if (found == lastOnSource_.end()) return;
  // Trimmed away: nothing left in the record to end.
  if (found->second < dropped_) return;
  Voice& voice = voices_[found->second - dropped_];
  if (voice.end <= time) return;
  voice.end = std::max(voice.start, time);
  voice.cut = true;
}

void NullAudioBackend::Trim() {
  if (voices_.size() <= historyLimit_) return;
  // Drop a quarter of the limit beyond the excess, so the erase runs once every
  // limit/4 voices and recording stays O(1) amortised.
  const std::size_t keep = historyLimit_ - historyLimit_ / 4;
  const std::size_t drop = voices_.size() - keep;
  voices_.erase(voices_.begin(), voices_.begin() + static_cast<std::ptrdiff_t>(drop));
  dropped_ += drop;
}

}  // namespace engine
