// The slime skin's wobble: it squashes and stretches the skin's own scale in play time,
// on top of whatever the ball's transform does, and the rolling is the same without it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/GameManager.h"
#include "engine/path/PathFollower.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Storage.h"
#include "game/GameFixture.h"
#include "game/SlimeWobble.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"

namespace {

using testing_support::TempDir;

// A ball object with a slime skin under it, as the game builds them.
struct SlimeBall {
  engine::Scene scene;
  engine::GameObject& ball = scene.CreateObject("Ball");
  engine::GameObject& skin = scene.CreateObject("Slime", &ball.transform());
  SlimeWobble& wobble = skin.AddComponent<SlimeWobble>();

  explicit SlimeBall(float timeScale = 1.0f) {
    scene.GetTime().timeScale = timeScale;
    scene.FlushAwake();
  }
  glm::vec3 Scale() const { return skin.transform().GetLocalScale(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.Tick(1.0 / 60.0);
  }
};

TEST(SlimeWobble, SquashesAndStretchesTheSkinAloneKeepingItsVolume) {
  SlimeBall slime;
  // As in the middle of a merge: the merge grows the ball itself.
  slime.ball.transform().SetPosition({1.0f, 2.0f, 3.0f});
  slime.ball.transform().SetLocalScale(glm::vec3(2.0f));
  slime.skin.transform().SetLocalEulerAngles({0.0f, 40.0f, 0.0f});
  const glm::quat skinTurn = slime.skin.transform().GetLocalRotation();
  float lowest = 2.0f;
  float highest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    slime.Frames(1);
    const glm::vec3 s = slime.Scale();
    lowest = std::min(lowest, s.y);
    highest = std::max(highest, s.y);
    ASSERT_FLOAT_EQ(s.x, s.z);
    ASSERT_NEAR(s.x - 1.0f, -0.5f * (s.y - 1.0f), 1e-6f);
    ASSERT_NEAR(s.x * s.y * s.z, 1.0f, 0.01f) << "the blob keeps about its volume";
    // The merge's scale and the wobble multiply.
    const glm::mat4 world = slime.skin.transform().LocalToWorldMatrix();
    ASSERT_NEAR(glm::length(glm::vec3(world[1])), 2.0f * s.y, 1e-5f);
  }
  const float a = slime.wobble.amplitude;
  EXPECT_GE(a, 0.08f);
  EXPECT_LE(a, 0.12f);
  EXPECT_NEAR(lowest, 1.0f - a, 0.01f);
  EXPECT_NEAR(highest, 1.0f + a, 0.01f);
  EXPECT_EQ(slime.ball.transform().GetLocalScale(), glm::vec3(2.0f));
  EXPECT_EQ(slime.ball.transform().GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(slime.skin.transform().GetLocalPosition(), glm::vec3(0.0f));
  EXPECT_EQ(slime.skin.transform().GetLocalRotation(), skinTurn);
}

TEST(SlimeWobble, RunsOnPlayTimeSoASpeedUpHurriesIt) {
  // 0.3 s of play either way: not a whole number of wobbles, so the scale has moved.
  SlimeBall normal(1.0f);
  normal.Frames(18);
  SlimeBall fast(3.0f);
  fast.Frames(6);
  EXPECT_NEAR(fast.Scale().y, normal.Scale().y, 1e-4f);
  EXPECT_GT(std::abs(normal.Scale().y - 1.0f), 0.02f);

  SlimeBall paused(0.0f);
  paused.Frames(1);
  const glm::vec3 held = paused.Scale();
  paused.Frames(30);
  EXPECT_EQ(paused.Scale(), held);
}

TEST(SlimeWobble, AHiddenSkinRestsAtItsPlainShape) {
  SlimeBall slime;
  slime.Frames(8);
  ASSERT_NE(slime.Scale(), glm::vec3(1.0f));
  slime.skin.SetActive(false);
  EXPECT_EQ(slime.Scale(), glm::vec3(1.0f));
  slime.Frames(5);
  EXPECT_EQ(slime.Scale(), glm::vec3(1.0f));
}

// Map 1 (a slime map) with a few balls rolling for twenty seconds of play, every wobble
// set to amplitude: the state of the road, and how the slime skins moved.
struct SlimePlay {
  std::string digest;
  float tallest = 1.0f;
  bool phasesDiffer = false;
};

SlimePlay PlaySlimeMap(float amplitude) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  game.ChangeMap(+1);
  game.ChangeMap(+1);
  RoadManager& road = *run.world.roads[1];
  EXPECT_EQ(game.RoadManager(), &road);
  SlimePlay play;
  std::vector<SlimeWobble*> wobbles;
  for (int frame = 0; frame < 20 * 60; ++frame) {
    if (frame % 90 == 0 && road.BallsOnMap().size() < 6) road.AddBall();
    for (const auto& object : run.scene->Objects())
      if (SlimeWobble* w = object->GetComponent<SlimeWobble>()) w->amplitude = amplitude;
    run.Frames(1);
    std::vector<float> heights;
    for (const BallControl* ball : road.BallsOnMap()) {
      EXPECT_TRUE(ball->SkinSlime->activeSelf());
      EXPECT_EQ(ball->transform().GetLocalScale(), glm::vec3(1.0f));
      const float h = ball->SkinSlime->transform().GetLocalScale().y;
      play.tallest = std::max(play.tallest, h);
      heights.push_back(h);
    }
    if (heights.size() >= 2 && heights[0] != heights[1]) play.phasesDiffer = true;
  }
  std::ostringstream digest;
  digest << "money " << engine::PlayerPrefs::GetInt("Money", 0) << " contacts " << game.pinContactCount << "\n";
  for (const BallControl* ball : road.BallsOnMap()) {
    const glm::vec3 p = ball->transform().GetPosition();
    digest << std::bit_cast<std::uint32_t>(ball->_follower->GetDistance()) << " " << std::bit_cast<std::uint32_t>(p.x)
           << " " << std::bit_cast<std::uint32_t>(p.y) << " " << std::bit_cast<std::uint32_t>(p.z) << "\n";
  }
  EXPECT_GE(road.BallsOnMap().size(), 3u);
  play.digest = digest.str();
  return play;
}

TEST(SlimeWobble, TheRoadRollsTheSameWithOrWithoutIt) {
  const SlimePlay wobbling = PlaySlimeMap(0.1f);
  const SlimePlay still = PlaySlimeMap(0.0f);
  EXPECT_GT(wobbling.tallest, 1.05f);
  EXPECT_TRUE(wobbling.phasesDiffer) << "every ball wobbles at its own phase";
  EXPECT_EQ(still.tallest, 1.0f);
  EXPECT_EQ(wobbling.digest, still.digest);
}

}  // namespace
