#include "engine/path/PathFollower.h"

#include "PathTestScene.h"
#include "engine/scene/GameObject.h"

namespace {

using path_test::ExpectNear;
using path_test::SetPathPoints;
using path_test::Spiral;
using path_test::Straight;

class Follower : public path_test::PathScene {
 protected:
  Follower() {
    follower.SetPath(&path);
    follower.onEndReached.Add([this] { ++ends; });
  }

  engine::GameObject& ball = scene.CreateObject("Ball");
  engine::PathFollower& follower = ball.AddComponent<engine::PathFollower>();
  int ends = 0;
};

struct TravelCase {
  float speed;
  float timeScale;
  double seconds;
};

TEST_F(Follower, TravelsSpeedTimesScaledTime) {
  SetPathPoints(path, Straight(100.0f));
  const TravelCase cases[] = {{1.0f, 1.0f, 1.0}, {4.0f, 1.0f, 2.5}, {4.0f, 3.0f, 1.0}, {2.0f, 0.0f, 1.0}};
  for (const auto& c : cases) {
    follower.SetDistance(0.0f);
    follower.followSpeed = c.speed;
    scene.GetTime().timeScale = c.timeScale;
    RunFor(c.seconds);
    const float expected = c.speed * c.timeScale * static_cast<float>(c.seconds);
    EXPECT_NEAR(follower.GetDistance(), expected, 1e-4f) << c.speed << " at time scale " << c.timeScale;
    EXPECT_NEAR(follower.GetPercent(), expected / 100.0f, 1e-6);
    ExpectNear(ball.transform().GetPosition(), {0.0f, 0.0f, expected}, 1e-4f, "on the path");
  }
  EXPECT_EQ(ends, 0);
}

TEST_F(Follower, StandsStillWhenNotFollowingButSetDistancePlacesAtOnce) {
  SetPathPoints(path, Straight(10.0f));
  follower.follow = false;
  follower.SetDistance(6.0f);
  ExpectNear(ball.transform().GetPosition(), {0.0f, 0.0f, 6.0f}, 1e-5f, "placed before any frame");
  RunFor(1.0);
  EXPECT_FLOAT_EQ(follower.GetDistance(), 6.0f);
}

struct LapCase {
  const char* name;
  float speed;
  int frames;
  double frameSeconds;
  int raises;
  float distance;
};

TEST_F(Follower, LoopingRaisesTheEndOncePerLap) {
  SetPathPoints(path, Straight(10.0f));
  const LapCase cases[] = {
      {"two laps and a bit", 7.0f, 180, 1.0 / 60.0, 2, 1.0f},
      // One long frame (clamped to a third of a second) covering ten and a half laps.
      {"ten laps in one frame", 315.0f, 1, 1.0, 10, 5.0f},
      {"backwards past the start", -7.0f, 60, 1.0 / 60.0, 1, 3.0f},
  };
  for (const auto& c : cases) {
    follower.SetDistance(0.0f);
    follower.followSpeed = c.speed;
    ends = 0;
    for (int i = 0; i < c.frames; ++i) scene.Tick(c.frameSeconds);
    EXPECT_EQ(ends, c.raises) << c.name;
    EXPECT_NEAR(follower.GetDistance(), c.distance, 1e-3f) << c.name;
    ExpectNear(ball.transform().GetPosition(), {0.0f, 0.0f, c.distance}, 1e-3f, c.name);
  }
}

TEST_F(Follower, AHugeSpeedRaisesABoundedNumberOfLapsInAFrame) {
  SetPathPoints(path, Straight(10.0f));
  follower.followSpeed = 3e38f;
  // A guard so a follower without a bound stops after a while instead of hanging.
  follower.onEndReached.Add([this] {
    if (ends >= 100000) follower.follow = false;
  });
  scene.Tick(1.0 / 60.0);
  EXPECT_GE(ends, 1);
  EXPECT_LE(ends, 64);
  EXPECT_GE(follower.GetDistance(), 0.0f);
  EXPECT_LE(follower.GetDistance(), 10.0f);
}

TEST_F(Follower, WithoutLoopStopsAtTheEndAndRaisesOnce) {
  SetPathPoints(path, Straight(10.0f));
  follower.loop = false;
  follower.followSpeed = 7.0f;
  RunFor(3.0);
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(follower.GetDistance(), 10.0f);
  EXPECT_DOUBLE_EQ(follower.GetPercent(), 1.0);
  // Sent back to the start, it arrives and raises again.
  follower.SetDistance(0.0f);
  RunFor(2.0);
  EXPECT_EQ(ends, 2);
}

TEST_F(Follower, CallbackThatDeactivatesTheBallEndsTheRideAtOnce) {
  SetPathPoints(path, Straight(10.0f));
  follower.followSpeed = 315.0f;
  follower.onEndReached.Add([this] { ball.SetActive(false); });
  scene.Tick(1.0);
  EXPECT_EQ(ends, 1) << "the laps left in that frame are not raised";
  const float stoppedAt = follower.GetDistance();
  RunFor(1.0);
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(follower.GetDistance(), stoppedAt);
}

TEST_F(Follower, KeepsItsDistanceWhenThePathIsRebuilt) {
  SetPathPoints(path, Spiral(1.0f));
  const float firstLength = path.GetLength();
  follower.followSpeed = 0.0f;
  follower.SetDistance(firstLength * 0.5f);
  const glm::vec3 before = ball.transform().GetPosition();

  // A second loop appended at the end: the ball stays where it was on the road.
  SetPathPoints(path, Spiral(2.0f));
  scene.Tick(1.0 / 60.0);
  EXPECT_FLOAT_EQ(follower.GetDistance(), firstLength * 0.5f);
  EXPECT_NEAR(follower.GetPercent(), 0.25, 2e-3);
  ExpectNear(ball.transform().GetPosition(), before, 1e-3f, "same place on the longer road");

  // Cut shorter than its distance, a looping follower wraps round and raises the end.
  SetPathPoints(path, Straight(10.0f));
  scene.Tick(1.0 / 60.0);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(follower.GetDistance(), firstLength * 0.5f - 10.0f, 1e-4f);
}

TEST_F(Follower, FacesAlongThePathWithItsUp) {
  SetPathPoints(path, Spiral(2.0f));
  // A turned and moved parent must not matter: the pose is set in world space.
  engine::GameObject& road = scene.CreateObject("Road");
  road.transform().SetPosition({3.0f, 1.0f, -2.0f});
  road.transform().SetEulerAngles({10.0f, 70.0f, 0.0f});
  ball.transform().SetParent(&road.transform());
  follower.followSpeed = 5.0f;
  for (int i = 0; i < 12; ++i) {
    RunFor(0.5);
    const engine::PathSample s = path.Evaluate(follower.GetPercent());
    const engine::Transform& t = ball.transform();
    ExpectNear(t.GetPosition(), s.position, 1e-3f, "position");
    ExpectNear(t.Forward(), s.forward, 1e-4f, "forward");
    ExpectNear(t.Up(), s.up, 1e-4f, "up");
    ExpectNear(t.Right(), s.right, 1e-4f, "right");
  }
}

TEST_F(Follower, WithoutAPathOrPointsNothingMoves) {
  follower.SetPath(nullptr);
  ball.transform().SetPosition({1.0f, 2.0f, 3.0f});
  RunFor(0.5);
  EXPECT_DOUBLE_EQ(follower.GetPercent(), 0.0);
  follower.SetPath(&path);
  follower.SetDistance(4.0f);
  RunFor(0.5);
  ExpectNear(ball.transform().GetPosition(), {1.0f, 2.0f, 3.0f}, 1e-6f, "a path of no points");
  EXPECT_EQ(ends, 0);
}

}  // namespace

namespace {

using NearestPlace = path_test::PathScene;

// The nearest place on a path to a point: on a straight path, beside the point; on a
// spiral, the loop the point lies by, not the loop above or below; and only within the
// stretch asked about.
TEST_F(NearestPlace, NearestDistanceFindsThePlaceNearestAPointWithinAStretch) {
  path_test::SetPathPoints(path, path_test::Straight(20.0f));
  EXPECT_NEAR(path.NearestDistance({0.7f, 0.0f, 12.3f}, 0.0, 20.0), 12.3, 1e-3);
  EXPECT_NEAR(path.NearestDistance({0.0f, 0.0f, 12.3f}, 0.0, 5.0), 5.0, 1e-3);
  EXPECT_NEAR(path.NearestDistance({0.0f, 0.0f, -3.0f}, -10.0, 30.0), 0.0, 1e-3);

  path_test::SetPathPoints(path, path_test::Spiral(3.0f));
  const double along = 0.5 * static_cast<double>(path.GetLength());
  const glm::vec3 on = path.EvaluateAtDistance(static_cast<float>(along)).position;
  // Half a unit out from the axis, level: the loops above and below lie two units off.
  const glm::vec3 out = glm::normalize(glm::vec3(on.x, 0.0f, on.z)) * 0.5f;
  EXPECT_NEAR(path.NearestDistance(on + out, 0.0, path.GetLength()), along, 1e-2);
}

}  // namespace
