#pragma once
// Plays the synthesised clips through SDL_mixer: one-shots on any free channel (pin
// touches overlap), each restartable source on a channel of its own, so Play cuts what
// that source played before and nothing else. The listener's mute and global volume act
// on everything at once through the mixer's master volume.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class SdlMixerBackend : public AudioBackend {
 public:
  // Opens the audio device now; with none it hands back the null back-end instead and
  // says so once on stderr, so a machine without sound still runs the game.
  static std::unique_ptr<AudioBackend> Open();

  // Not playing yet: until OpenDevice, and for good when the device cannot be opened,
  // every request goes to a null back-end, which keeps the record. A window opens its
  // sound this way after its first frame is up, so start-up never waits for the device.
  SdlMixerBackend() = default;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;
  ~SdlMixerBackend() override;

  // False, said once on stderr, when there is no device; tried once only.
  bool OpenDevice();
  bool IsOpen() const { return open_; }
  NullAudioBackend& Fallback() { return fallback_; }

  void PlayOneShot(const AudioClip& clip, float volume, double time) override;
  void PlayOnSource(int sourceId, const AudioClip& clip, float volume, double time) override;
  void StopSource(int sourceId, double time) override;
  void SetListener(bool enabled, float volume) override;

  static constexpr int kChannels = 24;
  // Channels kept for the restartable sources; further sources share the last one.
  static constexpr int kSourceChannels = 4;

 private:
  // The clip converted to the device's format, made once per clip.
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  int ChannelFor(int sourceId);
  void ApplyMaster();

  std::unordered_map<const AudioClip*, Mix_Chunk*> chunks_;
  std::unordered_map<int, int> sourceChannels_;
  int deviceRate_ = 0;
  unsigned short deviceFormat_ = 0;
  int deviceChannels_ = 0;
  NullAudioBackend fallback_;
  bool open_ = false;
  bool tried_ = false;
  bool enabled_ = true;
  float volume_ = 1.0f;
};

}  // namespace engine
