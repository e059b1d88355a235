// The windowed sound before (or without) a device: every request still reaches a
// recording back-end, so nothing the game asks for is lost or crashes.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SdlMixerBackend.h"

namespace {

TEST(SdlMixerBackend, WithoutADeviceKeepsTheRecordAndTheListener) {
  engine::SdlMixerBackend sound;
  const engine::AudioClip pin = engine::SynthesizeClip("pin", engine::ClipRecipe{});
  sound.SetListener(false, 0.5f);
  sound.PlayOneShot(pin, 1.0f, 1.0);
  sound.SetListener(true, 0.5f);
  sound.PlayOnSource(3, pin, 1.0f, 2.0);
  sound.StopSource(3, 2.01);
  const auto& voices = sound.Fallback().Voices();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_FALSE(voices[0].audible) << "muted when it played";
  EXPECT_TRUE(voices[1].audible);
  EXPECT_FLOAT_EQ(voices[1].volume, 0.5f);
  EXPECT_TRUE(voices[1].cut);
  EXPECT_FALSE(sound.IsOpen());
}

}  // namespace
