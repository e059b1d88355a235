/*
 * Checks the recording back-end, which plays nothing and keeps a list of voices with their start,
 * end, volume and whether they were cut. Time is passed into each play and stop call, so the tests
 * choose the moments themselves and need no clock. A play on a source cuts that source's previous
 * voice if it still sounds, while one-shots are left to run out. The tests then read the voice
 * list, or ask which clips sound at a moment, and cover cutting, the listener's volume and mute,
 * and the trimming of old history.
 */
#include "engine/audio/AudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTestClips.h"

namespace {

using engine::AudioClip;
using engine::NullAudioBackend;
using Names = std::vector<std::string>;

using audio_test::Clip;

TEST(NullAudioBackend, PlayCutsOnlyItsSourcesVoiceThatStillSounds) {
  const AudioClip ball = Clip("ball", 0.15);
  const AudioClip chime = Clip("chime", 0.4);
  const double frame = 1.0 / 60.0;
  NullAudioBackend audio;
  audio.PlayOneShot(chime, 1.0f, 0.0);
  audio.PlayOnSource(1, ball, 1.0f, 0.0);
  audio.PlayOnSource(2, ball, 1.0f, 0.0);
  audio.PlayOnSource(1, ball, 1.0f, frame);
  // The voice started at one frame ends at 1/60 + 0.15, about 0.167 s, so at 1.0 there is nothing
  // left to cut and that voice keeps its natural end.
  audio.PlayOnSource(1, ball, 1.0f, 1.0);  // the previous one ended long ago
  audio.StopSource(1, 1.05);
  // A second stop must not move the end already set at 1.05.
  audio.StopSource(1, 2.0);  // already stopped

  const auto& v = audio.Voices();
  ASSERT_EQ(v.size(), 5u);
  EXPECT_TRUE(v[0].oneShot);
  EXPECT_FALSE(v[0].cut);
  EXPECT_DOUBLE_EQ(v[0].end, 0.4);
  EXPECT_TRUE(v[1].cut);
  EXPECT_DOUBLE_EQ(v[1].end, frame);
  EXPECT_FALSE(v[2].cut) << "another source's voice";
  EXPECT_DOUBLE_EQ(v[2].end, 0.15);
  EXPECT_FALSE(v[3].cut) << "ended on its own before the next Play";
  EXPECT_DOUBLE_EQ(v[3].end, frame + 0.15);
  EXPECT_TRUE(v[4].cut);
  EXPECT_DOUBLE_EQ(v[4].end, 1.05);
  EXPECT_EQ(v[4].sourceId, 1);
  EXPECT_FALSE(v[4].oneShot);

  // A voice sounds from its start up to, but not including, its end. At one frame the first ball
  // has just been cut and its replacement has just begun, so the count stays at two balls. At 0.15
  // source 2's ball is over and only the replacement is left.
  EXPECT_EQ(audio.SoundingAt(0.0), (Names{"chime", "ball", "ball"}));
  EXPECT_EQ(audio.SoundingAt(frame), (Names{"chime", "ball", "ball"}));
  EXPECT_EQ(audio.SoundingAt(0.15), (Names{"chime", "ball"}));
  EXPECT_EQ(audio.SoundingAt(1.05), (Names{}));
}

// One listener state and one requested volume, with what the recorded voice must then show.
struct ListenerCase {
  bool enabled;
  float listenerVolume;
  float requestVolume;
  bool audible;
  float volume;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The listener's volume is limited to 1 before it multiplies the request: 2.0 with 0.5 gives 0.5,
// not 1.0. NaN and negative values become 0. A disabled listener makes the voice inaudible but
// leaves its volume at 1.0.
constexpr ListenerCase kListener[] = {
    {true, 1.0f, 0.5f, true, 0.5f},   {true, 0.5f, 0.8f, true, 0.4f},  {false, 1.0f, 1.0f, false, 1.0f},
    {true, 0.0f, 1.0f, false, 0.0f},  {true, 2.0f, 0.5f, true, 0.5f},  {true, kNaN, 1.0f, false, 0.0f},
    {true, 1.0f, kNaN, false, 0.0f},  {true, 1.0f, -1.0f, false, 0.0f}, {true, 1.0f, 0.0f, false, 0.0f},
};

TEST(NullAudioBackend, RecordsEveryVoiceButOnlyAnEnabledListenerAtSomeVolumeHearsIt) {
  const AudioClip pin = Clip("pin", 0.1);
  for (const auto& c : kListener) {
    NullAudioBackend audio;
    audio.SetListener(c.enabled, c.listenerVolume);
    audio.PlayOneShot(pin, c.requestVolume, 1.0);
    audio.PlayOnSource(3, pin, c.requestVolume, 1.0);
    ASSERT_EQ(audio.Voices().size(), 2u);
    for (const auto& voice : audio.Voices()) {
      EXPECT_EQ(voice.audible, c.audible) << c.enabled << " " << c.listenerVolume << " " << c.requestVolume;
      EXPECT_FLOAT_EQ(voice.volume, c.volume) << c.enabled << " " << c.listenerVolume << " " << c.requestVolume;
    }
    // Inaudible voices stay in the list but are left out of what sounds.
    EXPECT_EQ(audio.SoundingAt(1.0).size(), c.audible ? 2u : 0u);
  }
}

TEST(NullAudioBackend, TrimmingKeepsTheNewestAndLaterCutsStillFindTheirVoice) {
  const AudioClip song = Clip("song", 10.0);
  std::vector<AudioClip> pins;
  for (int i = 0; i < 40; ++i) pins.push_back(Clip("pin" + std::to_string(i), 0.05));
  NullAudioBackend audio;
  // The plays below add 29 voices. The newest 8 are source 2 at 0.3, pin20 to pin24, source 2 at
  // 0.4 and source 1 at 0.5, so source 2's first voice is the oldest one that still fits.
  audio.SetHistoryLimit(8);

  audio.PlayOnSource(1, song, 1.0f, 0.0);  // trimmed away below, still "sounding"
  for (int i = 0; i < 20; ++i) audio.PlayOneShot(pins[i], 1.0f, 0.01 * i);
  audio.PlayOnSource(2, song, 1.0f, 0.3);
  for (int i = 20; i < 25; ++i) audio.PlayOneShot(pins[i], 1.0f, 0.31);
  audio.PlayOnSource(2, song, 1.0f, 0.4);
  // Source 1's earlier voice has been trimmed by now. A position remembered from before the trim
  // would point at some other voice and cut that one instead.
  audio.PlayOnSource(1, song, 1.0f, 0.5);

  const auto& v = audio.Voices();
  ASSERT_LE(v.size(), 8u);
  // Guards the unsigned size() - 3 below, which would wrap round on a shorter list.
  ASSERT_GE(v.size(), 3u);
  // Newest last, in order.
  EXPECT_EQ(v.back().sourceId, 1);
  EXPECT_EQ(v[v.size() - 2].sourceId, 2);
  EXPECT_DOUBLE_EQ(v[v.size() - 2].start, 0.4);
  EXPECT_EQ(v[v.size() - 3].clip, "pin24");
  bool sawFirstPlayOfTwo = false;
  for (const auto& voice : v) {
    if (voice.oneShot) {
      EXPECT_FALSE(voice.cut) << voice.clip << " was cut in place of a source's voice";
    }
    if (voice.sourceId == 2 && voice.start == 0.3) {
      sawFirstPlayOfTwo = true;
      EXPECT_TRUE(voice.cut);
      EXPECT_DOUBLE_EQ(voice.end, 0.4);
    }
  }
  EXPECT_TRUE(sawFirstPlayOfTwo) << "the history should still hold source 2's first voice";
  EXPECT_FALSE(v.back().cut);

  // A long run stays bounded; Clear forgets everything, and cuts after it find nothing.
  for (int i = 0; i < 10000; ++i) audio.PlayOneShot(pins[static_cast<std::size_t>(i % 40)], 1.0f, 1.0 + i);
  EXPECT_LE(audio.Voices().size(), 8u);
  // The last index is 9999, and 9999 % 40 is 39.
  EXPECT_EQ(audio.Voices().back().clip, "pin39");
  audio.Clear();
  audio.StopSource(2, 20000.0);
  audio.PlayOnSource(1, song, 1.0f, 20000.0);
  ASSERT_EQ(audio.Voices().size(), 1u);
  EXPECT_FALSE(audio.Voices()[0].cut);
}

}  // namespace
