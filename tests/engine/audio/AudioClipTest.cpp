/*
 * Checks the synthesis that turns a clip recipe into 16-bit samples. Each test builds a recipe,
 * has it synthesized and measures the samples: a hash for exact repeatability, zero crossings for
 * pitch, the step between neighbours for clicks, and the peak for loudness. One test recomputes a
 * plain tone from its formula and compares it sample by sample. The last table feeds in broken
 * recipes, which must still give a clip of bounded length that starts and ends at zero.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using engine::AudioClip;
using engine::ClipRecipe;
using engine::SynthesizeClip;
using Wave = ClipRecipe::Wave;

constexpr double kRate = engine::kAudioSampleRate;
constexpr float kClipNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A two-note chime that glides: every part of the synthesis shows in its samples.
ClipRecipe Chime(Wave wave) {
  ClipRecipe r;
  r.wave = wave;
  r.startHz = 660.0f;
  r.endHz = 990.0f;
  r.duration = 0.4f;
  r.attack = 0.004f;
  r.decay = 9.0f;
  r.volume = 0.8f;
  r.secondToneRatio = 1.5f;
  r.secondToneDelay = 0.12f;
  return r;
}

// A 32-bit FNV-1a hash over the samples, so that one number can stand for the whole clip in the
// golden test.
std::uint32_t Fnv1a(const AudioClip& clip) {
  std::uint32_t hash = 2166136261u;
  for (const std::int16_t sample : clip.samples) {
    // Going through the unsigned type and taking the low byte first gives the same hash whatever
    // the machine's byte order.
    const auto bits = static_cast<std::uint16_t>(sample);
    for (const int shift : {0, 8}) {
      hash ^= static_cast<std::uint8_t>(bits >> shift);
      hash *= 16777619u;
    }
  }
  return hash;
}

// Upward zero crossings per second between two moments: the pitch of a plain tone.
double PitchBetween(const AudioClip& clip, double from, double to) {
  // The moments are in seconds and must lie inside the clip, since the indices made from them are
  // not checked against its size.
  const auto first = static_cast<std::size_t>(from * kRate);
  const auto last = static_cast<std::size_t>(to * kRate);
  int crossings = 0;
  for (std::size_t n = first + 1; n < last; ++n)
    if (clip.samples[n - 1] < 0 && clip.samples[n] >= 0) ++crossings;
  // Whole crossings are counted, so the result moves in steps of 1 / (to - from): over a 0.1 s
  // window one crossing more or less shifts it by 10 Hz.
  return crossings / (to - from);
}

TEST(SynthesizeClip, IsDeterministicDownToTheBit) {
  for (const Wave wave : {Wave::Sine, Wave::Noise}) {
    const AudioClip a = SynthesizeClip("chime", Chime(wave));
    const AudioClip b = SynthesizeClip("chime", Chime(wave));
    EXPECT_EQ(a.samples, b.samples);
  }
  // Golden values: a platform whose arithmetic differs shows here first.
  EXPECT_EQ(Fnv1a(SynthesizeClip("chime", Chime(Wave::Sine))), 3587936312u);
  EXPECT_EQ(Fnv1a(SynthesizeClip("chime", Chime(Wave::Noise))), 1465353742u);
}

TEST(SynthesizeClip, EveryWaveStartsAndEndsAtZeroWithinRange) {
  for (const Wave wave : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw, Wave::Noise}) {
    const AudioClip clip = SynthesizeClip("cue", Chime(wave));
    // 0.4 s at 44100 samples a second.
    ASSERT_EQ(clip.samples.size(), 17640u);
    EXPECT_FLOAT_EQ(clip.Length(), 0.4f);
    EXPECT_EQ(clip.samples.front(), 0) << static_cast<int>(wave);
    EXPECT_EQ(clip.samples.back(), 0) << static_cast<int>(wave);
    // The last 5 ms fade out: nothing loud right before the end.
    for (std::size_t n = clip.samples.size() - 20; n < clip.samples.size(); ++n)
      EXPECT_LE(std::abs(clip.samples[n]), 400) << "sample " << n << " of wave " << static_cast<int>(wave);
    int loudest = 0;
    for (const std::int16_t s : clip.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_LE(loudest, 32767);
    // A lower bound as well, since a clip of zeros would pass the other checks in this loop.
    EXPECT_GT(loudest, 8000) << "wave " << static_cast<int>(wave) << " is nearly silent";
  }
}

// A plain tone is exactly the documented formula: volume × envelope × sin(2π f t).
TEST(SynthesizeClip, PlainToneFollowsAttackAndExponentialDecay) {
  ClipRecipe r;
  r.startHz = r.endHz = 440.0f;
  r.duration = 0.3f;
  r.attack = 0.01f;
  r.decay = 8.0f;
  r.volume = 0.6f;
  const AudioClip clip = SynthesizeClip("pin", r);
  // 0.3 s at 44100 samples a second.
  ASSERT_EQ(clip.samples.size(), 13230u);
  const double attack = static_cast<double>(r.attack);
  // The fade-out at the end is checked elsewhere.
  for (std::size_t n = 0; n + 250 < clip.samples.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    // A straight rise to 1 over the attack, then a decay counted from the end of the attack. The
    // two meet at 1, so there is no jump between them.
    const double envelope = t < attack ? t / attack : std::exp(-8.0 * (t - attack));
    // Only the fraction of a cycle matters to the sine, and keeping the argument small keeps its
    // precision.
    const double cycles = std::fmod(440.0 * static_cast<double>(n) / kRate, 1.0);
    const double expected = 0.6 * envelope * std::sin(2.0 * 3.14159265358979323846 * cycles) * 32767.0;
    // A tolerance of just over one step lets the synthesis round or truncate to an integer.
    ASSERT_NEAR(clip.samples[n], expected, 1.01) << "sample " << n;
  }
}

// The recipe fields that matter for pitch, the window to listen in, in seconds, and the pitch
// expected there. In the second-note row the window opens at 0.32 s: the first note has then
// decayed to about e^-9.6, while the second, 0.12 s old, is at about e^-3.6 and sets the
// crossings.
struct PitchCase {
  const char* what;
  float startHz;
  float endHz;
  float decay;
  float secondToneRatio;
  double from;
  double to;
  double expectedHz;
};

// A 0.5 s sine with a second tone 0.2 s in. The glide is exponential: halfway from
// 200 to 800 Hz it sounds 400 Hz, where a linear one would sound 500.
constexpr PitchCase kPitches[] = {
    {"steady tone", 440.0f, 440.0f, 0.0f, 0.0f, 0.05, 0.45, 440.0},
    {"rising glide", 200.0f, 800.0f, 0.0f, 0.0f, 0.2, 0.3, 400.0},
    {"falling glide", 800.0f, 200.0f, 0.0f, 0.0f, 0.2, 0.3, 400.0},
    {"first note of two", 400.0f, 400.0f, 30.0f, 2.0f, 0.05, 0.2, 400.0},
    {"second note once the first has died", 400.0f, 400.0f, 30.0f, 2.0f, 0.32, 0.45, 800.0},
};

TEST(SynthesizeClip, PitchGlidesExponentiallyAndTheSecondToneSitsAtItsRatio) {
  for (const auto& c : kPitches) {
    ClipRecipe r;
    r.startHz = c.startHz;
    r.endHz = c.endHz;
    r.duration = 0.5f;
    r.decay = c.decay;
    r.secondToneRatio = c.secondToneRatio;
    r.secondToneDelay = 0.2f;
    const AudioClip clip = SynthesizeClip("tone", r);
    // Six percent of 400 Hz is 24 Hz: wide enough for a miscounted crossing, which is 10 Hz here,
    // yet narrow enough to reject the 500 Hz of a linear glide.
    EXPECT_NEAR(PitchBetween(clip, c.from, c.to), c.expectedHz, c.expectedHz * 0.06) << c.what;
  }
}

TEST(SynthesizeClip, GlidesAndSecondTonesNeverClick) {
  ClipRecipe r = Chime(Wave::Sine);
  r.startHz = 300.0f;
  r.endHz = 3000.0f;
  r.volume = 1.0f;
  const AudioClip clip = SynthesizeClip("whoop", r);
  // A continuous sine moves at most 2π f / rate of full scale per sample (f tops at the
  // second tone's 4500 Hz); a phase jump would step far more.
  const int maxStep = static_cast<int>(32767.0 * 2.0 * 3.1416 * 4500.0 / kRate) + 200;
  for (std::size_t n = 1; n < clip.samples.size(); ++n)
    ASSERT_LE(std::abs(clip.samples[n] - clip.samples[n - 1]), maxStep) << "sample " << n;
}

// Two full-volume square waves, 10 ms apart and barely decaying, add up to nearly twice full scale
// where they agree. Clamping the sum would pin long runs of samples at 32767, so only a handful
// may sit there.
TEST(SynthesizeClip, OverlappingNotesAreScaledRatherThanFlattenedAtTheRail) {
  ClipRecipe r = Chime(Wave::Square);
  r.volume = 1.0f;
  r.decay = 0.5f;
  r.secondToneRatio = 1.0f;
  r.secondToneDelay = 0.01f;
  const AudioClip clip = SynthesizeClip("loud", r);
  int atRail = 0;
  for (const std::int16_t s : clip.samples) atRail += std::abs(static_cast<int>(s)) >= 32767 ? 1 : 0;
  EXPECT_LT(atRail, 50);
}

TEST(SynthesizeClip, DifferentRecipesGiveDifferentClips) {
  const ClipRecipe base = Chime(Wave::Sine);
  // Each copy differs from the base in a single field, so a field the synthesis ignored would give
  // the same samples and fail the comparison.
  ClipRecipe variants[6] = {base, base, base, base, base, base};
  variants[0].wave = Wave::Triangle;
  variants[1].startHz = 700.0f;
  variants[2].endHz = 500.0f;
  variants[3].decay = 3.0f;
  variants[4].secondToneRatio = 2.0f;
  variants[5].secondToneDelay = 0.05f;
  const AudioClip reference = SynthesizeClip("a", base);
  for (const ClipRecipe& v : variants) EXPECT_NE(SynthesizeClip("a", v).samples, reference.samples);
}

// A recipe with something unusable in it and the sample count it must still give.
struct HostileCase {
  const char* what;
  ClipRecipe recipe;
  std::size_t samples;  // 0: the default 0.15 s
};

// Starts from the default recipe with a second tone switched on, so that a bad ratio or delay has
// a tone to act on. The change is a plain function pointer, so the lambdas passed in cannot
// capture anything.
ClipRecipe With(void (*change)(ClipRecipe&)) {
  ClipRecipe r;
  r.secondToneRatio = 1.5f;
  r.secondToneDelay = 0.05f;
  change(r);
  return r;
}

// Lengths are held between 0.01 s and 5 s: 441 and 220500 samples. NaN, zero and negative
// durations take the lower limit, a minute and infinity the upper. Faults in the other fields must
// not change the length.
const HostileCase kHostile[] = {
    {"NaN duration", With([](ClipRecipe& r) { r.duration = kClipNaN; }), 441},
    {"negative duration", With([](ClipRecipe& r) { r.duration = -1.0f; }), 441},
    {"zero duration", With([](ClipRecipe& r) { r.duration = 0.0f; }), 441},
    {"a minute", With([](ClipRecipe& r) { r.duration = 60.0f; }), 220500},
    {"endless", With([](ClipRecipe& r) { r.duration = kInf; }), 220500},
    {"NaN pitch", With([](ClipRecipe& r) { r.startHz = r.endHz = kClipNaN; }), 0},
    {"zero pitch", With([](ClipRecipe& r) { r.startHz = r.endHz = 0.0f; }), 0},
    {"negative pitch", With([](ClipRecipe& r) { r.startHz = -440.0f; }), 0},
    {"pitch past hearing", With([](ClipRecipe& r) { r.endHz = 1e9f; }), 0},
    {"NaN attack", With([](ClipRecipe& r) { r.attack = kClipNaN; }), 0},
    {"attack past the end", With([](ClipRecipe& r) { r.attack = 100.0f; }), 0},
    {"negative decay", With([](ClipRecipe& r) { r.decay = -50.0f; }), 0},
    {"infinite decay", With([](ClipRecipe& r) { r.decay = kInf; }), 0},
    {"NaN volume", With([](ClipRecipe& r) { r.volume = kClipNaN; }), 0},
    {"volume 7", With([](ClipRecipe& r) { r.volume = 7.0f; }), 0},
    {"NaN second tone", With([](ClipRecipe& r) { r.secondToneRatio = kClipNaN; }), 0},
    {"huge second tone", With([](ClipRecipe& r) { r.secondToneRatio = 1e6f; }), 0},
    {"negative delay", With([](ClipRecipe& r) { r.secondToneDelay = -3.0f; }), 0},
    {"delay past the end", With([](ClipRecipe& r) { r.secondToneDelay = 100.0f; }), 0},
    {"unknown wave", With([](ClipRecipe& r) { r.wave = static_cast<Wave>(99); }), 0},
};

TEST(SynthesizeClip, HostileRecipesGiveASaneClip) {
  for (const auto& c : kHostile) {
    const AudioClip clip = SynthesizeClip("", c.recipe);
    // 6615 is the default 0.15 s at 44100 samples a second.
    EXPECT_EQ(clip.samples.size(), c.samples != 0 ? c.samples : 6615u) << c.what;
    ASSERT_FALSE(clip.samples.empty()) << c.what;
    EXPECT_EQ(clip.samples.front(), 0) << c.what;
    EXPECT_EQ(clip.samples.back(), 0) << c.what;
    EXPECT_EQ(clip.sampleRate, engine::kAudioSampleRate) << c.what;
  }
  // Loudness beyond full scale is full scale; a volume that is not a number is silence.
  const auto louder = SynthesizeClip("", With([](ClipRecipe& r) { r.volume = 7.0f; }));
  const auto full = SynthesizeClip("", With([](ClipRecipe& r) { r.volume = 1.0f; }));
  // Equal samples show that the volume is limited before it is applied. Clipping the finished wave
  // instead would flatten its peaks and differ from the full-volume clip.
  EXPECT_EQ(louder.samples, full.samples);
  for (const std::int16_t s : SynthesizeClip("", With([](ClipRecipe& r) { r.volume = kClipNaN; })).samples)
    ASSERT_EQ(s, 0);
}

}  // namespace
