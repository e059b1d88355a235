/*
 * Checks the path a sound takes through a scene: a source component asks the scene's audio system,
 * which passes the play on to its back-end with the scene's time. The back-end used here is mostly
 * the recorder, whose voice list shows what was started, cut or heard. The system also owns the
 * clips, makes postponed ones when needed, and holds the listener's volume and mute. The listener
 * and source components must cope with a scene that has no audio system, or one that gets it late.
 */
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioTestClips.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::AudioSystem;
using engine::NullAudioBackend;
using engine::Scene;
using Names = std::vector<std::string>;

using audio_test::Clip;

// A scene with the audio service and one object carrying a source, as the game sets it up.
class AudioScene : public ::testing::Test {
 protected:
  // Each member uses the ones above it, so their order matters: the service is added to the scene
  // first, and the recorder and clips come from it.
  Scene scene;
  AudioSystem& audio = scene.AddService<AudioSystem>();
  // A system made without a back-end of its own uses the recorder, so the pointer can be
  // dereferenced here.
  NullAudioBackend& record = *audio.Recorder();
  const AudioClip& ball = audio.AddClip(Clip("ball", 0.15));
  const AudioClip& chime = audio.AddClip(Clip("chime", 0.4));
  engine::GameObject& object = scene.CreateObject("Ball");
  AudioSource& source = object.AddComponent<AudioSource>();
};

TEST(AudioSystem, FindClipReturnsTheFirstClipOfExactlyThatName) {
  AudioSystem audio;
  const AudioClip& addBall = audio.AddClip(Clip("AddBall", 0.1));
  const AudioClip& lower = audio.AddClip(Clip("addball", 0.1));
  const AudioClip& pin = audio.AddClip(Clip("Pin", 0.1));
  // A duplicate name is accepted, but a search keeps finding the earlier clip.
  audio.AddClip(Clip("Pin", 0.2));
  const AudioClip& unnamed = audio.AddClip(Clip("", 0.1));
  // Many more clips must not move the ones handed out.
  for (int i = 0; i < 100; ++i) audio.AddClip(Clip("filler" + std::to_string(i), 0.01));
  const struct {
    const char* name;
    const AudioClip* expected;
  } cases[] = {{"AddBall", &addBall}, {"addball", &lower}, {"ADDBALL", nullptr}, {"AddBall ", nullptr},
               {"Pin", &pin},         {"", &unnamed},      {"Pi", nullptr}};
  // Addresses are compared, not contents. This shows both that the match is exact in case and
  // length, and that the references handed out stayed valid while the hundred fillers were added.
  for (const auto& c : cases) EXPECT_EQ(audio.FindClip(c.name), c.expected) << '"' << c.name << '"';
}

// Keeps the last listener state it was handed.
class ListenerProbe : public engine::AudioBackend {
 public:
  void PlayOneShot(const AudioClip&, float, double) override {}
  void PlayOnSource(int, const AudioClip&, float, double) override {}
  void StopSource(int, double) override {}
  void SetListener(bool enabled, float volume) override {
    ++calls;
    lastEnabled = enabled;
    lastVolume = volume;
  }
  int calls = 0;
  bool lastEnabled = false;
  // Starts at a volume that clamping can never produce, so a missing call cannot pass for a real
  // one.
  float lastVolume = -1.0f;
};

TEST(AudioSystem, ClampsTheVolumeAndHandsTheListenerStateToItsBackend) {
  auto owned = std::make_unique<ListenerProbe>();
  // The reference is taken before the move, which leaves the pointer empty. The system owns the
  // probe from then on, so it is only valid while the system lives.
  ListenerProbe& probe = *owned;
  AudioSystem audio(std::move(owned));
  // There is no recorder to offer when the back-end is of another kind.
  EXPECT_EQ(audio.Recorder(), nullptr);
  EXPECT_EQ(probe.calls, 1) << "a new system starts its back-end unmuted at full volume";
  EXPECT_TRUE(probe.lastEnabled);
  EXPECT_FLOAT_EQ(probe.lastVolume, 1.0f);

  const struct {
    float in;
    float out;
  } volumes[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const auto& c : volumes) {
    audio.SetVolume(c.in);
    EXPECT_FLOAT_EQ(audio.Volume(), c.out) << c.in;
    EXPECT_FLOAT_EQ(probe.lastVolume, c.out) << c.in;
  }
  audio.SetListenerEnabled(false);
  EXPECT_FALSE(audio.ListenerEnabled());
  EXPECT_FALSE(probe.lastEnabled);
  // The last volume in the table was infinity, clamped to 1, and that is what must survive the
  // mute.
  EXPECT_FLOAT_EQ(probe.lastVolume, 1.0f) << "muting keeps the volume";
  EXPECT_NE(AudioSystem().Recorder(), nullptr);
}

TEST_F(AudioScene, PlayCutsTheSourcesLastPlayWhileAOneShotKeepsSounding) {
  AudioSource& other = scene.CreateObject("Other").AddComponent<AudioSource>();
  source.clip = &ball;
  other.clip = &ball;
  // Moves the clock off zero, so that a start time taken from the scene can be told from a default
  // 0.
  scene.Tick(0.5);
  const double first = scene.GetTime().realtimeSinceStartup;
  source.PlayOneShot(chime);
  source.Play();
  other.Play();
  scene.Tick(1.0 / 60.0);
  const double second = scene.GetTime().realtimeSinceStartup;
  source.Play();

  const auto& v = record.Voices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_DOUBLE_EQ(v[0].start, first);
  EXPECT_FALSE(v[0].cut);
  EXPECT_TRUE(v[1].cut);
  EXPECT_DOUBLE_EQ(v[1].end, second);
  EXPECT_NE(v[1].sourceId, v[2].sourceId) << "each source has an id of its own";
  EXPECT_EQ(v[1].sourceId, v[3].sourceId);
  EXPECT_FALSE(v[2].cut);
  // Just before the second play the balls are those of voices 1 and 2. At that moment voice 1 is
  // cut and voice 3 takes its place, so the next list reads the same.
  EXPECT_EQ(record.SoundingAt(second - 0.001), (Names{"chime", "ball", "ball"}));
  EXPECT_EQ(record.SoundingAt(second), (Names{"chime", "ball", "ball"}));
  // The other source's ball has ended; the second Play's has not.
  EXPECT_EQ(record.SoundingAt(first + 0.16), (Names{"chime", "ball"}));

  source.Stop();
  EXPECT_TRUE(record.Voices()[3].cut);
  // Voice 3 was stopped at the very moment it began. Its end equals its start, so it never sounds,
  // and the ball still listed is the other source's.
  EXPECT_EQ(record.SoundingAt(second), (Names{"chime", "ball"}));
}

TEST_F(AudioScene, AClipLeftForLaterIsMadeInTurnOrWhenItIsFirstPlayed) {
  engine::ClipRecipe low;
  low.startHz = low.endHz = 220.0f;
  low.duration = 0.2f;
  engine::ClipRecipe high = low;
  high.startHz = high.endHz = 880.0f;
  high.duration = 0.3f;
  engine::ClipRecipe noise = low;
  noise.wave = engine::ClipRecipe::Wave::Noise;
  // The reference is usable at once, with its name in place, but the samples stay empty until the
  // clip is made.
  const AudioClip& first = audio.AddClipLater("low", low);
  const AudioClip& second = audio.AddClipLater("high", high);
  const AudioClip& third = audio.AddClipLater("noise", noise);
  EXPECT_EQ(audio.WaitingClips(), 3u);
  EXPECT_TRUE(first.samples.empty());
  EXPECT_EQ(audio.FindClip("high"), &second);

  // Played before its turn: made then, and the recorder hears its whole length.
  source.PlayOneShot(second);
  EXPECT_EQ(second.samples, engine::SynthesizeClip("high", high).samples);
  ASSERT_EQ(record.Voices().size(), 1u);
  // The recorder works out a voice's end from the clip's length, so a clip handed over before it
  // was made would give a voice of no length.
  EXPECT_NEAR(record.Voices()[0].end - record.Voices()[0].start, 0.3, 1e-6);
  EXPECT_EQ(audio.WaitingClips(), 2u);

  // The rest in their order, oldest first; a clip already made is left as it is.
  EXPECT_FALSE(audio.MakeWaitingClips(1));
  // The call was allowed to make one clip and took the oldest. It returned false because the noise
  // clip was still waiting.
  EXPECT_EQ(first.samples, engine::SynthesizeClip("low", low).samples);
  EXPECT_TRUE(third.samples.empty());
  source.clip = &third;
  // Play on the assigned clip must make it too, not only PlayOneShot. After this nothing is
  // waiting, so the next call returns true without work to do.
  source.Play();
  EXPECT_EQ(third.samples, engine::SynthesizeClip("noise", noise).samples);
  EXPECT_TRUE(audio.MakeWaitingClips(5));
  EXPECT_EQ(audio.Ready(first).samples, engine::SynthesizeClip("low", low).samples);
  EXPECT_EQ(first.name, "low");
  // A clip added with its samples was never waiting and passes through unchanged.
  EXPECT_EQ(audio.Ready(ball).samples.size(), ball.samples.size());
}

TEST_F(AudioScene, AnInactiveObjectIsSilentAndGoingInactiveStopsItsSource) {
  source.clip = &chime;
  source.Play();
  scene.Tick(0.1);
  object.SetActive(false);
  ASSERT_EQ(record.Voices().size(), 1u);
  // Deactivating the object cuts the voice at the current time, 0.1, well before the chime's own
  // end at 0.4.
  EXPECT_TRUE(record.Voices()[0].cut);
  EXPECT_DOUBLE_EQ(record.Voices()[0].end, 0.1);

  source.Play();
  source.PlayOneShot(ball);
  // Still the one voice from before: plays on an inactive object are dropped, not recorded as
  // silent.
  EXPECT_EQ(record.Voices().size(), 1u);
}

TEST(AudioSource, DoesNothingInASceneWithoutAudio) {
  Scene scene;
  AudioSource& source = scene.CreateObject("Lonely").AddComponent<AudioSource>();
  const AudioClip clip = Clip("pin", 0.1);
  source.clip = &clip;
  source.Play();
  source.PlayOneShot(clip);
  source.Stop();
  scene.Tick(0.1);
  EXPECT_FLOAT_EQ(AudioListener::GetVolume(), 1.0f);
  AudioListener::SetVolume(0.0f);
  // With no audio system there is nowhere to keep a volume, so the 0 set above is lost and reads
  // go on giving 1.
  EXPECT_FLOAT_EQ(AudioListener::GetVolume(), 1.0f);
}

TEST_F(AudioScene, VolumeIsSourceTimesShotTimesListener) {
  AudioListener::SetVolume(0.5f);
  EXPECT_FLOAT_EQ(AudioListener::GetVolume(), 0.5f);
  EXPECT_FLOAT_EQ(audio.Volume(), 0.5f);
  source.volume = 0.8f;
  source.clip = &ball;
  source.PlayOneShot(chime, 0.5f);
  source.Play();
  ASSERT_EQ(record.Voices().size(), 2u);
  // 0.8 for the source, times 0.5 for the shot, times 0.5 for the listener. Play has no shot
  // volume, so the next voice gets 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(record.Voices()[0].volume, 0.2f);
  EXPECT_FLOAT_EQ(record.Voices()[1].volume, 0.4f);
}

TEST_F(AudioScene, TheListenerIsTheMuteSwitch) {
  // Muted while building, before the scene had run its creation callbacks.
  AudioListener& listener = scene.CreateObject("Camera").AddComponent<AudioListener>();
  listener.SetEnabled(false);
  // The mute has to reach the system straight away, without waiting for a tick or an awake pass.
  EXPECT_FALSE(audio.ListenerEnabled());
  source.PlayOneShot(chime);
  listener.SetEnabled(true);
  source.PlayOneShot(chime);
  ASSERT_EQ(record.Voices().size(), 2u);
  EXPECT_FALSE(record.Voices()[0].audible) << "recorded while muted, but not heard";
  EXPECT_TRUE(record.Voices()[1].audible);
  // Both chimes started at 0.0, but only the audible one is listed.
  EXPECT_EQ(record.SoundingAt(0.0), (Names{"chime"}));
}

TEST(AudioListener, AMuteSetBeforeTheAudioSystemExistedReachesItOnAwake) {
  Scene scene;
  AudioListener& listener = scene.CreateObject("Camera").AddComponent<AudioListener>();
  listener.SetEnabled(false);
  AudioSystem& audio = scene.AddService<AudioSystem>();
  // Adding the service does not look for listeners already in the scene. The mute arrives only
  // when the listener wakes, in the flush below.
  EXPECT_TRUE(audio.ListenerEnabled());
  scene.FlushAwake();
  EXPECT_FALSE(audio.ListenerEnabled());
  EXPECT_FALSE(listener.GetEnabled());
}

}  // namespace
