#pragma once
// Headless play as a person would play: every half second it presses the cheapest button
// it can afford, and it taps the play area at seeded random places. Every press goes
// through the HUD's own buttons, so prices are paid exactly as a player pays them.
#include <array>
#include <cstddef>
#include <cstdint>

#include <glm/vec2.hpp>

#include "game/GameSetup.h"

namespace engine {
class Scene;
}

// splitmix64: small, fast and the same on every machine, unlike the standard library's
// distributions, whose results differ between library versions.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, 1): the top 24 bits, which a float holds exactly.
  float NextUnit();

 private:
  std::uint64_t state_ = 0;
};

struct AutoplayOptions {
  bool greedy = false;   // press buttons every half second of play
  double tapRate = 0.0;  // taps of the play area per second of play; 0: none
  std::uint64_t seed = 1;
  bool offers = true;    // greedy play also takes the offers (special ball, rewarded ones)
};

// A tap holds its finger for one frame and lifts it on the next, so at 60 frames a
// second two frames is the shortest spacing.
inline constexpr double kMaxTapRate = 30.0;

class Autoplay {
 public:
  // The world must have been built in scene; both outlive this.
  Autoplay(engine::Scene& scene, const GameWorld& world, const AutoplayOptions& options);

  // Runs before the scene's tick of frame `frame` (counted from 0 on the real clock).
  void BeforeFrame(std::int64_t frame);

  std::int64_t Presses() const { return presses_; }
  std::int64_t Taps() const { return taps_; }

 private:
  void Decide();
  void Tap();
  bool FindPlayPoint(glm::vec2& out);

  engine::Scene& scene_;
  GameWorld world_;
  AutoplayOptions options_;
  SplitMix64 random_;
  double framesPerTap_ = 0.0;
  double nextTapFrame_ = 0.0;
  bool fingerDown_ = false;
  glm::vec2 fingerAt_{0.0f};
  std::int64_t presses_ = 0;
  std::int64_t taps_ = 0;
  // Presses of the rewarded offers so far: the speed, the extra ball.
  static constexpr std::size_t kRewardedOffers = 2;
  std::array<std::int64_t, kRewardedOffers> rewardedUses_{};
};
