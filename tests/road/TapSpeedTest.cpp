// The tap speed-up: a touch on the play area jumps the tap multiplier to its set-up value,
// the time scale follows it, and it decays by the scaled frame time back to exactly 1.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/LocalAdService.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Trail.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/WidgetEvents.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/AdOverlaySetup.h"
#include "road/RoadTestSupport.h"
#include "services/GoogleAdmobManager.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIUnlockButton.h"

namespace {

using road_test::Road;
using road_test::RunUntil;
using testing_support::TempDir;

// A point of the play area: no widget catches a touch there.
glm::vec2 PlayArea(const GameRun& run) {
  const engine::WidgetEvents& widgets = *engine::WidgetEvents::Of(*run.scene);
  const float w = static_cast<float>(run.scene->screenWidth);
  const float h = static_cast<float>(run.scene->screenHeight);
  for (const float fy : {0.5f, 0.6f, 0.4f, 0.7f})
    for (const float fx : {0.5f, 0.3f, 0.7f}) {
      const glm::vec2 p(w * fx, h * fy);
      if (!widgets.IsOverInteractable(p)) return p;
    }
  ADD_FAILURE() << "no free play area";
  return glm::vec2(0.0f);
}

bool AllTrails(const RoadManager& road, bool shown) {
  for (const BallControl* ball : road.BallsOnMap())
    if (ball->_vfxTrail->gameObject().activeSelf() != shown) return false;
  return true;
}

// One frame whose scaled frame time is dt whatever the time scale stands at.
void TickScaled(GameRun& run, float dt) { run.scene->Tick(static_cast<double>(dt) / engine::Time::GetTimeScale()); }

TEST(TapSpeed, DecaysByTheScaledFrameTimeAndEndsAtExactlyOne) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  ASSERT_FLOAT_EQ(game.speedTap, 3.0f);
  ASSERT_TRUE(AllTrails(road, false));
  engine::Input& input = *run.world.input;
  const glm::vec2 p = PlayArea(run);

  input.PressFinger(0, p);
  TickScaled(run, 0.05f);
  EXPECT_TRUE(road.speedOn);
  EXPECT_EQ(game.speedTapMultil, 3.0f);
  EXPECT_EQ(engine::Time::GetTimeScale(), 3.0f) << "applied from the next physics step";
  EXPECT_TRUE(AllTrails(road, true));
  input.ReleaseFinger(0, p);

  // Each frame takes off the scaled frame time's share: 3, 2.85, 2.7075, 2.572125, ...
  const float worked[] = {2.85f, 2.7075f, 2.572125f};
  float expected = 3.0f;
  for (int k = 1; k <= 22; ++k) {
    const float before = expected;
    TickScaled(run, 0.05f);
    const float dt = engine::Time::DeltaTime();
    ASSERT_NEAR(dt, 0.05f, 1e-7f) << k;
    expected -= dt * expected;
    ASSERT_EQ(game.speedTapMultil, expected) << "decrease " << k;
    if (k <= 3) {
      EXPECT_NEAR(game.speedTapMultil, worked[k - 1], 1e-5f) << k;
    }
    EXPECT_EQ(engine::Time::GetTimeScale(), before) << "the time scale follows the multiplier, " << k;
    EXPECT_TRUE(road.speedOn) << k;
  }
  EXPECT_NEAR(game.speedTapMultil, 0.9706f, 1e-4f) << "the 22nd decrease passes below 1";
  EXPECT_TRUE(AllTrails(road, true));

  TickScaled(run, 0.05f);
  EXPECT_FALSE(road.speedOn);
  EXPECT_EQ(game.speedTapMultil, 1.0f);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
  EXPECT_TRUE(AllTrails(road, false));
}

TEST(TapSpeed, ANewTouchRestartsItButAHeldFingerDoesNotSustainIt) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  engine::Input& input = *run.world.input;
  const glm::vec2 p = PlayArea(run);

  input.PressFinger(0, p);
  run.Frames(1);
  ASSERT_TRUE(RunUntil(run, [&] { return road.speedOn; }, 2));
  run.Frames(6);
  ASSERT_LT(game.speedTapMultil, 2.5f);
  // A second finger while the first is held: back to full strength at once.
  input.PressFinger(1, p + glm::vec2(20.0f, 0.0f));
  run.Frames(1);
  EXPECT_EQ(game.speedTapMultil, game.speedTap);
  EXPECT_TRUE(road.speedOn);

  // Both held still: one decay to exactly 1, and no new jump while they stay down.
  ASSERT_TRUE(RunUntil(run, [&] { return !road.speedOn; }, 2 * 60));
  EXPECT_EQ(game.speedTapMultil, 1.0f);
  float highest = 1.0f;
  for (int i = 0; i < 60; ++i) {
    run.Frames(1);
    highest = std::max(highest, game.speedTapMultil);
  }
  EXPECT_EQ(highest, 1.0f);
  EXPECT_FALSE(road.speedOn);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);

  // Lifting and touching again starts it anew.
  input.ReleaseFinger(1, p);
  run.Frames(2);
  input.PressFinger(1, p);
  ASSERT_TRUE(RunUntil(run, [&] { return road.speedOn; }, 3));
  EXPECT_GT(game.speedTapMultil, 2.5f);
}

// Physics steps do not come every frame: at 60 frames a second one frame in six has none.
TEST(TapSpeed, ATouchWhoseFirstFrameHadNoPhysicsStepStillCounts) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  engine::Input& input = *run.world.input;
  input.PressFinger(0, PlayArea(run));
  run.scene->Tick(0.0);  // the finger's Began frame, with no physics step in it
  ASSERT_FALSE(road.speedOn);
  run.scene->Tick(0.02);  // Stationary now, and one step
  EXPECT_TRUE(road.speedOn);
  EXPECT_EQ(game.speedTapMultil, game.speedTap);
  run.Frames(3 * 60);
  EXPECT_FALSE(road.speedOn) << "still one jump only";
}

TEST(TapSpeed, ATouchOnAButtonSpeedsNothingUp) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  const engine::GameObject& button = run.world.hud->_btnAddBall->gameObject();
  const engine::Canvas* canvas = engine::FindCanvas(button);
  ASSERT_NE(canvas, nullptr);
  engine::Rect rect;
  ASSERT_TRUE(engine::ScreenRectOf(button, *canvas, rect));
  const glm::vec2 centre = (rect.min + rect.max) * 0.5f;
  ASSERT_TRUE(engine::WidgetEvents::Of(*run.scene)->IsOverInteractable(centre));

  engine::Input& input = *run.world.input;
  input.PressFinger(0, centre);
  run.Frames(10);
  input.ReleaseFinger(0, centre);
  run.Frames(10);
  EXPECT_FALSE(road.speedOn);
  EXPECT_EQ(game.speedTapMultil, 1.0f);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);
}

struct UiPress {
  const char* what;
  std::function<void(GameRun&)> perform;
};

bool AdShowing(GameRun& run) { return run.scene->GetService<engine::LocalAdService>()->Showing().has_value(); }

void ShowInterstitial(GameRun& run) {
  ASSERT_TRUE(RunUntil(run, [] { return GoogleAdmobManager::Instance()->IsInterAdReady(); }, 60));
  GoogleAdmobManager::Instance()->ShowInterAd();
  run.Frames(1);
  ASSERT_TRUE(AdShowing(run));
}

// Presses that land on the UI, even one whose widget hides itself at once, or that a
// full-screen ad takes away, never speed the game up.
TEST(TapSpeed, APressThatClosesWhatItWentDownOnOrThatAnAdTookSpeedsNothingUp) {
  const UiPress presses[] = {
      {"a press on the settings' backdrop, which closes them",
       [](GameRun& run) {
         UIPanelSetting& setting = *run.world.hud->panelSetting;
         run.world.hud->OpenUI(&setting.gameObject());
         run.Frames(1);
         const glm::vec2 p(100.0f, 200.0f);
         run.world.input->PressFinger(0, p);
         run.Frames(1);
         EXPECT_FALSE(setting.gameObject().activeSelf());
         run.world.input->ReleaseFinger(0, p);
         run.Frames(1);
       }},
      {"a press on the close button of a full-screen ad",
       [](GameRun& run) {
         ShowInterstitial(run);
         engine::Rect rect;
         const engine::GameObject* overlay = run.scene->Find("AdOverlay");
         ASSERT_NE(overlay, nullptr);
         const engine::GameObject& close = overlay->GetComponent<AdOverlay>()->closeButton->gameObject();
         ASSERT_TRUE(engine::ScreenRectOf(close, *engine::FindCanvas(close), rect));
         const glm::vec2 p = (rect.min + rect.max) * 0.5f;
         run.world.input->PressFinger(0, p);
         run.Frames(1);
         run.world.input->ReleaseFinger(0, p);
         run.Frames(1);
         EXPECT_FALSE(AdShowing(run));
       }},
      {"a press on the play area in the frame a full-screen ad opens",
       [](GameRun& run) {
         ASSERT_TRUE(RunUntil(run, [] { return GoogleAdmobManager::Instance()->IsInterAdReady(); }, 60));
         const glm::vec2 p = PlayArea(run);
         GoogleAdmobManager::Instance()->ShowInterAd();
         run.world.input->PressFinger(0, p);
         run.scene->Tick(0.0);  // its Began frame, taken away by the ad before any physics step
         ASSERT_TRUE(AdShowing(run));
         run.Frames(2);
         run.world.input->ReleaseFinger(0, p);
         run.Frames(1);
       }},
  };
  for (const UiPress& press : presses) {
    SCOPED_TRACE(press.what);
    TempDir dir;
    GameRun run(dir.Str());
    GameManager& game = *run.world.gameManager;
    RoadManager& road = Road(run);
    bool sped = false;
    const int key = 0;
    game.onBallSpeedChange.Add(&key, [&] { sped = sped || road.speedOn; });
    press.perform(run);
    run.Frames(5);
    game.onBallSpeedChange.RemoveAll(&key);
    EXPECT_FALSE(sped);
    EXPECT_FALSE(road.speedOn);
    EXPECT_EQ(game.speedTapMultil, 1.0f);
  }
}

// While the rewarded speed-up runs, the time scale follows the multipliers at every step,
// and the trails it shows stay when a tap's speed-up ends.
TEST(TapSpeed, UnderTheSpeedOfferTheScaleFollowsEveryStepAndTrailsStay) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  UIManager& hud = *run.world.hud;
  if (hud._btnRwSpeed == nullptr)
    hud._btnRwSpeed = &run.scene->CreateObject("SpeedOffer").AddComponent<UIButtonOffer>();
  UIButtonOffer& offer = *hud._btnRwSpeed;
  offer.onSpeedOffer = true;
  game.speedOfferMultil = 2.0f;
  run.Frames(2);
  EXPECT_EQ(engine::Time::GetTimeScale(), 2.0f * game.followSpeedMultil);

  engine::Input& input = *run.world.input;
  const glm::vec2 p = PlayArea(run);
  input.PressFinger(0, p);
  run.Frames(1);
  input.ReleaseFinger(0, p);
  ASSERT_TRUE(RunUntil(run, [&] { return road.speedOn; }, 2));
  ASSERT_TRUE(RunUntil(run, [&] { return !road.speedOn; }, 2 * 60));
  EXPECT_TRUE(AllTrails(road, true));
  EXPECT_EQ(game.speedTapMultil, 1.0f);
  EXPECT_EQ(engine::Time::GetTimeScale(), 2.0f * game.followSpeedMultil);
}

// Hiding the road ends its tap speed-up for good, multiplier and all: a stale one would
// multiply every later speed-up (the speed offer ran at x5.08 instead of x2).
TEST(TapSpeed, AMapSwitchEndsTheTapSpeedUp) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  RoadManager& road = Road(run);
  engine::Input& input = *run.world.input;
  const glm::vec2 p = PlayArea(run);
  game.ChangeMap(+1);  // unlocks map 1; the view stays
  input.PressFinger(0, p);
  run.Frames(1);
  input.ReleaseFinger(0, p);
  ASSERT_TRUE(RunUntil(run, [&] { return road.speedOn; }, 2));
  run.Frames(3);
  ASSERT_GT(game.speedTapMultil, 2.0f);

  game.ChangeMap(+1);
  ASSERT_EQ(game.currentMapId, 1);
  EXPECT_FALSE(road.speedOn);
  EXPECT_EQ(game.speedTapMultil, 1.0f);
  EXPECT_EQ(engine::Time::GetTimeScale(), 1.0f);

  // The next speed-up multiplies by its own factor alone.
  game.speedOfferMultil = game.speedOffer;
  game.onBallSpeedChange.Invoke();
  EXPECT_EQ(engine::Time::GetTimeScale(), game.speedOffer * game.followSpeedMultil);
  game.speedOfferMultil = 1.0f;
}

TEST(TapSpeed, TheRoadsButtonHookRefreshesTheOfferButtons) {
  TempDir dir;
  GameRun run(dir.Str());
  int refreshes = 0;
  const int key = 0;
  UIManager::_OnUpdateOfferButon.Add(&key, [&] { ++refreshes; });
  Road(run)._onCheckButtonEvent.Invoke();
  EXPECT_EQ(refreshes, 1);
  UIManager::_OnUpdateOfferButon.RemoveAll(&key);
}

}  // namespace
