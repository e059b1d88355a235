#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::TweenHandle;
using engine::TweenSystem;

constexpr float kFrame = 1.0f / 60.0f;

// One label object in a scene with the tween service.
class TweenScene : public testing::Test {
 protected:
  void Frames(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) tweens.Advance(dt, dt);
  }

  Scene scene;
  TweenSystem& tweens = scene.AddService<TweenSystem>();
  GameObject& label = scene.CreateObject("Label");
  Transform& transform = label.transform();
};

TEST_F(TweenScene, MoveReachesItsExactTargetAndCompletesOnce) {
  const glm::vec3 target(1.3f, -2.7f, 0.1f);
  int completions = 0;
  TweenHandle move = tweens.MoveTo(transform, target, 0.5f).SetEase(Ease::Linear).OnComplete([&completions] {
    ++completions;
  });
  Frames(6, 0.05f);
  EXPECT_NEAR(transform.GetPosition().x, 1.3f * 0.6f, 1e-5f);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(move.IsActive());
  Frames(5, 0.05f);  // past the end: the last step overshoots the duration
  EXPECT_EQ(transform.GetPosition(), target);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  Frames(3);
  EXPECT_EQ(completions, 1);
  move.Kill(true);  // an ended handle controls nothing
  EXPECT_EQ(completions, 1);
}

// Under a moved parent, world and local tweens differ; every kind lands exactly on its
// end value even with an overshooting curve.
TEST_F(TweenScene, EveryKindLandsExactlyOnItsEndValue) {
  GameObject& parent = scene.CreateObject("Panel");
  parent.transform().SetLocalPosition({10.0f, 5.0f, 0.0f});
  transform.SetParent(&parent.transform(), false);
  GameObject& other = scene.CreateObject("Other", &parent.transform());
  GameObject& third = scene.CreateObject("Third", &parent.transform());
  float alpha = 1.0f;

  tweens.MoveTo(transform, {1.0f, 2.0f, 3.0f}, 0.3f).SetEase(Ease::OutBack);
  tweens.LocalMoveTo(other.transform(), {1.0f, 2.0f, 3.0f}, 0.3f).SetEase(Ease::OutElastic);
  tweens.ScaleTo(third.transform(), {0.0f, 0.5f, 2.0f}, 0.3f).SetEase(Ease::InBack);
  tweens.MoveYTo(third.transform(), 7.25f, 0.2f).SetEase(Ease::OutBounce);
  tweens.FloatTo(&alpha, 0.0f, 0.4f).SetEase(Ease::InOutElastic);
  Frames(30);
  EXPECT_EQ(transform.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(transform.GetLocalPosition(), glm::vec3(-9.0f, -3.0f, 3.0f));
  EXPECT_EQ(other.transform().GetLocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(third.transform().GetLocalScale(), glm::vec3(0.0f, 0.5f, 2.0f));
  EXPECT_EQ(third.transform().GetPosition(), glm::vec3(10.0f, 7.25f, 0.0f));
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenScene, ZeroOrNegativeDurationCompletesAtTheFirstAdvance) {
  float a = 0.0f;
  float b = 0.0f;
  int completions = 0;
  tweens.FloatTo(&a, 5.0f, 0.0f).OnComplete([&completions] { ++completions; });
  tweens.FloatTo(&b, -2.0f, -1.0f).OnComplete([&completions] { ++completions; });
  tweens.Advance(0.0f, 0.0f);
  EXPECT_EQ(a, 5.0f);
  EXPECT_EQ(b, -2.0f);
  EXPECT_EQ(completions, 2);
}

// Scene frames at time scale 3: scaled tweens run three times as fast, unscaled ones
// follow the real clock.
TEST_F(TweenScene, ScaledTweensFollowTheTimeScaleAndUnscaledOnesTheRealClock) {
  scene.GetTime().timeScale = 3.0f;
  float scaled = 0.0f;
  float real = 0.0f;
  tweens.FloatTo(&scaled, 1.0f, 1.5f).SetEase(Ease::Linear);
  tweens.FloatTo(&real, 1.0f, 1.5f).SetEase(Ease::Linear).SetUnscaled();
  scene.Tick(0.25);
  EXPECT_NEAR(scaled, 0.5f, 1e-5f);
  EXPECT_NEAR(real, 1.0f / 6.0f, 1e-5f);
  scene.Tick(0.25);
  scene.Tick(0.25);
  EXPECT_EQ(scaled, 1.0f);
  EXPECT_NEAR(real, 0.5f, 1e-5f);
}

TEST_F(TweenScene, MoveYLeavesXAndZToWhateverElseMovesThem) {
  tweens.MoveYTo(transform, 4.0f, 1.0f).SetEase(Ease::Linear);
  for (int frame = 1; frame <= 12; ++frame) {
    // Another mover pushes x and z each frame before the tweens run.
    transform.SetPosition(transform.GetPosition() + glm::vec3(0.5f, 0.0f, -0.25f));
    tweens.Advance(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(transform.GetPosition().x, 0.5f * static_cast<float>(frame));
    EXPECT_FLOAT_EQ(transform.GetPosition().z, -0.25f * static_cast<float>(frame));
    if (frame == 5) {
      EXPECT_NEAR(transform.GetPosition().y, 2.0f, 1e-5f);
    }
  }
  EXPECT_EQ(transform.GetPosition().y, 4.0f);
}

TEST_F(TweenScene, PunchScaleStaysWithinItsSwingsAndReturnsExactlyToTheStart) {
  const glm::vec3 start(1.0f, 2.0f, 0.5f);
  const glm::vec3 punch(0.4f, 0.2f, 0.0f);
  for (float elasticity : {0.0f, 0.5f, 1.0f}) {
    transform.SetLocalScale(start);
    tweens.PunchScale(transform, punch, 0.5f, 10, elasticity);
    float highest = 0.0f;
    float lowest = 0.0f;
    while (tweens.ActiveCount() > 0) {
      Frames(1);
      const glm::vec3 offset = transform.GetLocalScale() - start;
      // Every axis moves by the same fraction of its punch.
      const float fraction = offset.x / punch.x;
      EXPECT_NEAR(offset.y, fraction * punch.y, 1e-5f);
      EXPECT_EQ(offset.z, 0.0f);
      highest = std::max(highest, fraction);
      lowest = std::min(lowest, fraction);
    }
    EXPECT_LE(highest, 1.0f) << elasticity;
    EXPECT_GT(highest, 0.5f) << elasticity;
    EXPECT_GE(lowest, -elasticity - 1e-6f) << elasticity;
    if (elasticity > 0.0f) {
      EXPECT_LT(lowest, -0.1f * elasticity) << elasticity;
    }
    EXPECT_EQ(transform.GetLocalScale(), start) << elasticity;
  }
}

// The offsets of a shake, frame by frame.
std::vector<glm::vec3> RecordShake(std::uint64_t seed, float randomness, bool fadeOut) {
  Scene scene;
  TweenSystem& tweens = scene.AddService<TweenSystem>();
  Transform& camera = scene.CreateObject("Camera").transform();
  const glm::vec3 start(1.0f, 2.0f, 3.0f);
  camera.SetPosition(start);
  tweens.Seed(seed);
  tweens.ShakePosition(camera, 1.0f, 0.5f, 10, randomness, fadeOut);
  std::vector<glm::vec3> offsets;
  while (tweens.ActiveCount() > 0) {
    tweens.Advance(kFrame, kFrame);
    offsets.push_back(camera.GetPosition() - start);
  }
  return offsets;
}

TEST(TweenShake, StaysWithinStrengthFadesOutAndEndsExactlyAtTheStart) {
  const std::vector<glm::vec3> offsets = RecordShake(7, 90.0f, true);
  ASSERT_GT(offsets.size(), 55u);
  EXPECT_EQ(offsets.back(), glm::vec3(0.0f));
  float early = 0.0f;
  float late = 0.0f;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const float length = glm::length(offsets[i]);
    EXPECT_LE(length, 0.5f + 1e-5f) << "frame " << i;
    if (i < 20)
      early = std::max(early, length);
    else if (i < 48)
      late = std::max(late, length);
    // Moves ending past 80 % of the shake are at most 1 - OutQuad(0.8) = 4 % of the strength.
    if (i >= 48) {
      EXPECT_LE(length, 0.02f + 1e-5f) << "frame " << i;
    }
  }
  EXPECT_GT(early, 0.3f);
  EXPECT_LT(late, early);

  // Without the fade the late moves still go the full strength.
  const std::vector<glm::vec3> full = RecordShake(7, 90.0f, false);
  float lateFull = 0.0f;
  for (std::size_t i = 40; i + 8 < full.size(); ++i) lateFull = std::max(lateFull, glm::length(full[i]));
  EXPECT_GT(lateFull, 0.4f);
  EXPECT_EQ(full.back(), glm::vec3(0.0f));
}

TEST(TweenShake, RepeatsExactlyForASeedAndHeadsBackWithoutRandomness) {
  EXPECT_EQ(RecordShake(42, 90.0f, true), RecordShake(42, 90.0f, true));
  EXPECT_NE(RecordShake(42, 90.0f, true), RecordShake(43, 90.0f, true));

  // With no randomness each move points straight back: the whole shake lies on one line.
  const std::vector<glm::vec3> line = RecordShake(5, 0.0f, false);
  const glm::vec3 axis = glm::normalize(line.front());
  for (const glm::vec3& offset : line) EXPECT_LT(glm::length(glm::cross(offset, axis)), 1e-4f);
}

// A completion callback starts a tween and kills two others (by handle and by target),
// and completes a fourth early; the pass must stay sound and the new tween, though its
// record lies later in the walk, must wait for the next frame.
TEST_F(TweenScene, CompletionCallbackMayStartAndKillTweens) {
  float fast = 0.0f;
  float slow = 0.0f;
  float byTarget = 0.0f;
  float finishedEarly = 0.0f;
  float started = 0.0f;
  int slowCompletions = 0;
  int earlyCompletions = 0;
  TweenHandle startedHandle;
  TweenHandle fastHandle = tweens.FloatTo(&fast, 1.0f, 0.05f);
  TweenHandle slowHandle =
      tweens.FloatTo(&slow, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&slowCompletions] { ++slowCompletions; });
  tweens.FloatTo(&byTarget, 1.0f, 1.0f);
  TweenHandle earlyHandle =
      tweens.FloatTo(&finishedEarly, 3.0f, 1.0f).OnComplete([&earlyCompletions] { ++earlyCompletions; });
  // A free record behind the callback's tween in the walk: the new tween lands there.
  tweens.FloatTo(&started, 9.0f, 1.0f).Kill();
  fastHandle.OnComplete([&] {
    EXPECT_FALSE(fastHandle.IsActive());  // its own handle already reads as ended
    slowHandle.Kill();
    tweens.KillTarget(&byTarget);
    earlyHandle.Kill(true);
    startedHandle = tweens.FloatTo(&started, 1.0f, 0.5f).SetEase(Ease::Linear);
  });

  tweens.Advance(0.06f, 0.06f);
  EXPECT_EQ(fast, 1.0f);
  EXPECT_FALSE(slowHandle.IsActive());
  EXPECT_EQ(slowCompletions, 0);
  EXPECT_EQ(slow, 0.0f);  // killed before its turn in the pass
  EXPECT_EQ(byTarget, 0.0f);
  EXPECT_EQ(finishedEarly, 3.0f);
  EXPECT_EQ(earlyCompletions, 1);
  EXPECT_TRUE(startedHandle.IsActive());
  EXPECT_EQ(started, 0.0f);
  EXPECT_EQ(tweens.ActiveCount(), 1u);

  tweens.Advance(0.25f, 0.25f);
  EXPECT_NEAR(started, 0.5f, 1e-6f);
  EXPECT_EQ(slow, 0.0f);
  EXPECT_EQ(earlyCompletions, 1);
}

// A callback that restarts its own kind of tween (a label bobbing forever) reuses the
// freed record: the record count stays flat and stale handles never reach the new tween.
TEST_F(TweenScene, RecordsAreReusedAndOldHandlesStayDead) {
  float value = 0.0f;
  TweenHandle first = tweens.FloatTo(&value, 1.0f, 0.1f);
  tweens.ScaleTo(transform, glm::vec3(2.0f), 0.1f);
  Frames(10);
  const std::size_t records = tweens.RecordCount();
  EXPECT_EQ(records, 2u);
  for (int cycle = 0; cycle < 500; ++cycle) {
    TweenHandle now = tweens.FloatTo(&value, static_cast<float>(cycle), 0.05f);
    tweens.MoveTo(transform, glm::vec3(static_cast<float>(cycle)), 0.03f);
    first.Kill();  // stale: must not stop the tween now in its slot
    EXPECT_TRUE(now.IsActive());
    Frames(4);
    EXPECT_EQ(value, static_cast<float>(cycle));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
  }
  EXPECT_EQ(tweens.RecordCount(), records);
}

// Labels go back to their pool from the completion callback, after the label object
// has been hidden; the tween must still finish.
TEST_F(TweenScene, TweenOnAnInactiveObjectKeepsRunning) {
  bool pooled = false;
  tweens.LocalMoveTo(transform, {0.0f, 3.0f, 0.0f}, 0.2f).OnComplete([&pooled] { pooled = true; });
  scene.Tick(0.1);
  label.SetActive(false);
  scene.Tick(0.05);
  EXPECT_GT(transform.GetLocalPosition().y, 0.0f);
  EXPECT_FALSE(pooled);
  scene.Tick(0.1);
  EXPECT_TRUE(pooled);
  EXPECT_EQ(transform.GetLocalPosition(), glm::vec3(0.0f, 3.0f, 0.0f));
}

}  // namespace
