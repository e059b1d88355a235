// Sounds by name: exact, case-sensitive, first match; PlayAudio restarts its source while
// one-shots overlap.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"
#include "services/AudioManager.h"
#include "engine/audio/AudioSource.h"

namespace {

// A scene with an audio system and one AudioManager whose clips carry the given names in the given
// order, twins included. The bind and the audio system are both made from the scene, so it must
// stay the first member.
struct AudioScene {
  engine::Scene scene;
  engine::Scene::Bind bound{scene};
  engine::AudioSystem& sound = scene.AddService<engine::AudioSystem>();
  AudioManager* audio = nullptr;

  explicit AudioScene(const std::vector<std::string>& names) {
    engine::GameObject& object = scene.CreateObject("AudioManager");
    audio = &object.AddComponent<AudioManager>();
    audio->oneShotSource = &object.AddComponent<engine::AudioSource>();
    engine::ClipRecipe recipe;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Each clip gets its own pitch, 300 Hz for the first, 400 Hz for the second and so on, so
      // clips of the same name still differ in their samples.
      recipe.startHz = 300.0f + 100.0f * static_cast<float>(i);
      audio->clips.push_back(&sound.AddClip(engine::SynthesizeClip(names[i], recipe)));
    }
    scene.FlushAwake();
  }
  const std::vector<engine::NullAudioBackend::Voice>& Voices() { return sound.Recorder()->Voices(); }
};

TEST(AudioManager, FindsClipsByExactNameAndTakesTheFirstOfTwins) {
  AudioScene s({"addball", "AddBall ", "Merge", "Merge"});
  EXPECT_EQ(AudioManager::ADInstance(), s.audio);
  s.audio->PlayAudioByType(EAudioType::AddBall);
  EXPECT_TRUE(s.Voices().empty()) << "letter case and spaces matter";
  s.audio->PlayAudioByType(EAudioType::Merge);
  ASSERT_EQ(s.Voices().size(), 1u);
  // Index 2 is the first Merge at 500 Hz and index 3 its twin at 600 Hz, so equal samples mean the
  // first was found.
  EXPECT_EQ(s.audio->clips[2]->samples, s.sound.FindClip("Merge")->samples);
  EXPECT_EQ(s.Voices()[0].clip, "Merge");
}

TEST(AudioManager, PinTouchRestartsItsSourceWhileOneShotsPlayOn) {
  AudioScene s({"Merge", "PinTouch", "AddBall"});
  s.audio->PlayAudioByType(EAudioType::Merge);
  s.audio->PlayAudio(EAudioType::PinTouch);
  // One frame passes so that the second pin touch starts while the first is still sounding.
  s.scene.Tick(1.0 / 60.0);
  s.audio->PlayAudio(EAudioType::PinTouch);
  const double now = s.scene.GetTime().realtimeSinceStartup;
  const auto sounding = s.sound.Recorder()->SoundingAt(now);
  EXPECT_EQ(std::count(sounding.begin(), sounding.end(), "PinTouch"), 1) << "only the latest pin touch";
  EXPECT_EQ(std::count(sounding.begin(), sounding.end(), "Merge"), 1) << "the one-shot keeps playing";
  ASSERT_EQ(s.Voices().size(), 3u);
  // Voices are kept in starting order: 0 is Merge, 1 the first pin touch, 2 the second, which cut
  // voice 1 short.
  EXPECT_TRUE(s.Voices()[1].cut);
  EXPECT_FALSE(s.Voices()[0].cut);
}

TEST(AudioManager, SecondManagerStaysUnregistered) {
  AudioScene s({});
  engine::GameObject& other = s.scene.CreateObject("Other");
  other.AddComponent<AudioManager>();
  // The fixture's manager awoke earlier, so this one finds the instance taken.
  s.scene.FlushAwake();
  EXPECT_EQ(AudioManager::ADInstance(), s.audio);
}

}  // namespace
