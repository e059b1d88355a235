// The queue above the start of the road: bought balls drop, wait for a clear entrance,
// join the road and are saved; while it holds balls, finishing balls rejoin its top.
#include <gtest/gtest.h>

#include "core/VelkUtilies.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "bench/FullRoad.h"
#include "road/BallCollCheck.h"
#include "road/RoadTestSupport.h"

namespace {

using road_test::Height;
using road_test::ParkBall;
using road_test::Road;
using road_test::RunUntil;
using testing_support::TempDir;

int SavedBallCount(const GameRun& run) {
  PlayerData saved;
  if (VelkUtilies::LoadData(run.world.gameManager->saveName, saved) != engine::LoadStatus::Loaded) return -1;
  return saved.roadsUnlock.empty() ? -1 : static_cast<int>(saved.roadsUnlock[0]->balls.size());
}

TEST(BallQueue, BoughtBallDropsWaitsForAClearEntranceAndJoinsTheRoad) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  BallControl& first = *road.BallsOnMap()[0];
  ParkBall(first, 0.4f);  // blocks the entrance
  run.Frames(1);

  run.world.gameManager->RoadAddBall();
  ASSERT_EQ(road.QueueBalls.size(), 1u);
  BallControl& bought = *road.QueueBalls[0];
  EXPECT_EQ(bought.GetBallModel().BType, BallModelType::LEVEL1);
  EXPECT_EQ(bought.GetBallModel().Map, 0);
  EXPECT_EQ(road.addBallCount, 1);
  EXPECT_NEAR(Height(&bought), Height(road._ballCollChecks.back()), 0.2f) << "appears at the top";
  EXPECT_FALSE(bought._ballColl->IsEnabled());
  EXPECT_TRUE(bought._rigidbody->isKinematic);
  EXPECT_TRUE(run.world.gameManager->PlayerSaveData.addBallGuide);

  run.Frames(5 * 60);
  EXPECT_FALSE(road.BallCollDistanceCheck()->isFree);
  ASSERT_EQ(road.QueueBalls.size(), 1u) << "waits while the entrance is blocked";
  EXPECT_LE(Height(&bought), Height(road._ballCollChecks[1]));
  EXPECT_GT(Height(&bought), Height(road._ballCollChecks[1]) - 0.1f);
  run.storage->Writer().Flush();
  EXPECT_EQ(SavedBallCount(run), 2) << "saved as soon as it was bought, so a run that ends now keeps it";

  first._follower->follow = true;
  ASSERT_TRUE(RunUntil(run, [&] { return road.QueueBalls.empty(); }, 10 * 60));
  ASSERT_EQ(road.BallsOnMap().size(), 2u);
  EXPECT_EQ(road.BallsOnMap()[1], &bought);
  EXPECT_TRUE(bought._ballColl->IsEnabled());
  EXPECT_TRUE(bought._follower->follow);
  EXPECT_LT(bought._follower->GetDistance(), 0.5f);
  run.storage->Writer().Flush();
  EXPECT_EQ(SavedBallCount(run), 2) << "saved again the moment it joined";
}

TEST(BallQueue, ThreeQueuedBallsSettleAboveABlockedEntranceAndResumeAfterAMapSwitch) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  ParkBall(*road.BallsOnMap()[0], 0.4f);
  run.Frames(1);
  for (int i = 0; i < 3; ++i) {
    road.AddBall();
    ASSERT_TRUE(RunUntil(run, [&] { return road.CheckBallSpaceToAdd(); }, 600));
  }
  ASSERT_EQ(road.QueueBalls.size(), 3u);
  run.Frames(6 * 60);
  // Every queued ball has its own task and each task drops the whole column.
  const float step = 3.0f * road.DropSpeed / 60.0f;
  const float waitHeight = Height(road._ballCollChecks[1]);
  EXPECT_LE(Height(road.QueueBalls[0]), waitHeight);
  EXPECT_GT(Height(road.QueueBalls[0]), waitHeight - step);
  for (std::size_t i = 1; i < 3; ++i) {
    const float gap = Height(road.QueueBalls[i]) - Height(road.QueueBalls[i - 1]);
    EXPECT_LE(gap, 1.1f + 1e-4f) << i;
    EXPECT_GT(gap, 1.1f - step) << i;
  }

  // Away and back: the hidden road's queue tasks stop; showing it again resumes them.
  game.PlayerSaveData.numMapUnlock = 2;
  game.ChangeMap(+1);
  run.Frames(30);
  game.ChangeMap(-1);
  ASSERT_EQ(road.QueueBalls.size(), 3u);
  road.BallsOnMap()[0]->_follower->follow = true;
  ASSERT_TRUE(RunUntil(run, [&] { return road.QueueBalls.empty(); }, 30 * 60));
  EXPECT_EQ(road.BallsOnMap().size(), 4u);
}

// Bought as fast as the queue takes them: every bought ball runs a task of its own and the
// column falls faster the longer it is, so several balls reach the entrance in one frame.
// They still join the road one at a time, each clear of the one before.
TEST(BallQueue, ABurstOfBoughtBallsJoinsTheRoadOneAtATime) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  while (!road.IsMaxExpendRoute()) road.AddRouter();
  ASSERT_TRUE(full_road::Grow(road, [&] { run.Frames(1); }));
  const auto& balls = road.BallsOnMap();
  ASSERT_GT(balls.size(), 30u);
  for (std::size_t i = 2; i < balls.size(); ++i) {
    const float gap = balls[i - 1]->_follower->GetDistance() - balls[i]->_follower->GetDistance();
    EXPECT_GT(gap, 1.0f) << i;  // more than a ball's width
  }
}

TEST(BallQueue, WhileTheQueueHoldsBallsFinishingBallsRejoinItsTop) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  BallControl& first = *road.BallsOnMap()[0];
  ParkBall(first, 0.4f);
  run.Frames(1);
  road.AddBall();
  ASSERT_TRUE(RunUntil(run, [&] { return Height(road.QueueBalls[0]) <= Height(road._ballCollChecks[0]); }, 600));

  // The parked ball finishes its lap now: the formed queue takes it.
  first._follower->follow = true;
  first._follower->SetDistance(road.MovePath()->GetLength() - 0.01f);
  run.Frames(2);
  EXPECT_TRUE(road.haveQueueBalls);
  ASSERT_EQ(road.QueueBalls.size(), 2u);
  EXPECT_EQ(road.QueueBalls[1], &first);
  EXPECT_TRUE(road.BallsOnMap().empty());
  EXPECT_FALSE(first._ballColl->IsEnabled());

  // Both drop onto the road in turn; once the queue is empty the next finisher stays.
  ASSERT_TRUE(RunUntil(run, [&] { return road.QueueBalls.empty(); }, 20 * 60));
  EXPECT_EQ(road.BallsOnMap().size(), 2u);
  BallControl& leader = *road.BallsOnMap()[0];
  leader._follower->SetDistance(road.MovePath()->GetLength() - 0.01f);
  run.Frames(2);
  EXPECT_EQ(road.BallsOnMap().size(), 2u);
  EXPECT_TRUE(road.QueueBalls.empty());
  EXPECT_FALSE(road.haveQueueBalls);
}

}  // namespace
