// Turning the view with a one-finger drag.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "road/RoadTestSupport.h"

namespace {

using road_test::Road;
using testing_support::TempDir;

float PivotYaw(RoadManager& road) {
  const float y = road.transfViewPoint->GetEulerAngles().y;
  return y > 180.0f ? y - 360.0f : y;
}

TEST(ViewControl, ADragTurnsThePivotTowardTheAskedAngleAndTheNextDragGoesOn) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  engine::Input& input = *run.world.input;
  const float width = static_cast<float>(run.scene->screenWidth);

  // A drag across half the screen asks for a quarter turn.
  input.PressFinger(0, glm::vec2(100.0f, 400.0f));
  run.Frames(1);
  input.MoveFinger(0, glm::vec2(100.0f + width * 0.5f, 400.0f));
  run.Frames(5 * 60);
  EXPECT_NEAR(PivotYaw(road), 90.0f, 0.5f);
  EXPECT_EQ(road.touchID, 0);
  input.ReleaseFinger(0, glm::vec2(100.0f + width * 0.5f, 400.0f));
  run.Frames(2);
  EXPECT_FALSE(road.touchID.has_value());

  // Dragging back a quarter of the screen from anywhere turns back by 45 degrees.
  input.PressFinger(3, glm::vec2(400.0f, 300.0f));
  run.Frames(1);
  input.MoveFinger(3, glm::vec2(400.0f - width * 0.25f, 300.0f));
  run.Frames(5 * 60);
  EXPECT_NEAR(PivotYaw(road), 45.0f, 0.5f);
  const glm::vec3 euler = road.transfViewPoint->GetEulerAngles();
  EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
  EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
}

struct StepCase {
  int screenWidth;
  float startYaw;
  float fromX;
  float toX;
  float rotateSpeed;  // per second; frames are 1/60 s
  float yawAfterOneStep;
};

TEST(ViewControl, OneFrameEasesTheShorterWayTowardTheAskedAngle) {
  const StepCase cases[] = {
      // 540 px of 1080 ask for 90 more degrees: 30 -> 120, a tenth of the way is 39.
      {1080, 30.0f, 100.0f, 640.0f, 6.0f, 39.0f},
      // From 350 the drag asks for 10: forwards by 20 (a quarter: 355), not back by 340.
      {180, 350.0f, 400.0f, 60.0f, 15.0f, 355.0f},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.startYaw);
    TempDir dir;
    GameRun run(dir.Str());
    RoadManager& road = Road(run);
    // The press would start a tap speed-up, and with it a faster frame time.
    run.world.gameManager->speedTap = 1.0f;
    run.scene->screenWidth = c.screenWidth;
    road.rotateSpeed = c.rotateSpeed;
    road.transfViewPoint->SetEulerAngles(glm::vec3(0.0f, c.startYaw, 0.0f));
    engine::Input& input = *run.world.input;
    input.PressFinger(0, glm::vec2(c.fromX, 300.0f));
    run.Frames(1);
    input.MoveFinger(0, glm::vec2(c.toX, 300.0f));
    run.Frames(1);
    ASSERT_EQ(engine::Time::GetTimeScale(), 1.0f);
    EXPECT_NEAR(road.transfViewPoint->GetEulerAngles().y, c.yawAfterOneStep, 1e-3f);
  }
}

TEST(ViewControl, HeldDownOrAnotherFingerLeavesTheViewAlone) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  engine::Input& input = *run.world.input;
  road.isHeldDown = true;
  input.PressFinger(0, glm::vec2(100.0f, 400.0f));
  run.Frames(1);
  input.MoveFinger(0, glm::vec2(400.0f, 400.0f));
  run.Frames(60);
  EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f);
  EXPECT_FALSE(road.touchID.has_value());

  road.isHeldDown = false;
  run.Frames(1);  // finger 0 is tracked from here
  input.PressFinger(1, glm::vec2(10.0f, 10.0f));
  run.Frames(1);
  input.MoveFinger(1, glm::vec2(500.0f, 10.0f));
  run.Frames(60);
  EXPECT_EQ(road.touchID, 0);
  EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f) << "a second finger does not turn the view";
}

}  // namespace
