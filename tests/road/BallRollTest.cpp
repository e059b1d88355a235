// A ball on the road: laps of the move path, pay at pins, its trail and rolling look.
#include <gtest/gtest.h>

#include "engine/path/Path.h"
#include "engine/scene/Trail.h"
#include "road/PoolManager.h"
#include "road/RoadTestSupport.h"
#include "engine/widgets/Text.h"

namespace {

using road_test::Money;
using road_test::Road;
using testing_support::TempDir;

// Follows the start ball for 2400 frames and ties the money earned to the number of pin contacts.
TEST(BallRoll, FreshGameStartBallLapsAndPaysAtEveryPin) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  ASSERT_EQ(road.BallsOnMap().size(), 1u);
  BallControl& ball = *road.BallsOnMap()[0];
  EXPECT_EQ(&ball, road.startBall);
  EXPECT_EQ(ball.GetBallModel().BType, BallModelType::LEVEL1);
  EXPECT_EQ(ball._follower->GetPath(), road.MovePath());

  int laps = 0;
  bool sawTube = false;
  ball._follower->onEndReached.Add([&] { ++laps; });
  // The distance along the move path at which the first reference spline's points end, in the same
  // measure as GetDistance.
  const float tubeStart = road.MovePath()->CalculateLength(
      0.0, road.MovePath()->spline.PercentAtPoint(road._refSpline[0]->GetPointCount()));
  const int before = Money();
  for (int f = 0; f < 60 * 40; ++f) {
    run.Frames(1);
    // The distance starts again with each lap, so the sighting is kept in a flag instead of being
    // read after the loop.
    if (ball._follower->GetDistance() > tubeStart + 1.0f) sawTube = true;
  }
  EXPECT_TRUE(sawTube);
  EXPECT_GE(laps, 2);
  EXPECT_EQ(road.BallsOnMap().size(), 1u) << "an empty queue leaves the ball on the road";
  EXPECT_FALSE(road.haveQueueBalls);
  // This is the whole count, not a difference, so the sum below holds only if no pin paid before
  // the money was first read.
  const std::int64_t contacts = run.world.gameManager->pinContactCount;
  EXPECT_GE(contacts, laps);
  EXPECT_EQ(Money() - before, contacts * ball.GetBallModel().Income);
}

// Whatever the time scale, every lap pays once per pin: the sweep sees every pin.
TEST(BallRoll, EveryLapPaysOncePerPinAtAnyTimeScale) {
  // Each scale gets a game and save folder of its own, so five added pins make six every time.
  for (const float scale : {1.0f, 3.0f, 10.0f}) {
    TempDir dir;
    GameRun run(dir.Str());
    RoadManager& road = Road(run);
    for (int i = 0; i < 5; ++i) road.AddPin();
    ASSERT_EQ(road.PinsOnMap().size(), 6u);
    BallControl& ball = *road.BallsOnMap()[0];
    // Start counting at the start of a lap.
    ASSERT_TRUE(road_test::RunUntil(run, [&] { return ball._follower->GetDistance() < 0.1f; }, 60 * 60));
    // Laps and contacts are both counted from here; pins passed while waiting for the lap to start
    // would otherwise upset the sum.
    int laps = 0;
    ball._follower->onEndReached.Add([&] { ++laps; });
    const std::int64_t before = run.world.gameManager->pinContactCount;
    // The scale is raised only after the wait: a faster ball could step over the 0.1 window in one
    // frame.
    engine::Time::SetTimeScale(scale);
    ASSERT_TRUE(road_test::RunUntil(run, [&] { return laps == 5; }, 60 * 600));
    // Five laps past six pins make 30 contacts; a missed pin gives fewer, one paid twice gives
    // more.
    EXPECT_EQ(run.world.gameManager->pinContactCount - before, 5 * 6) << "time scale " << scale;
  }
}

TEST(BallRoll, BallOfMapOneLevelThreePays125AndShowsItsLabel) {
  TempDir dir;
  GameRun run(dir.Str());
  BallControl& ball = *Road(run).BallsOnMap()[0];
  ball.SetBallModel(1, BallModelType::LEVEL3);
  EXPECT_EQ(ball.GetBallModel().Income, 125);
  const int before = Money();
  const std::int64_t contacts = run.world.gameManager->pinContactCount;
  // Stops at the first new contact, so the money has risen by a single pay and its label is still
  // showing.
  ASSERT_TRUE(road_test::RunUntil(run, [&] { return run.world.gameManager->pinContactCount > contacts; }, 600));
  EXPECT_EQ(Money() - before, 125);
  int shown = 0;
  // The pool keeps its idle labels in the same list, so only the active ones are counted.
  for (engine::Text* label : run.world.pool->PoolMoneyTxt)
    if (label->gameObject().activeSelf()) {
      ++shown;
      EXPECT_EQ(label->GetText(), "$125");
    }
  EXPECT_EQ(shown, 1);
}

TEST(BallRoll, TrailShowsWhenPlacedAboveTimeScaleOne) {
  TempDir dir;
  GameRun run(dir.Str());
  BallControl& ball = *Road(run).BallsOnMap()[0];
  struct Case {
    float scale;
    bool shown;
  };
  for (const Case c : {Case{1.0f, false}, Case{0.5f, false}, Case{1.5f, true}, Case{3.0f, true}}) {
    engine::Time::SetTimeScale(c.scale);
    // The trail is switched when the ball is placed, so the time scale has to be set first. A
    // scale of exactly 1 shows no trail.
    ball.InitPath(1.0f);
    EXPECT_EQ(ball._vfxTrail->gameObject().activeSelf(), c.shown) << c.scale;
  }
}

TEST(BallRoll, TrailColourIsTheLooksColourFadingOut) {
  TempDir dir;
  GameRun run(dir.Str());
  BallControl& ball = *Road(run).BallsOnMap()[0];
  ball.SetBallModel(1, BallModelType::LEVEL3);
  ball.ChangeTrailColor();
  // Map 1, level 3 is look 1 × 8 + 2 = 10.
  const glm::vec4 expected = run.world.pool->GetTrailColor(10);
  EXPECT_EQ(ball._vfxTrail->startColor, expected);
  // The end keeps the red, green and blue of the start and drops only alpha to 0, so the trail
  // fades without changing hue.
  EXPECT_EQ(ball._vfxTrail->endColor, glm::vec4(expected.x, expected.y, expected.z, 0.0f));
}

// The slime skin wobbles about its own up at half the angle; the others roll about the
// road's right.
TEST(BallRoll, SkinsRollTheirOwnWay) {
  TempDir dir;
  GameRun run(dir.Str());
  BallControl& ball = *Road(run).BallsOnMap()[0];
  // The ball is held still, so the forced turn is the only one between the two readings.
  ball._follower->follow = false;
  for (const ThemeSkin skin : {ThemeSkin::DEFAULT, ThemeSkin::SLIME, ThemeSkin::FRUIT}) {
    ball.ChangeModelSkin(skin);
    engine::GameObject* shown = skin == ThemeSkin::SLIME ? ball.SkinSlime : skin == ThemeSkin::FRUIT ? ball.SkinFruit : ball.ModelObj;
    ASSERT_TRUE(shown->activeSelf());
    const glm::quat before = shown->transform().GetRotation();
    const glm::vec3 upBefore = shown->transform().Up();
    ball.ForceBallToRotate();
    // With the old rotation undone on the right, the turn is in world space, and its axis can be
    // compared with the road's right.
    const glm::quat turn = shown->transform().GetRotation() * glm::inverse(before);
    // w is the cosine of half the angle: a turn of 10 degrees has w = cos 5°, about 0.996. A
    // quaternion and its negative are the same rotation, hence abs; min keeps rounding above 1
    // from making acos return NaN.
    const float degrees = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(turn.w))));
    if (skin == ThemeSkin::SLIME) {
      EXPECT_NEAR(degrees, ball.angle * 0.5f, 1e-2f);
      EXPECT_LT(glm::distance(shown->transform().Up(), upBefore), 1e-4f) << "turns about its own up";
    } else {
      EXPECT_NEAR(degrees, ball.angle, 1e-2f);
      const glm::vec3 axis = glm::normalize(glm::vec3(turn.x, turn.y, turn.z));
      // The sign is dropped, so this checks the line the ball rolls about, to within about 2.6
      // degrees, but not which way it rolls.
      EXPECT_GT(std::abs(glm::dot(axis, ball._follower->CurrentSample().right)), 0.999f);
    }
  }
}

}  // namespace
