// A grown road comes back in a new process exactly as it was left: loops, pins at their
// places, balls in order with their levels, and so the same prices.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/path/Path.h"
#include "engine/path/PathPositioner.h"
#include "game/GameFixture.h"
#include "road/BallControl.h"
#include "road/PinControl.h"
#include "road/RoadManager.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"

namespace {

using testing_support::TempDir;

std::vector<BallModelType> Levels(const RoadManager& road) {
  std::vector<BallModelType> levels;
  for (const BallControl* ball : road.BallsOnMap()) levels.push_back(ball->GetBallModel().BType);
  return levels;
}

// Runs until the queue is empty (every queued ball has dropped onto the road).
bool SettleQueue(GameRun& run, const RoadManager& road) {
  for (int f = 0; f < 60 * 60 && !road.QueueBalls.empty(); ++f) run.Frames(1);
  return road.QueueBalls.empty();
}

struct Prices {
  int ball, pin, route, merge;
  bool operator==(const Prices&) const = default;
};

Prices PricesOf(const UIManager& hud) {
  return {hud._btnAddBall->_cost, hud._btnAddPin->_cost, hud._btnAddRoute->_cost, hud._btnMergeBall->_cost};
}

TEST(RoadRoundTrip, TwoLoopsThreePinsFiveBallsComeBackInANewProcess) {
  TempDir dir;
  const std::vector<BallModelType> levels = {BallModelType::LEVEL1, BallModelType::LEVEL1, BallModelType::LEVEL2,
                                             BallModelType::LEVEL3, BallModelType::LEVEL1};
  Prices before{};
  std::size_t roadPoints = 0;
  std::vector<engine::PathPositioner::Direction> sides;
  std::vector<glm::vec3> pinPlaces;
  {
    GameRun run(dir.Str());
    RoadManager& road = *run.world.roads[0];
    road.AddRouter();
    road.AddRouter();
    for (int i = 0; i < 3; ++i) road.AddPin();
    for (std::size_t i = 1; i < levels.size(); ++i) {
      auto model = std::make_shared<BallModel>();
      model->Map = 0;
      model->BType = levels[i];
      road.AddBallToQueueList(model, nullptr, false);
      // One at a time, so they join the road in the order they were bought.
      for (int f = 0; f < 600 && !road.QueueBalls.empty(); ++f) run.Frames(1);
      ASSERT_TRUE(road.QueueBalls.empty());
    }
    ASSERT_EQ(Levels(road), levels);
    run.Frames(1);
    before = PricesOf(*run.world.hud);
    roadPoints = road._refSpline[0]->GetPointCount();
    for (const PinControl* pin : road.PinsOnMap()) {
      sides.push_back(pin->positioner->direction);
      pinPlaces.push_back(pin->transform().GetPosition());
    }
  }

  GameRun again(dir.Str());
  RoadManager& road = *again.world.roads[0];
  EXPECT_EQ(road.expandTimes, 2);
  EXPECT_EQ(road._refSpline[0]->GetPointCount(), roadPoints);
  ASSERT_EQ(road.PinsOnMap().size(), 4u);
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_FLOAT_EQ(road.PinsOnMap()[k]->positioner->distance,
                    road.roadModel.pinStartDis + road.roadModel.pinDistance * static_cast<float>(k));
  // Every pin stands on the side of the road it was bought on, at the very same place.
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(road.PinsOnMap()[k]->positioner->direction, sides[k]) << k;
    const glm::vec3 place = road.PinsOnMap()[k]->transform().GetPosition();
    EXPECT_NEAR(place.x, pinPlaces[k].x, 1e-4f) << k;
    EXPECT_NEAR(place.y, pinPlaces[k].y, 1e-4f) << k;
    EXPECT_NEAR(place.z, pinPlaces[k].z, 1e-4f) << k;
  }
  EXPECT_EQ(Levels(road), levels);
  again.Frames(1);
  EXPECT_EQ(PricesOf(*again.world.hud), before);

}

TEST(RoadRoundTrip, ARecordRestoredIntoMapTwoGivesItsBallsMapTwo) {
  TempDir dir;
  {
    GameRun run(dir.Str());
    RoadManager& road = *run.world.roads[0];
    road.startBall->SetBallModel(0, BallModelType::LEVEL4);
    road.SaveRoadData();
  }
  // The same record for all three maps: a record keeps no map of its own.
  auto save = nlohmann::ordered_json::parse(testing_support::ReadFile(dir / "playerdata.json"));
  save["numMapUnlock"] = 3;
  save["roadsUnlock"] = nlohmann::ordered_json::array({save["roadsUnlock"][0], save["roadsUnlock"][0], save["roadsUnlock"][0]});
  testing_support::WriteFile(dir / "playerdata.json", save.dump());

  GameRun again(dir.Str());
  const RoadManager& third = *again.world.roads[2];
  ASSERT_EQ(third.BallsOnMap().size(), 1u);
  EXPECT_EQ(third.BallsOnMap()[0]->GetBallModel().Map, 2);
  EXPECT_EQ(third.BallsOnMap()[0]->GetBallModel().BType, BallModelType::LEVEL4);
  EXPECT_EQ(third.BallsOnMap()[0]->GetBallModel().Income, 5 * 5 * 5 * 5 * 5);  // 5^(2 + 3)
}

}  // namespace

namespace {

// A run can end at any moment: a ball that was paid for is never lost with it.
TEST(RoadRoundTrip, BallsInTheQueueOrInAMergeWhenTheRunEndsComeBack) {
  TempDir dir;
  {
    GameRun run(dir.Str());
    RoadManager& road = *run.world.roads[0];
    for (int i = 0; i < 4; ++i) road.AddBall();
    ASSERT_FALSE(road.QueueBalls.empty());
  }
  int balls = 0;
  {
    GameRun run(dir.Str());
    RoadManager& road = *run.world.roads[0];
    EXPECT_EQ(road.addBallCount, 4);
    EXPECT_EQ(road.BallsOnMap().size(), 5u);
    // Let every ball reach the road, then end the run one second into a merge.
    ASSERT_TRUE(SettleQueue(run, road));
    run.Frames(1);
    ASSERT_TRUE(road.CheckMergePossible());
    run.world.gameManager->RoadMergeBall();
    run.Frames(60);
    ASSERT_TRUE(road.onMerge);
    road.SaveRoadData();  // any save made during the merge
    balls = static_cast<int>(road.BallsOnMap().size());
  }
  GameRun again(dir.Str());
  const RoadManager& road = *again.world.roads[0];
  EXPECT_EQ(static_cast<int>(road.BallsOnMap().size()), balls + 3);
  EXPECT_EQ(road.mergeBallCount, 0);
}

// The order the balls of a road stand in when the road is left is the order the next
// save holds: a ball that came round into the queue just before the map was switched
// goes back to the queue's place, not to where it stood on the road.
TEST(RoadRoundTrip, ARoadLeftBehindIsSavedInTheOrderItWasLeftIn) {
  TempDir dir;
  std::vector<BallModelType> left;
  {
    GameRun run(dir.Str());
    RoadManager& road = *run.world.roads[0];
    for (BallModelType level : {BallModelType::LEVEL2, BallModelType::LEVEL3}) {
      auto model = std::make_shared<BallModel>();
      model->Map = 0;
      model->BType = level;
      road.AddBallToQueueList(model, nullptr, false);
      ASSERT_TRUE(SettleQueue(run, road));
    }
    ASSERT_EQ(Levels(road), (std::vector<BallModelType>{BallModelType::LEVEL1, BallModelType::LEVEL2,
                                                        BallModelType::LEVEL3}));
    // The first ball finishes its lap and goes round into the queue.
    road.AddBallToQueueList(nullptr, road.BallsOnMap().front(), false);
    const auto record = road.CaptureRoadData();
    for (const auto& ball : record->balls) left.push_back(ball->BType);
    GameManager& game = *run.world.gameManager;
    game.ChangeMap(+1);  // unlocks map 1
    game.ChangeMap(+1);
    ASSERT_EQ(game.currentMapId, 1);
    game.RoadManager()->SaveRoadData();  // a save made on the other map
  }
  GameRun again(dir.Str());
  std::vector<BallModelType> restored;
  const auto record = again.world.roads[0]->CaptureRoadData();
  for (const auto& ball : record->balls) restored.push_back(ball->BType);
  EXPECT_EQ(restored, left);
}

}  // namespace
