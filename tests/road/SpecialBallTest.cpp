// The special ball rides the current road twice and switches itself off.
#include <gtest/gtest.h>

#include "engine/path/Path.h"
#include "engine/scene/Mesh.h"
#include "road/RoadTestSupport.h"
#include "road/SpecialBallControl.h"

namespace {

using testing_support::TempDir;

TEST(SpecialBall, RidesTwoLapsThenRestsWhereItStopped) {
  TempDir dir;
  GameRun run(dir.Str());
  SpecialBallControl& special = *run.world.specialBall;
  EXPECT_FALSE(special.gameObject().activeSelf());
  special.gameObject().SetActive(true);
  special.EnableInit();
  EXPECT_EQ(special._follower->GetPath(), road_test::Road(run).MovePath());
  // Seconds for one lap at the follower's own speed; the frame counts below come from it, so a
  // change of path length or speed needs no new numbers here.
  const float lap = special.CalculateTimeToFinishRoute();
  EXPECT_NEAR(lap, road_test::Road(run).MovePath()->GetLength() / special._follower->followSpeed, 1e-4f);
  // Frames last 1/60 s and the cast drops the fraction, so two more carry the ball past the lap's
  // end: a lap of 10.51 s is 630.6 frames, and 632 are run.
  run.Frames(static_cast<int>(lap * 60.0f) + 2);
  EXPECT_TRUE(special.gameObject().activeSelf());
  EXPECT_EQ(special.routeCount, 1);
  run.Frames(static_cast<int>(lap * 60.0f) + 2);
  EXPECT_FALSE(special.gameObject().activeSelf());
  EXPECT_EQ(special.routeCount, 0);
  EXPECT_FALSE(special._follower->follow);

  // Offered again it goes on from where its follower stands, counting from 0.
  const float stoppedAt = special._follower->GetDistance();
  special.gameObject().SetActive(true);
  special.EnableInit();
  EXPECT_FLOAT_EQ(special._follower->GetDistance(), stoppedAt);
  EXPECT_EQ(special.routeCount, 0);
}

TEST(SpecialBall, TakesTheMaterialOfTheMapShown) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  SpecialBallControl& special = *run.world.specialBall;
  // With map 1 already unlocked, the single ChangeMap below switches to it; otherwise that call
  // would only unlock it and leave the view on map 0.
  game.PlayerSaveData.numMapUnlock = 2;
  game.ChangeMap(+1);
  EXPECT_EQ(special.renderer->GetMaterial(), special.materials[1]);
}

}  // namespace
