// Turning the view with a one-finger drag.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/platform/LocalAdService.h"
#include "engine/scene/Time.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/WidgetRaycast.h"
#include "road/RoadTestSupport.h"
#include "services/GoogleAdmobManager.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIUnlockButton.h"

namespace {

using road_test::Road;
using road_test::RunUntil;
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

  // A finger that went down while the view was held is not picked up later.
  road.isHeldDown = false;
  input.MoveFinger(0, glm::vec2(100.0f, 400.0f));
  run.Frames(30);
  EXPECT_FALSE(road.touchID.has_value());
  EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f);
  input.ReleaseFinger(0, glm::vec2(100.0f, 400.0f));
  run.Frames(1);

  input.PressFinger(0, glm::vec2(200.0f, 400.0f));
  run.Frames(1);
  input.PressFinger(1, glm::vec2(10.0f, 10.0f));
  run.Frames(1);
  input.MoveFinger(1, glm::vec2(500.0f, 10.0f));
  run.Frames(60);
  EXPECT_EQ(road.touchID, 0);
  EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f) << "a second finger does not turn the view";

  // When the first finger lifts, the second one does not take the drag over.
  input.ReleaseFinger(0, glm::vec2(200.0f, 400.0f));
  run.Frames(1);
  input.MoveFinger(1, glm::vec2(100.0f, 10.0f));
  run.Frames(60);
  EXPECT_FALSE(road.touchID.has_value());
  EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f);
}

// A point of the play area (no widget catches a touch there).
glm::vec2 PlayArea(GameRun& run, glm::vec2 p) {
  EXPECT_EQ(engine::RaycastWidgets(*run.scene, p), nullptr) << p.x << ", " << p.y << " is on the UI";
  return p;
}

glm::vec2 CentreOf(GameRun& run, const engine::Component& widget) {
  engine::Rect rect;
  EXPECT_TRUE(engine::ScreenRectOf(widget.gameObject(), *run.world.hud->gameObject().GetComponent<engine::Canvas>(), rect));
  return (rect.min + rect.max) * 0.5f;
}

bool AdOnScreen(GameRun& run) { return run.scene->GetService<engine::LocalAdService>()->Showing().has_value(); }

void OpenInterstitial(GameRun& run) {
  ASSERT_TRUE(RunUntil(run, [] { return GoogleAdmobManager::Instance()->IsInterAdReady(); }, 60));
  GoogleAdmobManager::Instance()->ShowInterAd();
  run.Frames(1);
  ASSERT_TRUE(AdOnScreen(run));
}

struct UiGesture {
  const char* what;
  std::function<void(GameRun&)> perform;
};

// A touch that goes down on the HUD or on a full-screen ad never turns the view, and
// leaves nothing behind for the next touch to turn it by.
TEST(ViewControl, TouchesThatBeganOnTheUiOrOnAnAdLeaveTheViewAlone) {
  const UiGesture gestures[] = {
      {"a press of the next-map button",
       [](GameRun& run) {
         GameManager& game = *run.world.gameManager;
         game.ChangeMap(+1);  // unlocks map 1; the next press goes there
         run.Frames(1);
         const glm::vec2 button = CentreOf(run, *run.world.hud->_btnNextmap);
         run.world.input->PressFinger(0, button);
         run.Frames(1);
         run.world.input->ReleaseFinger(0, button);
         run.Frames(2);
         EXPECT_EQ(game.currentMapId, 1);
       }},
      {"a drag of the volume slider",
       [](GameRun& run) {
         UIPanelSetting& setting = *run.world.hud->panelSetting;
         run.world.hud->OpenUI(&setting.gameObject());
         run.Frames(1);
         engine::Rect rect;
         ASSERT_TRUE(engine::ScreenRectOf(setting.soundVol->gameObject(),
                                          *run.world.hud->gameObject().GetComponent<engine::Canvas>(), rect));
         const float y = (rect.min.y + rect.max.y) * 0.5f;
         engine::Input& input = *run.world.input;
         input.PressFinger(0, glm::vec2(rect.min.x + 2.0f, y));
         run.Frames(1);
         EXPECT_LT(setting.soundVol->GetValue(), 0.1f);
         for (int i = 1; i <= 30; ++i) {
           input.MoveFinger(0, glm::vec2(rect.min.x + (rect.max.x - rect.min.x) * static_cast<float>(i) / 30.0f, y));
           run.Frames(1);
         }
         EXPECT_GT(setting.soundVol->GetValue(), 0.9f);
         input.ReleaseFinger(0, glm::vec2(rect.max.x, y));
         run.Frames(1);
         run.world.hud->CloseUI(&setting.gameObject());
         run.Frames(1);
       }},
      {"a drag that began by closing the settings",
       [](GameRun& run) {
         UIPanelSetting& setting = *run.world.hud->panelSetting;
         run.world.hud->OpenUI(&setting.gameObject());
         run.Frames(1);
         // The dimmed backdrop around the box closes the panel the moment it is pressed.
         engine::Input& input = *run.world.input;
         input.PressFinger(0, glm::vec2(100.0f, 200.0f));
         run.Frames(1);
         EXPECT_FALSE(setting.gameObject().activeSelf());
         input.MoveFinger(0, glm::vec2(450.0f, 200.0f));
         run.Frames(60);
         input.ReleaseFinger(0, glm::vec2(450.0f, 200.0f));
         run.Frames(1);
       }},
      {"a drag that began where the settings opened in the same frame",
       [](GameRun& run) {
         UIPanelSetting& setting = *run.world.hud->panelSetting;
         engine::GameObject* gear = run.scene->Find("SettingsButton");
         ASSERT_NE(gear, nullptr);
         const glm::vec2 button = CentreOf(run, *gear->GetComponent<engine::Button>());
         engine::Input& input = *run.world.input;
         input.PressFinger(0, button);
         run.Frames(1);
         // The release opens the panel; the second finger lands, in the same frame, where
         // the panel's box is about to be.
         const glm::vec2 onBox = PlayArea(run, glm::vec2(static_cast<float>(run.scene->screenWidth) * 0.5f,
                                                         static_cast<float>(run.scene->screenHeight) * 0.5f));
         input.ReleaseFinger(0, button);
         input.PressFinger(1, onBox);
         run.Frames(1);
         ASSERT_TRUE(setting.gameObject().activeSelf());
         ASSERT_NE(engine::RaycastWidgets(*run.scene, onBox), nullptr) << "the box covers the point";
         input.MoveFinger(1, onBox + glm::vec2(200.0f, 0.0f));
         run.Frames(60);
         input.ReleaseFinger(1, onBox + glm::vec2(200.0f, 0.0f));
         run.Frames(1);
         run.world.hud->CloseUI(&setting.gameObject());
         run.Frames(1);
       }},
      {"a drag across a full-screen ad",
       [](GameRun& run) {
         OpenInterstitial(run);
         engine::Input& input = *run.world.input;
         input.PressFinger(0, glm::vec2(100.0f, 600.0f));
         run.Frames(1);
         input.MoveFinger(0, glm::vec2(450.0f, 600.0f));
         run.Frames(60);
         input.ReleaseFinger(0, glm::vec2(450.0f, 600.0f));
         run.Frames(1);
         run.scene->GetService<engine::LocalAdService>()->Close();
         run.Frames(2);
       }},
  };
  for (const UiGesture& g : gestures) {
    SCOPED_TRACE(g.what);
    TempDir dir;
    GameRun run(dir.Str());
    run.world.gameManager->speedTap = 1.0f;
    g.perform(run);
    RoadManager& road = *run.world.gameManager->roadManager;
    EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f);
    EXPECT_FALSE(road.touchID.has_value());

    // The next touch, held still far from where the last one was, asks for no turn.
    const glm::vec2 still = PlayArea(run, glm::vec2(150.0f, 600.0f));
    run.world.input->PressFinger(0, still);
    run.Frames(30);
    EXPECT_NEAR(PivotYaw(road), 0.0f, 1e-3f);
    run.world.input->ReleaseFinger(0, still);
    run.Frames(1);
  }
}

// A full-screen ad takes the touches from the game: a drag under way stops where it is.
TEST(ViewControl, AFullScreenAdStopsADragUnderWay) {
  TempDir dir;
  GameRun run(dir.Str());
  run.world.gameManager->speedTap = 1.0f;
  RoadManager& road = Road(run);
  engine::Input& input = *run.world.input;
  input.PressFinger(0, PlayArea(run, glm::vec2(100.0f, 600.0f)));
  run.Frames(1);
  input.MoveFinger(0, glm::vec2(300.0f, 600.0f));
  run.Frames(10);
  const float before = PivotYaw(road);
  ASSERT_GT(before, 5.0f);
  OpenInterstitial(run);
  const float opened = PivotYaw(road);
  input.MoveFinger(0, glm::vec2(500.0f, 600.0f));
  run.Frames(60);
  EXPECT_NEAR(PivotYaw(road), opened, 1e-3f);
  EXPECT_FALSE(road.touchID.has_value());
}

}  // namespace
