// The roads of the default scene, and the route geometry operations on them.
#include <gtest/gtest.h>

#include "engine/path/Path.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"

namespace {

using testing_support::TempDir;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(RoadGeometry, MovePathIsTheRoadPointsThenTheTubePoints) {
  TempDir dir;
  GameRun run(dir.Str());
  for (RoadManager* road : run.world.roads) {
    const engine::Path& roadPath = *road->_refSpline[0];
    const engine::Path& tube = *road->_refSpline[1];
    const engine::Path& move = *road->MovePath();
    ASSERT_EQ(move.GetPointCount(), roadPath.GetPointCount() + tube.GetPointCount());
    for (std::size_t k = 0; k < roadPath.GetPointCount(); ++k) ExpectNear(move.GetPoint(k).position, roadPath.GetPoint(k).position);
    for (std::size_t j = 0; j < tube.GetPointCount(); ++j)
      ExpectNear(move.GetPoint(roadPath.GetPointCount() + j).position, tube.GetPoint(j).position);
    ExpectNear(road->endTrigger->transform().GetPosition(), tube.GetPoint(0).position);
    EXPECT_EQ(road->endTrigger->tag, "EndRoute");
  }
}

TEST(RoadGeometry, RouteToAddIsTheCombinedPointsFromStartId) {
  TempDir dir;
  GameRun run(dir.Str());
  for (RoadManager* road : run.world.roads) {
    const std::size_t n = road->_refSpline[0]->GetPointCount();
    const engine::Path& route = *road->_routeToAdd;
    ASSERT_EQ(route.GetPointCount(), n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
      ExpectNear(route.GetPoint(i).position, road->MovePath()->GetPoint(static_cast<std::size_t>(road->startId) + i).position);
  }
}

// Each bought loop must continue the road where it ends and lie one loop lower: the
// first two lowered route points land where the last two road points stand.
TEST(RoadGeometry, AnAddedLoopContinuesTheRoadOneLoopLower) {
  TempDir dir;
  GameRun run(dir.Str());
  for (RoadManager* road : run.world.roads) {
    const engine::Path& roadPath = *road->_refSpline[0];
    const std::size_t n = roadPath.GetPointCount();
    const float drop = road->roadPointHeightDrop * static_cast<float>(n - 3);
    for (std::size_t i = 0; i < 2; ++i) {
      glm::vec3 lowered = road->_routeToAdd->GetPoint(i).position;
      lowered.y -= drop;
      ExpectNear(lowered, roadPath.GetPoint(n - 2 + i).position);
    }
    // The tube's top follows the road down by the same step.
    EXPECT_NEAR(road->tubeHeightDrop, -drop, 1e-4f);
  }
}

TEST(RoadRestore, AdoptsTheRecordAndPlacesTheEndTriggerOnTheFirstTubePoint) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = *run.world.roads[0];
  auto record = road.CaptureRoadData();
  // A longer road: three more road points, moving the tube along.
  const std::size_t n = record->roadModelPoints.size();
  for (int k = 0; k < 3; ++k)
    record->roadModelPoints.push_back(record->roadModelPoints[n - 1] + glm::vec3(0, -1.0f * static_cast<float>(k + 1), 0));
  record->roadRoutePoints = record->roadModelPoints;
  record->roadRoutePoints.insert(record->roadRoutePoints.end(), record->roadTubePoints.begin(), record->roadTubePoints.end());
  record->roadTubeNormal.pop_back();  // one normal short: the loader keeps the default up
  record->expendTimes = 1;
  road.LoadRoadData(record);
  EXPECT_EQ(road.RoadData, record);
  EXPECT_EQ(road.expandTimes, 1);
  EXPECT_EQ(road.MovePath()->GetPointCount(), n + 3 + road._refSpline[1]->GetPointCount());
  ExpectNear(road.endTrigger->transform().GetPosition(), road._refSpline[1]->GetPoint(0).position);
  ExpectNear(road._refSpline[1]->GetPoint(road._refSpline[1]->GetPointCount() - 1).normal, {0, 1, 0});
}

TEST(RoadPrices, FollowTheCountersOfTheRoad) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = *run.world.roads[1];
  road.addBallCount = 1;
  road.addPinCount = 2;
  road.expandTimes = 0;
  road.mergeBallCount = 9;
  EXPECT_EQ(road.CalcPriceCost(ButtonType::ADDBALL), 40);
  EXPECT_EQ(road.CalcPriceCost(ButtonType::ADDPIN), 160);
  EXPECT_EQ(road.CalcPriceCost(ButtonType::ADDROUTE), 20000);  // map 1, first loop
  EXPECT_EQ(road.CalcPriceCost(ButtonType::MERGEBALL), 756);
  EXPECT_EQ(road.CalcPriceCost(ButtonType::NEXTMAP), 0);
  EXPECT_EQ(road.CalcPriceCost(ButtonType::SPECIALBALL), 0);
}

TEST(RoadPrices, SpecialPriceAndIncomeComeFromTheBallsOnTheRoad) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = *run.world.roads[0];
  // Incomes 5 + 5 = 10 with three pins.
  road._ballsOnMap.clear();
  BallControl& other = run.scene->CreateObject("Ball").AddComponent<BallControl>();
  other.SetBallModel(0, BallModelType::LEVEL1);
  for (int i = 0; i < 2; ++i) {
    BallControl& ball = run.scene->CreateObject("Ball").AddComponent<BallControl>();
    ball.SetBallModel(0, BallModelType::LEVEL2);
    road._ballsOnMap.push_back(&ball);
  }
  road._pinsOnMap.assign(3, nullptr);
  EXPECT_EQ(road.CalcSpecialPrice(), 195);
  const float income = road.CalcMapIncome();
  EXPECT_EQ(road.BallsIncome, 10);
  EXPECT_GT(income, 0.0f);

  // The sums follow a ball whose level changes where it stands, and a ball swapped for
  // another at the same count, as well as balls joining and leaving.
  road._ballsOnMap[1]->SetBallModel(0, BallModelType::LEVEL3);  // 5 + 25
  EXPECT_EQ(road.CalcSpecialPrice(), 585);
  road.CalcMapIncome();
  EXPECT_EQ(road.BallsIncome, 30);
  road._ballsOnMap[1] = &other;  // 5 + 1
  road.CalcMapIncome();
  EXPECT_EQ(road.BallsIncome, 6);
  road._ballsOnMap.pop_back();
  road.CalcMapIncome();
  EXPECT_EQ(road.BallsIncome, 5);
  road._pinsOnMap.clear();
}

}  // namespace
