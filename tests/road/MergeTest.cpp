// Merging three balls of one level into one of the next: which balls qualify, the merge's
// course over about 3 s of scaled time, the catalogue's new level and its popup, and the
// map buttons hidden meanwhile.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Trail.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "road/BallCollCheck.h"
#include "road/BallVisualModel.h"
#include "road/PoolManager.h"
#include "road/RoadTestSupport.h"
#include "ui/UIPopupBall.h"
#include "ui/UIUnlockButton.h"

namespace {

using road_test::FillRoad;
using road_test::Road;
using road_test::RunUntil;
using road_test::SetLevels;
using road_test::UnlockUpTo;
using testing_support::TempDir;

int CountPlayed(GameRun& run, const char* clip) {
  int count = 0;
  for (const auto& voice : run.world.sound->Recorder()->Voices()) count += voice.clip == clip ? 1 : 0;
  return count;
}

bool OnRoad(const RoadManager& road, const BallControl* ball) {
  return std::find(road.BallsOnMap().begin(), road.BallsOnMap().end(), ball) != road.BallsOnMap().end();
}

bool Queued(const RoadManager& road, const BallControl* ball) {
  return std::find(road.QueueBalls.begin(), road.QueueBalls.end(), ball) != road.QueueBalls.end();
}

BallControl* QueuedOfLevel(const RoadManager& road, BallModelType level) {
  for (BallControl* ball : road.QueueBalls)
    if (ball->GetBallModel().BType == level) return ball;
  return nullptr;
}

bool Shown(const engine::Component* c) { return c->gameObject().activeSelf(); }

// A road of map with balls of these levels, levels 0 .. unlockedUpTo unlocked in the
// catalogue, and one frame run so the HUD has refreshed the road's merge candidates.
void PrepareRoad(GameRun& run, RoadManager& road, const std::vector<int>& levels, int unlockedUpTo) {
  ASSERT_TRUE(FillRoad(run, road, levels.size()));
  SetLevels(road, levels);
  UnlockUpTo(run, road, unlockedUpTo);
  run.Frames(1);
}

struct CandidateCase {
  std::vector<int> levels;  // of the road's six balls, in road order
  int unlockedUpTo;
  std::vector<std::size_t> candidates;  // positions in the road's ball list
};

TEST(Merge, TheHighestUnlockedLevelBelowEightWithThreeBallsGivesTheCandidates) {
  const CandidateCase cases[] = {
      {{0, 0, 0, 1, 1, 1}, 1, {3, 4, 5}},     // the higher level wins
      {{0, 0, 0, 0, 1, 2}, 2, {0, 1, 2, 3}},  // every ball of the level, not only three
      {{2, 0, 2, 1, 2, 0}, 3, {0, 2, 4}},     // in road order
      {{0, 0, 0, 1, 1, 1}, 0, {0, 1, 2}},     // a locked level does not count...
      {{1, 1, 1, 0, 0, 2}, 0, {}},            // ...even as the only triple
      {{7, 7, 7, 0, 0, 1}, 7, {}},            // the last level never merges
  };
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0, 0, 0, 0}, 0);
  const std::vector<BallControl*> balls = road.BallsOnMap();
  for (const CandidateCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.levels) + " unlocked up to " + std::to_string(c.unlockedUpTo));
    SetLevels(road, c.levels);
    UnlockUpTo(run, road, c.unlockedUpTo);
    run.Frames(1);
    ASSERT_EQ(road.BallsOnMap(), balls) << "the balls stay on the road";
    std::vector<BallControl*> expected;
    for (const std::size_t i : c.candidates) expected.push_back(balls[i]);
    EXPECT_EQ(road._mergeBalls, expected);
    EXPECT_EQ(road.canMerge, !expected.empty());
    EXPECT_EQ(road.CheckMergePossible(), !expected.empty());
  }
}

TEST(Merge, TheFirstThreeBecomeOneBallOfTheNextLevelThreeSecondsLater) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  UIManager& hud = *run.world.hud;
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0, 0}, 0);
  ASSERT_TRUE(road.canMerge);
  const std::vector<BallControl*> balls = road.BallsOnMap();
  ASSERT_TRUE(Shown(hud._btnNextmap));
  ASSERT_FALSE(hud.ballLayout->ListBallType()[1]->_isUnlock);
  hud.handGuide->gameObject().SetActive(true);
  const int mergeSounds = CountPlayed(run, "Merge");

  game.RoadMergeBall();
  const double start = engine::Time::TimeSinceStart();
  EXPECT_TRUE(road.onMerge);
  EXPECT_EQ(CountPlayed(run, "Merge"), mergeSounds + 1);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(OnRoad(road, balls[i])) << i;
    EXPECT_FALSE(balls[i]->_follower->follow) << i;
    EXPECT_FALSE(balls[i]->_ballColl->IsEnabled()) << i;
    EXPECT_TRUE(balls[i]->_rigidbody->isKinematic) << i;
  }
  EXPECT_TRUE(OnRoad(road, balls[3])) << "the fourth stays";
  EXPECT_EQ(road._mergeBalls, std::vector<BallControl*>{balls[3]});
  EXPECT_EQ(road._ballModelToMerge->BType, BallModelType::LEVEL2);
  EXPECT_TRUE(game.PlayerSaveData.mergeGuide);
  EXPECT_FALSE(hud.handGuide->gameObject().activeSelf());

  run.Frames(1);
  EXPECT_FALSE(Shown(hud._btnNextmap)) << "no map change during a merge";
  const float gatherStart = glm::distance(balls[0]->transform().GetPosition(), road.tranfMergeView->GetPosition());

  // Grown and gathered, then hidden, but not free for the pool yet.
  ASSERT_TRUE(RunUntil(run, [&] { return !Shown(balls[0]); }, 3 * 60));
  EXPECT_NEAR(engine::Time::TimeSinceStart() - start, 1.9, 0.05);
  EXPECT_NEAR(balls[0]->transform().GetLocalScale().x, 2.0f, 1e-4f);
  EXPECT_LT(glm::distance(balls[0]->transform().GetPosition(), road.tranfMergeView->GetPosition()), gatherStart * 0.9f);
  EXPECT_FALSE(balls[0]->inPool);
  EXPECT_FALSE(balls[0]->_vfxTrail->gameObject().activeSelf());

  // The new level is unlocked, with its popup, as the show begins.
  ASSERT_TRUE(RunUntil(run, [&] { return Shown(road.mergeBallModelShow); }, 2 * 60));
  EXPECT_NEAR(engine::Time::TimeSinceStart() - start, 2.0, 0.05);
  EXPECT_EQ(road.BallLevel, 1);
  EXPECT_TRUE(hud.ballLayout->ListBallType()[1]->_isUnlock);
  EXPECT_TRUE(road._vfxMerge->activeSelf());
  EXPECT_TRUE(Shown(hud.popupBall));
  EXPECT_FALSE(hud.buttonGroup->activeSelf()) << "the action buttons hide behind the popup";

  ASSERT_TRUE(RunUntil(run, [&] { return QueuedOfLevel(road, BallModelType::LEVEL2) != nullptr; }, 2 * 60));
  const double took = engine::Time::TimeSinceStart() - start;
  EXPECT_GE(took, 3.0 - 1e-6);
  EXPECT_LT(took, 3.0 + 4.0 / 60.0);
  BallControl* merged = QueuedOfLevel(road, BallModelType::LEVEL2);
  EXPECT_EQ(merged->GetBallModel().Map, 0);
  EXPECT_FALSE(road.onMerge);
  EXPECT_EQ(road.mergeBallCount, 1);
  EXPECT_FALSE(road._vfxMerge->activeSelf());
  EXPECT_EQ(road._ballModelToMerge->BType, BallModelType::LEVEL1) << "a fresh record for the next merge";
  // The new ball is the first of the three the pool hands out again.
  for (std::size_t i = 0; i < 3; ++i) {
    if (balls[i] == merged) continue;
    EXPECT_TRUE(balls[i]->inPool) << i;
    EXPECT_FALSE(Shown(balls[i])) << i;
  }
  EXPECT_NE(std::find(balls.begin(), balls.begin() + 3, merged), balls.begin() + 3);
  EXPECT_EQ(merged->transform().GetLocalScale(), glm::vec3(1.0f));
  EXPECT_TRUE(merged->_ballColl != nullptr && !merged->_ballColl->IsEnabled()) << "queued";
  EXPECT_FALSE(Shown(hud._btnNextmap)) << "the merge ended after this frame's road pass";
  run.Frames(1);
  EXPECT_TRUE(Shown(hud._btnNextmap)) << "back on the first frame after the merge";

  run.world.popupClose->Click();
  EXPECT_FALSE(Shown(hud.popupBall));
  EXPECT_TRUE(hud.buttonGroup->activeSelf());
  ASSERT_TRUE(RunUntil(run, [&] { return OnRoad(road, merged); }, 20 * 60)) << "the new ball drops onto the road";
  EXPECT_EQ(merged->GetBallModel().BType, BallModelType::LEVEL2);
  EXPECT_EQ(road.BallsOnMap().size(), 2u);
}

TEST(Merge, IntoAnUnlockedLevelOnMapOneShowsLookTenAndNoPopup) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  UIManager& hud = *run.world.hud;
  game.ChangeMap(1);  // unlocks map 1
  game.ChangeMap(1);  // goes there
  ASSERT_EQ(game.currentMapId, 1);
  RoadManager& road = Road(run, 1);
  PrepareRoad(run, road, {1, 1, 1}, 2);
  ASSERT_TRUE(road.canMerge);

  BallVisualModel& show = *road.mergeBallModelShow;
  const glm::vec3 home = show.transform().GetPosition();
  const glm::vec3 start = road.startTrigger->transform().GetPosition();
  game.RoadMergeBall();
  ASSERT_TRUE(RunUntil(run, [&] { return Shown(&show); }, 3 * 60));
  const double shownAt = engine::Time::TimeSinceStart();
  // Map 1, level 3: entry 1 × 8 + 2 of the looks, whose materials are its own.
  const std::vector<BallVisualModel*>& looks = run.world.pool->ballsModelPrefab;
  ASSERT_GT(looks.size(), 17u);
  EXPECT_EQ(show._mesh->sharedMesh, looks[10]->_mesh->sharedMesh);
  EXPECT_EQ(show._renderer->sharedMaterials, looks[10]->_renderer->sharedMaterials);
  EXPECT_NE(looks[10]->_renderer->sharedMaterials, looks[17]->_renderer->sharedMaterials);
  EXPECT_EQ(road.BallLevel, 2) << "the level was already unlocked";
  EXPECT_FALSE(Shown(hud.popupBall));
  EXPECT_TRUE(hud.buttonGroup->activeSelf());

  // The show flies to the start of the road and comes back home, hidden, at its own size.
  // Short frames until just before its flight ends, then one long frame past the end (a
  // tap speeding the game up does that): a flight tween not quite done when the show ends
  // must not move the model after it is back home.
  float closest = std::numeric_limits<float>::max();
  while (engine::Time::TimeSinceStart() - shownAt < 1.06) {
    run.scene->Tick(1.0 / 200.0);
    closest = std::min(closest, glm::distance(show.transform().GetPosition(), start));
  }
  ASSERT_TRUE(Shown(&show));
  run.scene->Tick(0.1);
  ASSERT_FALSE(Shown(&show));
  EXPECT_LT(closest, 0.1f * glm::distance(home, start));
  EXPECT_EQ(show.transform().GetPosition(), home);
  EXPECT_EQ(show.transform().GetLocalScale(), show.startScale);
  ASSERT_TRUE(RunUntil(run, [&] { return QueuedOfLevel(road, BallModelType::LEVEL3) != nullptr; }, 2 * 60));
  EXPECT_EQ(QueuedOfLevel(road, BallModelType::LEVEL3)->GetBallModel().Map, 1);
}

// The catalogue keeps the lock states it last loaded (for the map shown then); such a
// cell must not lower a level the road has already reached, which is saved with it.
TEST(Merge, AStaleLockedCellDoesNotLowerTheRoadsLevel) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0}, 0);
  road.BallLevel = 3;  // reached, but the cells were loaded before
  ASSERT_FALSE(run.world.hud->ballLayout->ListBallType()[1]->_isUnlock);
  run.world.gameManager->RoadMergeBall();
  ASSERT_TRUE(RunUntil(run, [&] { return !road.onMerge; }, 4 * 60));
  EXPECT_EQ(road.BallLevel, 3);
  EXPECT_TRUE(run.world.hud->ballLayout->ListBallType()[1]->_isUnlock);
}

// The HUD refreshes the candidates during a frame; a press arrives at the start of the
// next one, and a candidate may have finished its lap into the queue in between.
TEST(Merge, ACandidateThatLeftTheRoadSinceTheCheckStaysInTheQueue) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0, 0}, 0);
  const std::vector<BallControl*> candidates = road._mergeBalls;
  ASSERT_EQ(candidates.size(), 4u);
  BallControl* leaving = candidates[0];
  road.AddBallToQueueList(leaving->_model, leaving, false);  // as at the end of the move path
  ASSERT_TRUE(Queued(road, leaving));

  run.world.gameManager->RoadMergeBall();
  ASSERT_TRUE(road.onMerge);
  EXPECT_TRUE(Queued(road, leaving));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(OnRoad(road, candidates[i])) << i;
  ASSERT_TRUE(RunUntil(run, [&] { return !road.onMerge; }, 4 * 60));
  EXPECT_FALSE(leaving->inPool);
  EXPECT_TRUE(Shown(leaving));
  EXPECT_EQ(leaving->GetBallModel().BType, BallModelType::LEVEL1);
  int pooled = 0;
  for (std::size_t i = 1; i < 4; ++i) pooled += candidates[i]->inPool ? 1 : 0;
  EXPECT_EQ(pooled, 2) << "two of the three wait in the pool; the third is the new ball";
}

// Hiding a road stops its tasks for good, which would strand a running merge: its balls
// never reach the pool and the road stays merging, its map buttons hidden, for good.
TEST(Merge, ASecondPressAndAMapChangeWaitForTheRunningMerge) {
  TempDir dir;
  GameRun run(dir.Str());
  GameManager& game = *run.world.gameManager;
  game.PlayerSaveData.numMapUnlock = 2;
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0, 0, 0, 0}, 0);
  const std::vector<BallControl*> balls = road.BallsOnMap();

  game.RoadMergeBall();
  ASSERT_TRUE(road.onMerge);
  ASSERT_EQ(road._mergeBalls.size(), 3u);
  game.RoadMergeBall();  // three candidates remain, but a merge runs
  // The button says so: it cannot be pressed (and paid) while the merge runs.
  engine::PlayerPrefs::SetInt("Money", 1000000);
  run.Frames(1);
  EXPECT_TRUE(road.canMerge);
  EXPECT_FALSE(run.world.hud->_btnMergeBall->_btn->interactable);
  game.ChangeMap(1);
  EXPECT_EQ(game.currentMapId, 0);
  EXPECT_EQ(game.RoadManager(), &road);
  EXPECT_TRUE(road.gameObject().activeSelf());
  for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(OnRoad(road, balls[i])) << i;

  ASSERT_TRUE(RunUntil(run, [&] { return !road.onMerge; }, 4 * 60));
  EXPECT_EQ(road.mergeBallCount, 1);
  run.Frames(1);
  EXPECT_TRUE(run.world.hud->_btnMergeBall->_btn->interactable);
  ASSERT_EQ(road.QueueBalls.size(), 1u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(balls[i]->inPool, i < 3 && balls[i] != road.QueueBalls[0]) << i;
  game.ChangeMap(1);
  EXPECT_EQ(game.currentMapId, 1);
}

}  // namespace

namespace {

// The three balls of a running merge still count against the road's limit, so balls
// bought meanwhile cannot carry the road past it when the merged ball arrives.
TEST(Merge, TheMergingBallsCountAgainstTheBallLimit) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0, 0, 0, 0}, 0);
  road.roadModel.MaxBallPerRoute = 6;
  ASSERT_TRUE(road.IsMaxBall());
  run.world.gameManager->RoadMergeBall();
  ASSERT_TRUE(road.onMerge);
  EXPECT_EQ(road.BallsOnMap().size(), 3u);
  EXPECT_TRUE(road.IsMaxBall());
  EXPECT_FALSE(road.CheckTotalBall());
  ASSERT_TRUE(RunUntil(run, [&] { return !road.onMerge; }, 4 * 60));
  EXPECT_FALSE(road.IsMaxBall());
  EXPECT_EQ(road.CurrentTotalBall, 4);
}

}  // namespace

namespace {

// The merge's look: the three grown balls stand apart, side by side, lifted clear of the
// road's floor, on their pictures only; the balls go back to the pool looking as before.
TEST(MergeLook, TheThreeStandApartAboveTheRoadAndComeBackPlain) {
  TempDir dir;
  GameRun run(dir.Str());
  RoadManager& road = Road(run);
  PrepareRoad(run, road, {0, 0, 0}, 0);
  ASSERT_TRUE(road.canMerge);
  const std::vector<BallControl*> balls = road.BallsOnMap();
  run.world.gameManager->RoadMergeBall();
  const float radius = 0.35f;
  int done = 0;
  for (int frames : {30, 60, 85}) {
    run.Frames(frames - done);
    done = frames;
    SCOPED_TRACE(frames);
    for (std::size_t i = 0; i < 3; ++i) {
      const float scale = balls[i]->transform().GetLocalScale().x;
      const glm::vec3 picture = balls[i]->ModelObj->transform().GetPosition();
      // Its lowest point no lower than the ball's was before it grew: on the floor, not in it.
      EXPECT_GE(picture.y - balls[i]->transform().GetPosition().y, radius * (scale - 1.0f) - 1e-3f) << i;
      for (std::size_t j = i + 1; j < 3; ++j) {
        const glm::vec3 other = balls[j]->ModelObj->transform().GetPosition();
        EXPECT_GE(glm::distance(picture, other), 2.0f * radius * scale * 0.99f) << i << " and " << j;
      }
    }
  }
  run.Frames(200);
  ASSERT_FALSE(road.onMerge);
  for (const BallControl* ball : balls)
    for (const BallVisualModel* visual : ball->ballVisuals)
      EXPECT_EQ(visual->transform().GetLocalPosition(), glm::vec3(0.0f));
}

}  // namespace
