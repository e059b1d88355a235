// Buying loops: the lowered copy of the route-to-add path, the tube's top, the end
// trigger, the limits that grow with each loop, the camera steps and the limit itself.
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/path/Path.h"
#include "engine/path/PathFollower.h"
#include "road/BallControl.h"
#include "road/PoolManager.h"
#include "engine/scene/Camera.h"
#include "engine/store/Storage.h"
#include "game/GameFixture.h"
#include "road/RoadManager.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"
#include "engine/widgets/Button.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

class RouteExpansionTest : public testing::Test {
 protected:
  TempDir dir;
  GameRun run{dir.Str()};
  RoadManager& road = *run.world.roads[0];
  engine::Path& roadPath = *road._refSpline[0];
  engine::Path& tube = *road._refSpline[1];

  std::size_t Sounds() { return run.world.sound->Recorder()->Voices().size(); }
  std::string SavedText() {
    run.storage->Writer().Flush();
    return ReadFile(dir / "playerdata.json");
  }

  // The worked example's road: 10 road points, a 9-point loop, a drop of 0.5 per point,
  // tube heights 5, 4, 9, 12 at its top and a tube step of -2.
  void UseExampleShapes() {
    std::vector<engine::ControlPoint> points, route;
    for (int i = 0; i < 10; ++i)
      points.push_back(engine::ControlPoint::FromPosition({static_cast<float>(i), 20.0f - static_cast<float>(i), 0.0f}));
    for (int i = 0; i < 9; ++i)
      route.push_back(engine::ControlPoint::FromPosition({static_cast<float>(i), 30.0f + static_cast<float>(i), 5.0f}));
    roadPath.SetPoints(points);
    road._routeToAdd->SetPoints(route);
    const float heights[] = {5.0f, 4.0f, 9.0f, 12.0f, 14.0f};
    std::vector<engine::ControlPoint> tubePoints;
    for (int k = 0; k < 5; ++k)
      tubePoints.push_back(engine::ControlPoint::FromPosition({-static_cast<float>(k), heights[k], 1.0f}));
    tube.SetPoints(tubePoints);
    road.roadPointHeightDrop = 0.5f;
    road.tubeHeightDrop = -2.0f;
    // The move path only ever grows, so it starts again from nothing for the new shapes.
    road.MovePath()->SetPoints({});
    road.GetAllPoints();
  }
};

TEST_F(RouteExpansionTest, TheWorkedExampleTwice) {
  UseExampleShapes();
  road.AddRouter();
  ASSERT_EQ(roadPath.GetPointCount(), 17u);
  for (std::size_t i = 0; i < 9; ++i) {
    const glm::vec3 expected = road._routeToAdd->GetPoint(i).position - glm::vec3(0.0f, 3.5f, 0.0f);
    EXPECT_EQ(roadPath.GetPoint(8 + i).position, expected) << i;
  }
  EXPECT_EQ(roadPath.GetPoint(7).position, glm::vec3(7.0f, 13.0f, 0.0f));  // untouched
  const float tubeHeights[] = {3.0f, 2.0f, 2.0f, 3.0f, 14.0f};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(tube.GetPoint(k).position.y, tubeHeights[k]) << k;
  // The move path is the road then the tube, and the end trigger stands where they meet.
  ASSERT_EQ(road.MovePath()->GetPointCount(), 17u + 5u);
  EXPECT_EQ(road.endTrigger->transform().GetPosition(), road.MovePath()->GetPoint(17).position);

  road.AddRouter();
  ASSERT_EQ(roadPath.GetPointCount(), 24u);
  for (std::size_t i = 0; i < 9; ++i) {
    const glm::vec3 expected = road._routeToAdd->GetPoint(i).position - glm::vec3(0.0f, 7.0f, 0.0f);
    EXPECT_EQ(roadPath.GetPoint(15 + i).position, expected) << i;
  }
  EXPECT_EQ(road.ExpndTimes(), 2);
}

TEST_F(RouteExpansionTest, EachLoopRaisesTheLimitsAndStepsTheCamera) {
  engine::Camera& camera = *run.world.camera;
  const float size0 = camera.orthographicSize;
  const glm::vec3 position0 = camera.transform().GetPosition();
  for (int n = 1; n <= 2; ++n) {
    road.AddRouter();
    EXPECT_EQ(road.expandTimes, n);
    road.IsMaxPin();
    road.IsMaxBall();
    EXPECT_EQ(road.MaxPin, road.roadModel.MaxPinPerRoute * (n + 1));
    EXPECT_EQ(road.MaxBall, road.roadModel.MaxBallPerRoute * (n + 1));
    EXPECT_FLOAT_EQ(camera.orthographicSize, size0 + road.camViewSize * static_cast<float>(n));
    const glm::vec3 expected = position0 + road.camOffset * static_cast<float>(n);
    EXPECT_NEAR(glm::distance(camera.transform().GetPosition(), expected), 0.0f, 1e-3f);
  }
  // A camera reset (a map switch, a restart) lands on the same camera.
  const glm::vec3 stepped = camera.transform().GetPosition();
  run.world.gameManager->ResetCameraView();
  EXPECT_NEAR(glm::distance(camera.transform().GetPosition(), stepped), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(camera.orthographicSize, size0 + road.camViewSize * 2.0f);
}

TEST_F(RouteExpansionTest, AtTheLimitNothingChangesAndNothingSounds) {
  road.roadModel.MaxExpends = 2;
  road.AddRouter();
  road.AddRouter();
  const std::size_t points = roadPath.GetPointCount();
  const std::size_t sounds = Sounds();
  const float size = run.world.camera->orthographicSize;
  const std::string saved = SavedText();
  road.AddRouter();
  EXPECT_EQ(road.expandTimes, 2);
  EXPECT_EQ(roadPath.GetPointCount(), points);
  EXPECT_EQ(Sounds(), sounds);
  EXPECT_EQ(run.world.camera->orthographicSize, size);
  EXPECT_EQ(SavedText(), saved);
}

TEST_F(RouteExpansionTest, TheAddLoopButtonPaysAndExpands) {
  UIUnlockButton& button = *run.world.hud->_btnAddRoute;
  const int price = road.CalcPriceCost(ButtonType::ADDROUTE);
  engine::PlayerPrefs::SetInt("Money", price);
  run.Frames(1);
  ASSERT_TRUE(button._btn->interactable);
  button._btn->Click();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money", -1), 0);
  EXPECT_EQ(road.expandTimes, 1);
  run.Frames(1);
  EXPECT_FALSE(button._btn->interactable);  // the next loop costs more
}

// Buying a loop lengthens the road and moves the tube's bottom bend down a loop. Before
// each purchase balls stand every half unit along the whole move path; afterwards each
// stands where it stood wherever the new path still runs there, to within a small part
// of a ball (the stretches next to the moved points bend a little differently). Only the
// bend itself is gone from where it was: a ball in it takes the nearest place on the new
// path, on the new loop or the tube's rise, no further than halfway between the two.
TEST_F(RouteExpansionTest, NoBallJumpsWhenTheRoadGrows) {
  PoolManager& pool = *run.world.pool;
  engine::Path& move = *road.MovePath();
  std::vector<BallControl*> balls;
  while (!road.IsMaxExpendRoute()) {
    const float length = move.GetLength();
    std::size_t count = 0;
    for (float d = 0.0f; d < length; d += 0.5f, ++count) {
      if (count == balls.size()) {
        balls.push_back(pool.CheckAndGetBallFromPool(road._ballsPrefab[0], glm::vec3(0.0f), &road.transform()));
        road.AddBallToMap(balls.back());
      }
      balls[count]->OnInitGame(d, road.themeSkin);
    }
    std::vector<glm::vec3> before;
    std::vector<glm::vec3> shown;
    std::vector<float> was;
    for (const BallControl* ball : road.BallsOnMap()) {
      before.push_back(ball->transform().GetPosition());
      shown.push_back(ball->ModelObj->transform().GetPosition());
      was.push_back(ball->_follower->GetDistance());
    }
    // The bend: from the road's end to the bottom of the rise (tube points 0 to 2).
    const std::size_t roadCount = roadPath.GetPointCount();
    const double bendFrom = move.spline.PercentAtPoint(roadCount) * static_cast<double>(length);
    const double bendTo = move.spline.PercentAtPoint(roadCount + 2) * static_cast<double>(length);
    road.AddRouter();
    for (std::size_t i = 0; i < before.size(); ++i) {
      const BallControl& ball = *road.BallsOnMap()[i];
      const float moved = glm::distance(ball.transform().GetPosition(), before[i]);
      const bool inBend = was[i] > bendFrom && was[i] < bendTo;
      EXPECT_LT(moved, inBend ? 2.05f : 0.25f) << "loop " << road.expandTimes << ", ball at " << was[i];
      // The follower stands where the ball is shown.
      const glm::vec3 posed = move.EvaluateAtDistance(ball._follower->GetDistance()).position;
      EXPECT_LT(glm::distance(posed, ball.transform().GetPosition()), 1e-3f);
      // What the player sees does not move at all: the skin stays where it was shown.
      EXPECT_LT(glm::distance(ball.ModelObj->transform().GetPosition(), shown[i]), 1e-3f)
          << "loop " << road.expandTimes << ", ball at " << was[i];
    }
    // ... and then eases onto the ball, frame by frame, with no jolt, until it sits on
    // the ball again. Measured from the ball, so the ball's own roll (or its wrap to the
    // start) does not count.
    std::vector<std::pair<const BallControl*, glm::vec3>> offsets;
    for (const BallControl* ball : road.BallsOnMap())
      offsets.emplace_back(ball, ball->ModelObj->transform().GetPosition() - ball->transform().GetPosition());
    float longest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
      run.Frames(1);
      for (auto& [ball, offset] : offsets) {
        const glm::vec3 now = ball->ModelObj->transform().GetPosition() - ball->transform().GetPosition();
        longest = std::max(longest, glm::distance(now, offset));
        offset = now;
      }
    }
    EXPECT_LT(longest, 0.2f) << "loop " << road.expandTimes;
    for (const BallControl* ball : road.BallsOnMap())
      EXPECT_LT(glm::distance(ball->ModelObj->transform().GetPosition(), ball->transform().GetPosition()), 1e-4f);
  }
}

}  // namespace
