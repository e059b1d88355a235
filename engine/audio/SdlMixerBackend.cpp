/*
 * Plays clips through SDL_mixer once OpenDevice has succeeded, and passes plays and stops to
 * fallback_ until then. Each clip is converted to the device's format on first use and kept in
 * chunks_ by its address, so a clip must outlive its use here. Sources are given reserved channels
 * in sourceChannels_, while one-shots take whichever other channel is free. Mute and volume are
 * stored even while closed and reach the mixer through ApplyMaster.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// Turns a gain into the mixer's whole-number scale: 0.5 gives half of MIX_MAX_VOLUME, 3.0 gives
// all of it, and negative, NaN or infinite gains give 0.
int MixVolume(float gain) {
  if (!std::isfinite(gain) || gain <= 0.0f) return 0;
  return static_cast<int>(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioBackend> SdlMixerBackend::Open() {
  auto backend = std::make_unique<SdlMixerBackend>();
  if (!backend->OpenDevice()) return std::make_unique<NullAudioBackend>();
  return backend;
}

bool SdlMixerBackend::OpenDevice() {
  if (tried_) return open_;
  tried_ = true;
  const auto fail = [](const char* why) {
    std::fprintf(stderr, "pinspiral: no sound (%s); playing silently\n", why);
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  if (Mix_OpenAudio(kAudioSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    // Copied first, because the pointer leads into SDL's own error buffer, which the shutdown
    // below may change.
    const std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why.c_str());
  }
  // The device may have opened with another rate, format or channel count than asked for, so
  // ChunkFor converts to what is reported here.
  Uint16 format = 0;
  Mix_QuerySpec(&deviceRate_, &format, &deviceChannels_);
  deviceFormat_ = format;
  Mix_AllocateChannels(kChannels);
  // Channels 0..kSourceChannels-1 never take one-shots.
  Mix_ReserveChannels(kSourceChannels);
  open_ = true;
  // Brings in a mute or volume that was set before the device opened.
  ApplyMaster();
  return true;
}

SdlMixerBackend::~SdlMixerBackend() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [clip, chunk] : chunks_) {
    if (chunk == nullptr) continue;
    // ChunkFor allocated this buffer, and Mix_FreeChunk leaves buffers given to Mix_QuickLoad_RAW
    // alone, so it is freed here by hand.
    SDL_free(chunk->abuf);
    chunk->abuf = nullptr;
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const AudioClip& clip) {
  if (const auto found = chunks_.find(&clip); found != chunks_.end()) return found->second;
  Mix_Chunk* chunk = nullptr;
  SDL_AudioCVT cvt;
  // The samples must be there by the first call: an empty clip is stored as null and stays silent
  // afterwards.
  const int len = static_cast<int>(clip.samples.size() * sizeof(std::int16_t));
  if (len > 0 &&
      SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, deviceFormat_, static_cast<Uint8>(deviceChannels_),
                        deviceRate_) >= 0) {
    cvt.len = len;
    // The conversion works in place, so the buffer needs room for its largest stage: going from
    // mono to stereo alone doubles the bytes.
    cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1))));
    if (cvt.buf != nullptr) {
      std::memcpy(cvt.buf, clip.samples.data(), static_cast<std::size_t>(len));
      if (SDL_ConvertAudio(&cvt) == 0) {
        chunk = Mix_QuickLoad_RAW(cvt.buf, static_cast<Uint32>(cvt.len_cvt));
      }
      if (chunk == nullptr) SDL_free(cvt.buf);
    }
  }
  // A clip that cannot be converted stays silent rather than being tried every time.
  chunks_.emplace(&clip, chunk);
  return chunk;
}

int SdlMixerBackend::ChannelFor(int sourceId) {
  if (const auto found = sourceChannels_.find(sourceId); found != sourceChannels_.end()) return found->second;
  // Sources take channels in order of first play: the first gets 0, the fourth gets 3, and a fifth
  // also gets 3, where the two cut each other off.
  const int channel = std::min(static_cast<int>(sourceChannels_.size()), kSourceChannels - 1);
  sourceChannels_.emplace(sourceId, channel);
  return channel;
}

void SdlMixerBackend::PlayOneShot(const AudioClip& clip, float volume, double time) {
  if (!open_) return fallback_.PlayOneShot(clip, volume, time);
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr || !enabled_) return;
  // With every free channel busy the newest touch is dropped; a burst of pin sounds stays
  // a burst either way.
  const int channel = Mix_PlayChannel(-1, chunk, 0);
  // The mixer picks the channel, so its volume can only be set after the play call.
  if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void SdlMixerBackend::PlayOnSource(int sourceId, const AudioClip& clip, float volume, double time) {
  if (!open_) return fallback_.PlayOnSource(sourceId, clip, volume, time);
  const int channel = ChannelFor(sourceId);
  // Halted before the mute check, so a muted Play still cuts off the source's earlier sound.
  Mix_HaltChannel(channel);
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr || !enabled_) return;
  Mix_Volume(channel, MixVolume(volume));
  Mix_PlayChannel(channel, chunk, 0);
}

void SdlMixerBackend::StopSource(int sourceId, double time) {
  if (!open_) return fallback_.StopSource(sourceId, time);
  if (const auto found = sourceChannels_.find(sourceId); found != sourceChannels_.end()) Mix_HaltChannel(found->second);
}

void SdlMixerBackend::SetListener(bool enabled, float volume) {
  enabled_ = enabled;
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  fallback_.SetListener(enabled, volume);
  ApplyMaster();
}

void SdlMixerBackend::ApplyMaster() {
  if (open_) Mix_MasterVolume(enabled_ ? MixVolume(volume_) : 0);
}

}  // namespace engine
