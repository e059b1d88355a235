#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace engine {
namespace {

// Hostile recipes are bent into these bounds rather than refused: a bad cue is a quiet
// or short sound, never a crash or a minute of noise.
constexpr double kMinDuration = 0.01;
constexpr double kMaxDuration = 5.0;
// A ramp of at least a millisecond, so even an attack of 0 starts at zero without a click.
constexpr double kMinAttack = 0.001;
constexpr double kMaxDecay = 1000.0;
constexpr double kMinHz = 20.0;
constexpr double kMaxHz = 20000.0;
constexpr double kMaxToneRatio = 16.0;
// About 5 ms: every clip fades to exactly zero at its end.
constexpr std::size_t kFadeSamples = 220;
constexpr double kFullScale = 32767.0;

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kSqrtHalf = 0.70710678118654752440;

// The clip must come out bit for bit the same on every machine, and libm's sin, exp and
// log may differ in the last bit between platforms. These use only +, -, *, / and exact
// operations (floor, ldexp, frexp), which IEEE doubles give identically everywhere.

// sin(2π·cycles) for cycles in [0, 1): folded onto the first quarter turn, where the
// series to x^15 is off by less than 1e-11, far under one 16-bit step.
double SinCycles(double cycles) {
  double sign = 1.0;
  if (cycles >= 0.5) {
    cycles -= 0.5;
    sign = -1.0;
  }
  if (cycles > 0.25) cycles = 0.5 - cycles;
  const double x = 2.0 * kPi * cycles;
  const double x2 = x * x;
  double series = 1.0;
  for (int k = 7; k >= 1; --k) series = 1.0 - x2 / static_cast<double>((2 * k) * (2 * k + 1)) * series;
  return sign * x * series;
}

double Exp(double x) {
  if (x < -745.0) return 0.0;
  if (x > 709.0) x = 709.0;
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;  // |r| <= ln 2 / 2
  double series = 1.0;
  for (int n = 13; n >= 1; --n) series = 1.0 + r / static_cast<double>(n) * series;
  return std::ldexp(series, static_cast<int>(k));
}

// For y > 0: y = m·2^e with m in [√½, √2), and ln m = 2·atanh((m − 1)/(m + 1)).
double Log(double y) {
  int e = 0;
  double m = std::frexp(y, &e);
  if (m < kSqrtHalf) {
    m *= 2.0;
    --e;
  }
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double series = 0.0;
  for (int n = 21; n >= 1; n -= 2) series = 1.0 / static_cast<double>(n) + z2 * series;
  return static_cast<double>(e) * kLn2 + 2.0 * z * series;
}

// NaN takes the fallback; everything else, infinities included, is clamped.
double Sane(float value, double lo, double hi, double nanFallback) {
  if (std::isnan(value)) return nanFallback;
  return std::clamp(static_cast<double>(value), lo, hi);
}

std::size_t SampleCount(double seconds) {
  return static_cast<std::size_t>(std::floor(seconds * kAudioSampleRate + 0.5));
}

struct Recipe {
  ClipRecipe::Wave wave = ClipRecipe::Wave::Sine;
  double startHz = 440.0;
  double endHz = 440.0;
  double duration = 0.15;
  double attack = kMinAttack;
  double decay = 0.0;
  double volume = 0.0;
  double secondHz = 0.0;  // 0 = no second tone
  double secondDelay = 0.0;
};

Recipe MakeSane(const ClipRecipe& raw) {
  Recipe r;
  switch (raw.wave) {
    case ClipRecipe::Wave::Sine:
    case ClipRecipe::Wave::Square:
    case ClipRecipe::Wave::Triangle:
    case ClipRecipe::Wave::Saw:
    case ClipRecipe::Wave::Noise:
      r.wave = raw.wave;
      break;
    default:
      r.wave = ClipRecipe::Wave::Sine;
      break;
  }
  r.startHz = Sane(raw.startHz, kMinHz, kMaxHz, 440.0);
  r.endHz = Sane(raw.endHz, kMinHz, kMaxHz, r.startHz);
  r.duration = Sane(raw.duration, kMinDuration, kMaxDuration, kMinDuration);
  r.attack = std::min(Sane(raw.attack, kMinAttack, kMaxDuration, kMinAttack), r.duration);
  r.decay = Sane(raw.decay, 0.0, kMaxDecay, 0.0);
  r.volume = Sane(raw.volume, 0.0, 1.0, 0.0);
  const double ratio = Sane(raw.secondToneRatio, 0.0, kMaxToneRatio, 0.0);
  r.secondDelay = Sane(raw.secondToneDelay, 0.0, r.duration, 0.0);
  if (ratio > 0.0 && r.secondDelay < r.duration) r.secondHz = std::clamp(r.startHz * ratio, kMinHz, kMaxHz);
  return r;
}

// Linear rise over the attack, then exponential fall; t is seconds since the tone began.
double Envelope(double t, const Recipe& r) {
  if (t < r.attack) return t / r.attack;
  return Exp(-r.decay * (t - r.attack));
}

// One oscillator. The phase is in cycles and advances by the current frequency every
// sample, so a glide never jumps.
class Oscillator {
 public:
  Oscillator(ClipRecipe::Wave wave, std::uint32_t noiseSeed) : wave_(wave), noise_(noiseSeed) {}

  double Next(double hz) {
    double value = 0.0;
    switch (wave_) {
      case ClipRecipe::Wave::Sine:
        value = SinCycles(phase_);
        break;
      case ClipRecipe::Wave::Square:
        value = phase_ < 0.5 ? 1.0 : -1.0;
        break;
      case ClipRecipe::Wave::Triangle:
        value = phase_ < 0.25 ? 4.0 * phase_ : phase_ < 0.75 ? 2.0 - 4.0 * phase_ : 4.0 * phase_ - 4.0;
        break;
      case ClipRecipe::Wave::Saw:
        value = 2.0 * phase_ - 1.0;
        break;
      case ClipRecipe::Wave::Noise: {
        // Held for half a cycle, so a noise recipe still has a pitch that can glide.
        const bool half = phase_ >= 0.5;
        if (!started_ || half != lastHalf_) held_ = NextNoise();
        lastHalf_ = half;
        started_ = true;
        value = held_;
        break;
      }
    }
    phase_ += hz / kAudioSampleRate;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return value;
  }

 private:
  // xorshift32: a fixed integer sequence, the same on every platform.
  double NextNoise() {
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return static_cast<double>(noise_) / 2147483648.0 - 1.0;
  }

  ClipRecipe::Wave wave_ = ClipRecipe::Wave::Sine;
  double phase_ = 0.0;
  std::uint32_t noise_ = 1;
  double held_ = 0.0;
  bool lastHalf_ = false;
  bool started_ = false;
};

}  // namespace

AudioClip SynthesizeClip(std::string name, const ClipRecipe& recipe) {
  const Recipe r = MakeSane(recipe);
  const std::size_t count = std::max<std::size_t>(SampleCount(r.duration), 1);
  const bool twoTones = r.secondHz > 0.0;
  const std::size_t secondStart = twoTones ? SampleCount(r.secondDelay) : count;
  const double glide = Log(r.endHz / r.startHz);

  // A chime's notes overlap: scale the mix by the peak of the summed envelopes so the
  // overlap never clips, and a single tone keeps its volume.
  double peak = 1.0;
  if (twoTones) {
    for (std::size_t n = secondStart; n < count; ++n) {
      const double t = static_cast<double>(n) / kAudioSampleRate;
      const double t2 = static_cast<double>(n - secondStart) / kAudioSampleRate;
      peak = std::max(peak, Envelope(t, r) + Envelope(t2, r));
    }
  }
  const double gain = r.volume / peak * kFullScale;

  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = kAudioSampleRate;
  clip.samples.resize(count);
  Oscillator first(r.wave, 0x2545F491u);
  Oscillator second(r.wave, 0x6C8E9CF5u);
  const std::size_t fade = std::min(kFadeSamples, count);
  for (std::size_t n = 0; n < count; ++n) {
    const double t = static_cast<double>(n) / kAudioSampleRate;
    const double hz = r.startHz * Exp(glide * (t / r.duration));
    double mix = first.Next(hz) * Envelope(t, r);
    if (n >= secondStart) {
      const double t2 = static_cast<double>(n - secondStart) / kAudioSampleRate;
      mix += second.Next(r.secondHz) * Envelope(t2, r);
    }
    if (n + fade >= count) mix *= static_cast<double>(count - 1 - n) / static_cast<double>(fade);
    const double level = std::clamp(std::floor(mix * gain + 0.5), -kFullScale, kFullScale);
    clip.samples[n] = static_cast<std::int16_t>(level);
  }
  return clip;
}

}  // namespace engine
