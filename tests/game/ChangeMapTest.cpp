// Switching maps: unlock on the first press, switch on the second, clamping, camera and sky.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Skybox.h"
#include "engine/scene/Time.h"
#include "game/GameFixture.h"
#include "engine/path/PathFollower.h"
#include "road/BallControl.h"
#include "road/SpecialBallControl.h"
#include "road/RoadManager.h"
#include "road/RoadTestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

class ChangeMapTest : public testing::Test {
 protected:
  TempDir dir;
  GameRun run{dir.Str()};
  GameManager& game = *run.world.gameManager;
  std::vector<RoadManager*>& roads = run.world.roads;

  int SavedUnlocks() {
    run.storage->Writer().Flush();
    return nlohmann::json::parse(ReadFile(dir / "playerdata.json"))["numMapUnlock"].get<int>();
  }
  glm::vec4 Sky() const { return run.world.sky->material.GetColor("_Tint"); }
};

TEST_F(ChangeMapTest, StartsOnMapZeroWithOnlyItsRoadActive) {
  EXPECT_EQ(game.RoadManager(), roads[0]);
  EXPECT_EQ(game.currentMapId, 0);
  EXPECT_TRUE(roads[0]->gameObject().activeSelf());
  EXPECT_FALSE(roads[1]->gameObject().activeSelf());
  EXPECT_FALSE(roads[2]->gameObject().activeSelf());
  EXPECT_EQ(Sky(), game.skyMapColors[0]);
  EXPECT_EQ(engine::Time::GetTargetFrameRate(), 60);
}

TEST_F(ChangeMapTest, FirstPressUnlocksSecondPressSwitches) {
  game.ChangeMap(+1);
  EXPECT_EQ(game.PlayerSaveData.numMapUnlock, 2);
  EXPECT_EQ(SavedUnlocks(), 2);
  EXPECT_EQ(game.currentMapId, 0);
  EXPECT_TRUE(roads[0]->gameObject().activeSelf());
  EXPECT_TRUE(game.CheckMapUnlocked());

  roads[1]->expandTimes = 2;  // as if its road had grown earlier
  engine::Time::SetTimeScale(3.0f);
  game.ChangeMap(+1);
  EXPECT_EQ(game.currentMapId, 1);
  EXPECT_EQ(game.RoadManager(), roads[1]);
  EXPECT_FALSE(roads[0]->gameObject().activeSelf());
  EXPECT_TRUE(roads[1]->gameObject().activeSelf());
  EXPECT_EQ(Sky(), game.skyMapColors[1]);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  engine::Camera& camera = *run.world.camera;
  EXPECT_FLOAT_EQ(camera.orthographicSize, game.camViewSize + 2.0f * roads[1]->camViewSize);
  const glm::vec3 expected = game.camStartPos + roads[1]->camOffset * 2.0f;
  EXPECT_NEAR(camera.transform().GetPosition().y, expected.y, 1e-4f);
  EXPECT_FALSE(game.CheckMapUnlocked());
  run.Frames(3);

  game.ChangeMap(-1);
  EXPECT_EQ(game.currentMapId, 0);
  EXPECT_EQ(Sky(), game.skyMapColors[0]);
  EXPECT_FLOAT_EQ(camera.orthographicSize, game.camViewSize);
}

TEST_F(ChangeMapTest, PreviousOnMapZeroIsClampedAndReinitialisesTheRoad) {
  roads[0]->transfViewPoint->SetEulerAngles({0.0f, 75.0f, 0.0f});
  game.ChangeMap(-1);
  EXPECT_EQ(game.currentMapId, 0);
  EXPECT_EQ(game.PlayerSaveData.numMapUnlock, 1);
  EXPECT_TRUE(roads[0]->gameObject().activeSelf());
  // The road takes the view's angle when it is initialised, before the camera reset squares it.
  EXPECT_NEAR(roads[0]->camStartRot.y, 75.0f, 1e-3f);
  EXPECT_NEAR(roads[0]->transfViewPoint->GetEulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(ChangeMapTest, TheCameraResetsTheSameWayWhateverTheViewWasTurnedTo) {
  game.ChangeMap(+1);
  const glm::vec3 before = run.world.camera->transform().GetPosition();
  roads[0]->transfViewPoint->SetEulerAngles({0.0f, 120.0f, 0.0f});
  game.ChangeMap(+1);
  game.ChangeMap(-1);
  const glm::vec3 after = run.world.camera->transform().GetPosition();
  EXPECT_NEAR(after.x, before.x, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 1e-4f);
  EXPECT_NEAR(after.z, before.z, 1e-4f);
}

TEST_F(ChangeMapTest, ThreeExpansionsWidenTheCameraByThreeSteps) {
  roads[0]->expandTimes = 3;
  game.ResetCameraView();
  EXPECT_FLOAT_EQ(run.world.camera->orthographicSize, game.camViewSize + 3.0f * roads[0]->camViewSize);
}

TEST_F(ChangeMapTest, SpeedMultipliersCombineIntoTheTimeScale) {
  game.speedTapMultil = 3.0f;
  game.followSpeedMultil = 1.5f;
  EXPECT_FLOAT_EQ(game.CurrentMultil(), 4.5f);
  EXPECT_FLOAT_EQ(game.SpeedCalculate(), game.defaultSpeedGlobal * 4.5f);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);  // not applied until the hook runs
  game.onBallSpeedChange.Invoke();
  EXPECT_FLOAT_EQ(engine::Time::GetTimeScale(), 4.5f);
  game.speedTapMultil = 1.0f;
  game.ChangeMap(-1);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_FLOAT_EQ(game.followSpeedMultil, 1.5f);  // owners reset their own multipliers
}

// Every ball a road owns: on the road, in a running merge, in the queue.
std::vector<const BallControl*> Owned(const RoadManager& road) {
  std::vector<const BallControl*> balls(road.BallsOnMap().begin(), road.BallsOnMap().end());
  balls.insert(balls.end(), road.MergingBalls().begin(), road.MergingBalls().end());
  balls.insert(balls.end(), road.QueueBalls.begin(), road.QueueBalls.end());
  return balls;
}

bool Owns(const RoadManager& road, const BallControl* ball) {
  const std::vector<const BallControl*> owned = Owned(road);
  return std::find(owned.begin(), owned.end(), ball) != owned.end();
}

// Things rolling along a road's move path that are neither balls on that road nor the
// special ball. A hidden road's balls are hidden with it, so nothing at all may ride the
// path of a hidden road.
int Ghosts(const GameRun& run, const RoadManager& road, bool hidden) {
  int ghosts = 0;
  for (const auto& object : run.scene->Objects()) {
    const engine::PathFollower* follower = object->GetComponent<engine::PathFollower>();
    if (follower == nullptr || !object->activeInHierarchy()) continue;
    if (!follower->follow || follower->GetPath() != road.MovePath()) continue;
    const BallControl* ball = object->GetComponent<BallControl>();
    const bool listed = ball != nullptr && std::find(road.BallsOnMap().begin(), road.BallsOnMap().end(), ball) !=
                                               road.BallsOnMap().end();
    const bool special = object.get() == &run.world.specialBall->gameObject();
    ghosts += hidden || !(listed || special) ? 1 : 0;
  }
  return ghosts;
}

// A road whose balls are all off it when the player leaves (waiting in the queue, or the
// last three merged into a ball that waits there) has a ball all the same: coming back
// brings no second, free start ball, nothing extra is saved, and no ball rides a hidden
// road's path.
TEST(ChangeMapBalls, ARoadWithItsBallsOffItGetsNoFreeStartBall) {
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "last three merged" : "all queued");
    TempDir caseDir;
    GameRun play(caseDir.Str());
    GameManager& gm = *play.world.gameManager;
    RoadManager& road = *play.world.roads[0];
    if (merge) {
      ASSERT_TRUE(road_test::FillRoad(play, road, 3));
      road_test::UnlockUpTo(play, road, 0);
      play.Frames(1);
      ASSERT_TRUE(road.CheckMergePossible());
      road.MergeBall();
      ASSERT_TRUE(road_test::RunUntil(play, [&] { return !road.onMerge; }, 10 * 60));
      ASSERT_EQ(road.QueueBalls.size(), 1u);
    } else {
      ASSERT_EQ(road.BallsOnMap().size(), 1u);
      BallControl* ball = road.BallsOnMap()[0];
      road.AddBallToQueueList(ball->_model, ball, false);  // it finished its lap into the queue
    }
    ASSERT_TRUE(road.BallsOnMap().empty());
    const std::vector<const BallControl*> owned = Owned(road);

    gm.ChangeMap(+1);
    gm.ChangeMap(+1);
    ASSERT_EQ(gm.currentMapId, 1);
    play.Frames(2);
    gm.ChangeMap(-1);
    ASSERT_EQ(gm.currentMapId, 0);
    EXPECT_EQ(Owned(road), owned);
    EXPECT_FALSE(road.startBall->gameObject().activeInHierarchy() && !Owns(road, road.startBall));

    // The queue lets its ball onto the road; the save holds just that one ball.
    ASSERT_TRUE(road_test::RunUntil(play, [&] { return road.QueueBalls.empty(); }, 10 * 60));
    EXPECT_EQ(road.BallsOnMap().size(), 1u);
    EXPECT_EQ(road.RoadData->balls.size(), 1u);
    EXPECT_EQ(Ghosts(play, road, false), 0);

    gm.ChangeMap(+1);
    play.Frames(5 * 60);
    EXPECT_EQ(Ghosts(play, road, true), 0);
    EXPECT_EQ(Ghosts(play, *play.world.roads[1], false), 0);
    EXPECT_EQ(Owned(*play.world.roads[1]).size(), 1u);
  }
}

// The special ball takes the map's look at a switch and rolls on with it, on the road
// now shown, not on the hidden one.
TEST(ChangeMapBalls, TheSpecialBallRollsOnTheMapSwitchedTo) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  SpecialBallControl& special = *run.world.specialBall;
  special.gameObject().SetActive(true);
  special.EnableInit();
  run.Frames(30);
  game.ChangeMap(+1);
  game.ChangeMap(+1);
  ASSERT_EQ(game.currentMapId, 1);
  EXPECT_EQ(special._follower->GetPath(), run.world.roads[1]->MovePath());
  run.Frames(30);
  EXPECT_EQ(Ghosts(run, *run.world.roads[0], true), 0);
  EXPECT_EQ(Ghosts(run, *run.world.roads[1], false), 0);
}

}  // namespace
