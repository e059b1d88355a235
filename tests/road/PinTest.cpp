// Buying pins, the pin and ball limits, and the money labels that rise from touched pins.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/path/PathPositioner.h"
#include "engine/widgets/Canvas.h"
#include "engine/physics/Collider.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "road/PinControl.h"
#include "road/PoolManager.h"
#include "road/RoadTestSupport.h"

namespace {

using road_test::Road;
using road_test::RunUntil;
using testing_support::TempDir;
using Direction = engine::PathPositioner::Direction;

// Walks the whole recorded voice list, so the result covers the run so far; a test that wants one
// action's sounds takes the count before it and compares the difference.
int PlayedCount(GameRun& run, const char* clip) {
  int count = 0;
  for (const auto& voice : run.world.sound->Recorder()->Voices()) count += voice.clip == clip ? 1 : 0;
  return count;
}

// A label counts as shown while its own object is switched on, which is also how the tests here
// tell a taken label from a free one.
int ShownLabels(const GameRun& run) {
  int shown = 0;
  for (const engine::Text* label : run.world.pool->PoolMoneyTxt) shown += label->gameObject().activeSelf() ? 1 : 0;
  return shown;
}

TEST(Pins, AddPinPlacesAlternatingPinsUpToTheLimitThatGrowsWithLoops) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  const RoadModel& model = road.roadModel;
  // Read before buying anything, because pins at even indices are expected to keep this direction.
  const Direction templateDirection = road.PinsOnMap()[0]->positioner->direction;
  const int limit = model.MaxPinPerRoute;
  // Starts at 1 because the road already has one pin, so limit - 1 purchases fill it.
  for (int k = 1; k < limit; ++k) road.AddPin();
  ASSERT_EQ(static_cast<int>(road.PinsOnMap().size()), limit);
  for (int k = 0; k < limit; ++k) {
    const engine::PathPositioner& p = *road.PinsOnMap()[static_cast<std::size_t>(k)]->positioner;
    // Pins are evenly spaced from the first: index 2 must stand at pinStartDis + 2 * pinDistance.
    EXPECT_FLOAT_EQ(p.distance, model.pinStartDis + static_cast<float>(k) * model.pinDistance) << k;
    EXPECT_EQ(p.direction, k % 2 == 1 ? Direction::Forward : templateDirection) << k;
  }
  // Counts bought pins only; the pin the road started with is left out.
  EXPECT_EQ(road.addPinCount, limit - 1);
  EXPECT_TRUE(road.IsMaxPin());
  EXPECT_EQ(road.MaxPin, limit);

  // At the limit: no pin, but the sound, the hook and the save still happen.
  int hookCalls = 0;
  // Added after the road is full, so the count covers the refused purchase alone.
  road._onCheckButtonEvent.Add([&] { ++hookCalls; });
  // The purchases above may have played this clip already, so only the increase by one is checked.
  const int merges = PlayedCount(run, "Merge");
  road.AddPin();
  EXPECT_EQ(static_cast<int>(road.PinsOnMap().size()), limit);
  EXPECT_EQ(road.addPinCount, limit - 1);
  EXPECT_EQ(PlayedCount(run, "Merge"), merges + 1);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(road.RoadData->numOfPin, limit);
  EXPECT_TRUE(run.world.gameManager->PlayerSaveData.addPinGuide);

  road.AddRouter();
  ASSERT_EQ(road.expandTimes, 1);
  EXPECT_FALSE(road.IsMaxPin());
  // One loop doubles the limit: limit more pins fit, and the last three calls must be refused,
  // which leaves 2 * limit.
  for (int k = 0; k < limit + 3; ++k) road.AddPin();
  EXPECT_EQ(static_cast<int>(road.PinsOnMap().size()), 2 * limit);
  EXPECT_EQ(road.MaxPin, 2 * limit);
}

TEST(Pins, BallLimitCountsTheQueue) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  road.roadModel.MaxBallPerRoute = 3;
  road_test::ParkBall(*road.BallsOnMap()[0], 0.4f);
  run.Frames(1);
  road.AddBall();
  // One parked ball and one queued ball make two, still under the limit of three.
  EXPECT_FALSE(road.IsMaxBall());
  EXPECT_TRUE(road.CheckTotalBall());
  // A second ball can be queued only once the entrance has room, so frames run until the road
  // reports space.
  ASSERT_TRUE(RunUntil(run, [&] { return road.CheckBallSpaceToAdd(); }, 600));
  road.AddBall();
  EXPECT_TRUE(road.IsMaxBall());
  // The total is one ball on the road at the start plus two added, whether or not the added ones
  // have dropped onto it yet.
  EXPECT_EQ(road.CurrentTotalBall, 3);
  EXPECT_EQ(road.MaxBall, 3);
  EXPECT_FALSE(road.CheckTotalBall());
}

// A label rises and shrinks for two seconds and goes back to the pool, also when the
// ball that started it is switched off halfway.
TEST(Pins, MoneyLabelRisesShrinksAndReturnsInTwoSeconds) {
  for (const bool hideBall : {false, true}) {
    TempDir dir;
    GameRun run(dir.Str());
    RoadManager& road = Road(run);
    BallControl& ball = *road.BallsOnMap()[0];
    // Waiting for this counter to rise stops the run on the frame of a touch, so the label found
    // below has only just started.
    const std::int64_t before = run.world.gameManager->pinContactCount;
    ASSERT_TRUE(RunUntil(run, [&] { return run.world.gameManager->pinContactCount > before; }, 600));
    engine::Text* label = nullptr;
    for (engine::Text* l : run.world.pool->PoolMoneyTxt)
      if (l->gameObject().activeSelf()) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "$1");
    const float startHeight = label->transform().GetPosition().y;
    // The final height is measured from the pin's canvas, since the label may already have moved
    // by the time startHeight is read.
    const float pinLabelHeight = road.PinsOnMap()[0]->canvas->transform().GetPosition().y;
    run.Frames(60);
    EXPECT_GT(label->transform().GetPosition().y, startHeight + 0.5f);
    EXPECT_LT(label->transform().GetLocalScale().x, 1.0f);
    if (hideBall) ball.gameObject().SetActive(false);
    // 60 + 58 = 118 frames, just short of two seconds at 60 frames a second; the three frames
    // after it make 121 and pass the end.
    run.Frames(58);
    EXPECT_TRUE(label->gameObject().activeSelf());
    run.Frames(3);
    EXPECT_FALSE(label->gameObject().activeSelf());
    // The scale must be back at one on return, or the next touch would show a label already
    // shrunk.
    EXPECT_EQ(label->transform().GetLocalScale(), glm::vec3(1.0f));
    EXPECT_NEAR(label->transform().GetPosition().y, pinLabelHeight + PinControl::kLabelRise, 1e-4f);
  }
}

// Two free labels meet three touches: the first two take labels 0 and 1, the third finds none, and
// all three must still pay 1 each. No frame runs in between, so no label can finish its rise and
// become free again.
TEST(Pins, EachTouchTakesItsOwnLabelAndATouchWithoutOneStillPays) {
  TempDir dir;
  GameRun run(dir.Str());
  PoolManager& pool = *run.world.pool;
  RoadManager& road = Road(run);
  BallControl& ball = *road.BallsOnMap()[0];
  engine::Transform& pin = road.PinsOnMap()[0]->transform();
  // Keep only two labels free.
  for (std::size_t i = 2; i < pool.PoolMoneyTxt.size(); ++i) pool.PoolMoneyTxt[i]->gameObject().SetActive(true);
  ball._follower->follow = false;
  const int money = road_test::Money();
  for (int touch = 0; touch < 3; ++touch) {
    engine::Collider* trigger = pin.gameObject().GetComponent<engine::Collider>();
    // Calls the handler directly with the pin's own collider, so the number of touches does not
    // depend on physics steps or on where the ball is.
    ball.OnTriggerEnter(*trigger);
  }
  EXPECT_EQ(road_test::Money(), money + 3);
  // Includes the labels switched on by hand above, so every label in the pool must now be showing.
  EXPECT_EQ(ShownLabels(run), static_cast<int>(pool.PoolMoneyTxt.size()));
  EXPECT_NE(pool.PoolMoneyTxt[0]->GetText(), "");
  EXPECT_EQ(pool.PoolMoneyTxt[1]->GetText(), "$1");
}

}  // namespace
