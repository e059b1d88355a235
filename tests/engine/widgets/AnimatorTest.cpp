#include "engine/widgets/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Animator;
using engine::Scene;

// A tutorial hand at time scale 2: scaled time runs twice as fast as real time.
class AnimatorOnHand : public testing::Test {
 protected:
  AnimatorOnHand() { scene.GetTime().timeScale = 2.0f; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.Tick(0.25);
  }

  Scene scene;
  Animator& animator = scene.CreateObject("Hand").AddComponent<Animator>();
};

TEST_F(AnimatorOnHand, StateTimeRunsOnScaledOrRealTimeAndRestartsOnPlay) {
  struct Case {
    bool unscaled;
    float afterFour;
  };
  for (const Case c : {Case{false, 2.0f}, Case{true, 1.0f}}) {
    animator.speedUnscaled = c.unscaled;
    animator.Play("Bob");
    Frames(4);
    EXPECT_FLOAT_EQ(animator.StateTime(), c.afterFour) << "unscaled " << c.unscaled;
    animator.Play("Bob");
    EXPECT_EQ(animator.StateTime(), 0.0f);
  }
}

TEST_F(AnimatorOnHand, CurrentStatePosesEveryUpdateWithItsTime) {
  std::vector<std::string> log;
  animator.AddState("Bob", [&](Animator& a, float t) {
    log.push_back("bob " + std::to_string(t) + " " + a.CurrentState());
  });
  // A punch that settles back into the bob by itself once it is over.
  animator.AddState("Punch", [&](Animator& a, float t) {
    log.push_back("punch " + std::to_string(t));
    if (t >= 1.0f) a.Play("Bob");
  });
  animator.AddState("Idle");

  animator.Play("Punch");
  Frames(3);
  animator.Play("Idle");  // a state without a pose
  Frames(1);
  animator.Play("Wave");  // unknown: recorded, poses nothing
  Frames(1);
  EXPECT_EQ(animator.CurrentState(), "Wave");
  EXPECT_FLOAT_EQ(animator.StateTime(), 0.5f);
  const std::vector<std::string> expected = {"punch 0.500000", "punch 1.000000", "bob 0.500000 Bob"};
  EXPECT_EQ(log, expected);
}

}  // namespace
