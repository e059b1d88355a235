// The roads' costly invariants: a sound game passes them all along, each broken one is
// named, and a build with the checks on stops at the physics step that finds one.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/base/BuildConfig.h"
#include "road/PoolManager.h"
#include "road/RoadTestSupport.h"
#include "road/RoadValidation.h"

namespace {

using road_test::FillRoad;
using road_test::Road;
using testing_support::TempDir;

const char* Validate(GameRun& run) { return ValidateRoads(run.world.gameManager->ListMap(), run.world.pool); }

TEST(RoadValidation, ASoundGamePassesAndEachBrokenInvariantIsNamed) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  ASSERT_TRUE(FillRoad(run, road, 3));
  EXPECT_EQ(Validate(run), nullptr);

  // A ball on the road that the pool thinks it was given back.
  BallControl* onRoad = road.BallsOnMap().front();
  onRoad->inPool = true;
  ASSERT_NE(Validate(run), nullptr);
  EXPECT_STREQ(Validate(run), "a ball on the road is marked as given back to the pool");
  onRoad->inPool = false;

  // A given-back ball that is still switched on.
  PoolManager& pool = *run.world.pool;
  BallControl* spare = pool.CheckAndGetBallFromPool(road._ballsPrefab[0], glm::vec3(0.0f), &road.transform());
  pool.PutBackToBallPool(spare);
  EXPECT_EQ(Validate(run), nullptr);
  spare->gameObject().SetActive(true);
  EXPECT_STREQ(Validate(run), "a ball marked as given back to the pool is still switched on");
  spare->gameObject().SetActive(false);
  EXPECT_EQ(Validate(run), nullptr);

  // A ball twice in the queue, and two queued balls out of order (the back one below
  // the front one), which only the height check sees.
  road.AddBallToQueueList(road._ballModelToAdd, nullptr, false);
  road.AddBallToQueueList(road._ballModelToAdd, nullptr, false);
  ASSERT_GE(road.QueueBalls.size(), 2u);
  EXPECT_EQ(Validate(run), nullptr);
  EXPECT_EQ(QueueHeightProblem(road), nullptr);
  road.QueueBalls.push_back(road.QueueBalls.front());
  EXPECT_STREQ(Validate(run), "a ball stands twice in the queue");
  road.QueueBalls.pop_back();
  engine::Transform& back = road.QueueBalls[1]->transform();
  const glm::vec3 kept = back.GetPosition();
  back.SetPosition(road.QueueBalls[0]->transform().GetPosition() - glm::vec3(0.0f, 0.5f, 0.0f));
  EXPECT_STREQ(QueueHeightProblem(road), "a queued ball stands below the ball ahead of it in the queue");
  back.SetPosition(kept);
  EXPECT_EQ(QueueHeightProblem(road), nullptr);
  EXPECT_EQ(Validate(run), nullptr);

  // A ball both on the road and in the queue, and one that went missing from every list.
  BallControl* queued = road.QueueBalls.back();
  road._ballsOnMap.push_back(queued);
  EXPECT_STREQ(Validate(run), "a ball stands in none or in more than one of: a road, a queue, a merge, the pool");
  road._ballsOnMap.pop_back();
  road.QueueBalls.pop_back();
  EXPECT_STREQ(Validate(run), "a ball stands in none or in more than one of: a road, a queue, a merge, the pool");
  road.QueueBalls.push_back(queued);
  EXPECT_EQ(Validate(run), nullptr);
}

// A start ball out of place is named before a ball of the pool out of place.
TEST(RoadValidation, AMisplacedStartBallIsNamedBeforeAMisplacedPoolBall) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  ASSERT_TRUE(FillRoad(run, road, 2));
  ASSERT_NE(road.startBall, nullptr);
  BallControl* pooled = nullptr;
  for (BallControl* ball : road.BallsOnMap())
    if (ball != road.startBall) pooled = ball;
  ASSERT_NE(pooled, nullptr);
  road._ballsOnMap.push_back(pooled);
  EXPECT_STREQ(Validate(run), "a ball stands in none or in more than one of: a road, a queue, a merge, the pool");
  road._ballsOnMap.push_back(road.startBall);
  EXPECT_STREQ(Validate(run), "a start ball stands in none or in more than one of: a road, a queue, a merge, the pool");
  road._ballsOnMap.pop_back();
  road._ballsOnMap.pop_back();
  EXPECT_EQ(Validate(run), nullptr);
  // Taken off the road and switched off, the start ball lies idle in none.
  std::erase(road._ballsOnMap, road.startBall);
  EXPECT_STREQ(Validate(run), "a start ball stands in none or in more than one of: a road, a queue, a merge, the pool");
  road.startBall->gameObject().SetActive(false);
  EXPECT_EQ(Validate(run), nullptr);
}

// Where the checks are built in, the game controller runs them every physics step.
TEST(RoadValidationDeathTest, ABrokenInvariantStopsTheNextPhysicsStep) {
  if (!PINSPIRAL_VALIDATE_ON) GTEST_SKIP() << "this build does not check the costly invariants";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_DEATH(
      {
        GameRun run(dir.Str());
        RoadManager& road = Road(run);
        if (!FillRoad(run, road, 1)) std::abort();
        road.BallsOnMap().front()->inPool = true;
        run.Frames(1);
      },
      "internal error at .*GameManager.cpp:[0-9]+: a ball on the road is marked as given back to the pool");
}

}  // namespace
