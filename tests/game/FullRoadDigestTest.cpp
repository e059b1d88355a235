// The heaviest play, reduced to one text: map 0 grown to its limits and run for ten
// minutes, then the money, the contacts, every ball's place on the road and the save's
// bytes. The text is pinned in tests/pinned/full-road-digest.txt, and a second run in the
// same process must agree with the first, drawn or not; with PINSPIRAL_DIGEST_FILE set the text is
// also written there, so the ARM check can compare this machine's digest with the one
// made under emulation (where only the pinned test runs).
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "bench/FullRoad.h"
#include "engine/path/PathFollower.h"
#include "engine/platform/CalendarDate.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "support/Pinned.h"

namespace {

using testing_support::TempDir;

// The pinned run's minutes. The two runs that are compared with each other play as long
// in the release build; some five times slower under the sanitisers, they compare two
// minutes there (the release build has compared the whole ten).
constexpr int kPinnedMinutes = 10;
#if PINSPIRAL_TESTS_SANITISED
constexpr int kComparedMinutes = 2;
#else
constexpr int kComparedMinutes = kPinnedMinutes;
#endif

// drawn false plays as a headless run does, without the work that only makes the picture.
std::string FullRoadDigest(bool drawn = true, int minutes = kPinnedMinutes) {
  TempDir dir;
  std::ostringstream digest;
  {
    // The save holds the day it was opened on: the run takes a fixed one, so the digest
    // does not change at midnight.
    GameRun run(dir.Str(), std::nullopt, [drawn](engine::Scene& scene) {
      scene.drawn = drawn;
      scene.AddService<engine::Calendar>().SetToday(engine::CalendarDate{2026, 12, 25});
    });
    RoadManager& road = *run.world.roads[0];
    EXPECT_TRUE(full_road::Grow(road, [&] { run.Frames(1); }));
    run.Frames(minutes * 60 * 60);
    digest << "money " << engine::PlayerPrefs::GetInt("Money", 0) << "\n";
    digest << "contacts " << run.world.gameManager->pinContactCount << "\n";
    for (const BallControl* ball : road.BallsOnMap()) {
      const glm::vec3 p = ball->transform().GetPosition();
      digest << "ball " << static_cast<int>(ball->GetBallModel().BType) << " "
             << std::bit_cast<std::uint32_t>(ball->_follower->GetDistance()) << " " << std::bit_cast<std::uint32_t>(p.x)
             << " " << std::bit_cast<std::uint32_t>(p.y) << " " << std::bit_cast<std::uint32_t>(p.z) << "\n";
    }
    run.storage->Writer().Flush();
  }
  digest << testing_support::ReadFile(dir / "playerdata.json") << "\n";
  return digest.str();
}

// Made once per process and shared by the tests.
const std::string& FirstDigest() {
  static const std::string digest = FullRoadDigest();
  return digest;
}
const std::string& FirstComparedDigest() {
  if constexpr (kComparedMinutes == kPinnedMinutes) return FirstDigest();
  static const std::string digest = FullRoadDigest(true, kComparedMinutes);
  return digest;
}

TEST(FullRoadDigest, IsThePinnedDigest) {
  const std::string& digest = FirstDigest();
  if (const char* path = std::getenv("PINSPIRAL_DIGEST_FILE")) {
    std::ofstream out(path, std::ios::binary);
    out << digest;
  }
  EXPECT_TRUE(pinned::MatchesPinned("full-road-digest.txt", digest));
}

TEST(FullRoadDigest, TheSameRunGivesTheSameState) {
  EXPECT_EQ(FirstComparedDigest(), FullRoadDigest(true, kComparedMinutes));
}

// Skipping the picture (the balls' facing and spin, the labels turned to the camera)
// leaves every ball, the money and the save exactly where a drawn run has them.
TEST(FullRoadDigest, AnUndrawnRunGivesTheSameState) {
  EXPECT_EQ(FirstComparedDigest(), FullRoadDigest(false, kComparedMinutes));
}

}  // namespace
