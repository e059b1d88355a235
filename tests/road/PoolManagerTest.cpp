// The ball pool and the looks: first put-back ball first, never a ball that is only
// switched off, and the look index of each map and level.
#include <gtest/gtest.h>

#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/GameObject.h"
#include "road/BallVisualModel.h"
#include "road/PoolManager.h"
#include "road/RoadTestSupport.h"

namespace {

using road_test::Road;
using testing_support::TempDir;

// Ball a stays out for the whole test while b and c go back, so the pool has to tell balls in use
// from spare ones.
TEST(PoolManager, HandsOutPutBackBallsInPoolOrderThenMakesNewOnes) {
  TempDir dir;
  GameRun run(dir.Str());
  PoolManager& pool = *run.world.pool;
  RoadManager& road = Road(run);
  const auto& tmpl = road._ballsPrefab[0];
  engine::Transform& parent = road.transform();
  BallControl* a = pool.CheckAndGetBallFromPool(tmpl, glm::vec3(0.0f), &parent);
  BallControl* b = pool.CheckAndGetBallFromPool(tmpl, glm::vec3(0.0f), &parent);
  BallControl* c = pool.CheckAndGetBallFromPool(tmpl, glm::vec3(0.0f), &parent);
  ASSERT_EQ(pool.ballPool.size(), 3u);

  // Turned and scaled on purpose: handing the ball out again must clear both, or a reused ball
  // would carry over the pose of its last use.
  b->transform().SetEulerAngles(glm::vec3(10.0f, 20.0f, 30.0f));
  b->transform().SetLocalScale(glm::vec3(2.0f));
  pool.PutBackToBallPool(b);
  pool.PutBackToBallPool(c);
  EXPECT_FALSE(b->gameObject().activeSelf());
  const glm::vec3 where(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(pool.CheckAndGetBallFromPool(tmpl, where, &parent), b);
  EXPECT_EQ(b->transform().GetLocalScale(), glm::vec3(1.0f));
  // Compared with a tolerance, because angles read back from a rotation may carry small rounding
  // errors.
  EXPECT_LT(glm::length(b->transform().GetEulerAngles()), 1e-3f);
  EXPECT_LT(glm::distance(b->transform().GetPosition(), where), 1e-5f);
  EXPECT_EQ(b->transform().GetParent(), &parent);
  EXPECT_EQ(pool.CheckAndGetBallFromPool(tmpl, where, &parent), c);
  // With b and c out again and a not returned, no ball is spare, so a fourth has to be made.
  BallControl* d = pool.CheckAndGetBallFromPool(tmpl, where, &parent);
  EXPECT_NE(d, a);
  // The list keeps balls that are handed out as well as spare ones: a, b, c and d make four, and
  // reusing b and c added nothing.
  EXPECT_EQ(pool.ballPool.size(), 4u);
}

// A merge switches its balls off about a second before it returns them; in that second
// they still belong to the merge.
TEST(PoolManager, NeverHandsOutABallThatIsOnlySwitchedOff) {
  TempDir dir;
  GameRun run(dir.Str());
  PoolManager& pool = *run.world.pool;
  RoadManager& road = Road(run);
  BallControl* merging = pool.CheckAndGetBallFromPool(road._ballsPrefab[0], glm::vec3(0.0f), &road.transform());
  // Switched off but not put back. A pool that judged by the active flag would hand this ball out
  // while its merge still needs it.
  merging->gameObject().SetActive(false);
  BallControl* next = pool.CheckAndGetBallFromPool(road._ballsPrefab[0], glm::vec3(0.0f), &road.transform());
  EXPECT_NE(next, merging);
  pool.PutBackToBallPool(merging);
  // Once put back, the same ball is the one handed out, since next is still in use.
  EXPECT_EQ(pool.CheckAndGetBallFromPool(road._ballsPrefab[0], glm::vec3(0.0f), &road.transform()), merging);
}

// Looks lie in one flat list of 24, eight levels for each of three maps, at index map * 8 + level
// with levels counted from 0.
TEST(PoolManager, EveryLevelOfEveryMapHasItsOwnLook) {
  TempDir dir;
  GameRun run(dir.Str());
  PoolManager& pool = *run.world.pool;
  ASSERT_EQ(pool.ballsModelPrefab.size(), 24u);
  ASSERT_EQ(pool.trailColors.size(), 24u);
  BallControl& ball = *Road(run).BallsOnMap()[0];
  ball.SetBallModel(1, BallModelType::LEVEL3);
  // Map 1 and LEVEL3, whose value is 2, give 1 * 8 + 2 = 10.
  const BallVisualModel& look = *pool.GetBallVisualData(10);
  EXPECT_EQ(ball.ballVisuals[0]->_mesh->sharedMesh, look._mesh->sharedMesh);
  EXPECT_EQ(ball.ballVisuals[0]->_renderer->sharedMaterials, look._renderer->sharedMaterials);
  // Neighbouring levels differ in shape and colour; the same level differs across maps.
  for (int id = 0; id < 24; ++id) {
    const BallVisualModel& here = *pool.GetBallVisualData(id);
    // Ids 7, 15 and 23 are the last level of their map; the next id would belong to another map or
    // lie past the end.
    if (id % 8 != 7) {
      const BallVisualModel& next = *pool.GetBallVisualData(id + 1);
      EXPECT_NE(here._mesh->sharedMesh, next._mesh->sharedMesh) << id;
      EXPECT_NE(here._renderer->GetMaterial()->GetColor("_Color"), next._renderer->GetMaterial()->GetColor("_Color")) << id;
    }
    // Ids 0 to 15 have a counterpart one map later, such as 2 and 10. Only the colour is compared
    // here, so maps may share a mesh for the same level.
    if (id + 8 < 24) {
      EXPECT_NE(here._renderer->GetMaterial()->GetColor("_Color"),
                pool.GetBallVisualData(id + 8)->_renderer->GetMaterial()->GetColor("_Color"))
          << id;
    }
  }
}

// The set-up tool reads each look's mesh and materials off the look's own object.
TEST(PoolManager, GetModelsMeshDataTakesEachLooksOwnMeshAndRenderer) {
  engine::Scene scene;
  PoolManager& pool = scene.CreateObject("Pool").AddComponent<PoolManager>();
  engine::GameObject& full = scene.CreateObject("Full");
  BallVisualModel& complete = full.AddComponent<BallVisualModel>();
  engine::MeshFilter& filter = full.AddComponent<engine::MeshFilter>();
  engine::MeshRenderer& renderer = full.AddComponent<engine::MeshRenderer>();
  engine::GameObject& bare = scene.CreateObject("Bare");
  BallVisualModel& empty = bare.AddComponent<BallVisualModel>();
  // A stale reference to another look's mesh is replaced by what the object holds.
  empty._mesh = &filter;
  empty._renderer = &renderer;
  // The null entry in the middle must be passed over, and the look after it must still be handled.
  pool.ballsModelPrefab = {&complete, nullptr, &empty};
  pool.GetModelsMeshData();
  EXPECT_EQ(complete._mesh, &filter);
  EXPECT_EQ(complete._renderer, &renderer);
  // The object has neither component, so both references must end up null and not keep the ones
  // set above.
  EXPECT_EQ(empty._mesh, nullptr);
  EXPECT_EQ(empty._renderer, nullptr);
}

// Unlike the ball pool, which grows when no ball is spare, the label pool keeps its num labels and
// answers null when all are taken, so a caller has to cope with getting no label.
TEST(PoolManager, LabelPoolIsFixed) {
  TempDir dir;
  GameRun run(dir.Str());
  PoolManager& pool = *run.world.pool;
  const std::size_t size = pool.PoolMoneyTxt.size();
  EXPECT_EQ(static_cast<int>(size), pool.num);
  // No frame runs between the calls, so no label returns to the pool and each call uses up another
  // one.
  for (std::size_t i = 0; i < size; ++i) ASSERT_NE(pool.ShowMoneyTxtAtPin(glm::vec3(0.0f), "$1"), nullptr);
  EXPECT_EQ(pool.ShowMoneyTxtAtPin(glm::vec3(0.0f), "$1"), nullptr);
  EXPECT_EQ(pool.PoolMoneyTxt.size(), size);
}

}  // namespace
