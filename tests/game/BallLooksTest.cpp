// The fruit meshes: each level a closed, outward-facing mesh of about the ball's size
// whose triangles all wind one way (so the renderer may skip the far side), with a
// colour for every vertex; the slime meshes, the shapes slumped; and each map's looks
// show the meshes of its skin, coloured by the scene data.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/scene/Material.h"
#include "game/BallLooks.h"
#include "game/GameFixture.h"
#include "road/BallVisualModel.h"
#include "road/PoolManager.h"

namespace {

using testing_support::TempDir;

constexpr float kRadius = 0.35f;

glm::vec3 Extent(const engine::Mesh& mesh) {
  glm::vec3 lo(1e9f);
  glm::vec3 hi(-1e9f);
  for (const glm::vec3& p : mesh.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return hi - lo;
}

TEST(FruitMesh, EveryLevelIsAWellFormedClosedMeshOfAboutTheBallsSize) {
  for (int level = 0; level < kFruitCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const engine::Mesh mesh = MakeFruitMesh(level, kRadius);
    ASSERT_FALSE(mesh.indices.empty());
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    EXPECT_LE(mesh.indices.size() / 3, 600u) << "small balls pay for every triangle";
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
    for (const std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.positions.size());
    for (const glm::vec3& p : mesh.positions)
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (const glm::vec3& n : mesh.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    for (const glm::vec4& c : mesh.colors) {
      ASSERT_GE(glm::min(glm::min(c.x, c.y), glm::min(c.z, c.w)), 0.0f);
      ASSERT_LE(glm::max(glm::max(c.x, c.y), glm::max(c.z, c.w)), 1.0f);
    }
    // Outward: the enclosed volume is positive, and every triangle turns the way its
    // normals face (the renderer culls by that winding).
    float volume = 0.0f;
    std::size_t against = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
      const glm::vec3 a = mesh.positions[mesh.indices[t]];
      const glm::vec3 b = mesh.positions[mesh.indices[t + 1]];
      const glm::vec3 c = mesh.positions[mesh.indices[t + 2]];
      const glm::vec3 face = glm::cross(b - a, c - a);
      volume += glm::dot(a, glm::cross(b, c)) / 6.0f;
      const glm::vec3 normals =
          mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] + mesh.normals[mesh.indices[t + 2]];
      if (glm::dot(face, normals) < 0.0f) ++against;
    }
    EXPECT_EQ(against, 0u);
    const float ball = 4.0f / 3.0f * 3.14159265f * kRadius * kRadius * kRadius;
    // Bunches (grapes, berries) leave gaps; a fruit turned inside out has none at all.
    EXPECT_GT(volume, 0.15f * ball);
    EXPECT_LT(volume, 1.6f * ball);
    // Body about the ball's size: stems and leaves may stand out a little.
    const glm::vec3 size = Extent(mesh);
    EXPECT_GT(glm::max(size.x, glm::max(size.y, size.z)), 1.6f * kRadius);
    float farthest = 0.0f;
    for (const glm::vec3& p : mesh.positions) farthest = std::max(farthest, glm::length(p));
    EXPECT_LT(farthest, 1.5f * kRadius);
    // Every fruit has parts in colours of their own (stem, leaf, seeds or stripes).
    EXPECT_TRUE(std::any_of(mesh.colors.begin(), mesh.colors.end(), [](glm::vec4 c) { return c.w > 0.9f; }));
  }
}

TEST(FruitMesh, LevelsDifferAndWrapRound) {
  std::vector<engine::Mesh> fruits;
  for (int level = 0; level < kFruitCount; ++level) fruits.push_back(MakeFruitMesh(level, kRadius));
  for (int a = 0; a < kFruitCount; ++a)
    for (int b = a + 1; b < kFruitCount; ++b) {
      const glm::vec3 da = Extent(fruits[a]);
      const glm::vec3 db = Extent(fruits[b]);
      const bool sameShape =
          fruits[a].positions.size() == fruits[b].positions.size() && glm::length(da - db) < 0.02f * kRadius;
      EXPECT_FALSE(sameShape) << "levels " << a << " and " << b;
      EXPECT_NE(fruits[a].name, fruits[b].name);
    }
  EXPECT_EQ(MakeFruitMesh(kFruitCount + 2, kRadius).positions, fruits[2].positions);
  EXPECT_EQ(MakeFruitMesh(-1, kRadius).positions, fruits[kFruitCount - 1].positions);
  // The size follows the radius.
  EXPECT_NEAR(Extent(MakeFruitMesh(3, 2.0f * kRadius)).y, 2.0f * Extent(fruits[3]).y, 1e-4f);
}

TEST(SlimeMesh, EachShapeSlumpsOntoTheFloorKeepingItsTriangles) {
  for (int shape = 0; shape < kBallShapeCount; ++shape) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    const engine::Mesh plain = MakeBallMesh(shape, kRadius);
    const engine::Mesh slime = MakeSlimeMesh(shape, kRadius);
    EXPECT_EQ(slime.indices, plain.indices);
    ASSERT_EQ(slime.normals.size(), slime.positions.size());
    for (const glm::vec3& n : slime.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    float lowest = 0.0f;
    float highest = 0.0f;
    for (const glm::vec3& p : slime.positions) {
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    }
    // It never sinks through the road's floor, a radius down; lower on top, wider below.
    EXPECT_GE(lowest, -kRadius - 1e-5f);
    EXPECT_LT(highest - lowest, Extent(plain).y);
    EXPECT_GT(Extent(slime).x, Extent(plain).x);
  }
}

TEST(BallLooks, EachMapShowsTheMeshesOfItsSkin) {
  TempDir dir;
  GameRun run(dir.Str());
  const PoolManager& pool = *run.world.pool;
  std::string error;
  const std::optional<SceneConfig> config = LoadDefaultScene(&error);
  ASSERT_TRUE(config.has_value()) << error;
  for (std::size_t map = 0; map < config->maps.size(); ++map) {
    const bool fruit = config->maps[map].roadModel.themeSkin == ThemeSkin::FRUIT;
    for (int level = 0; level < kBallLevelCount; ++level) {
      const BallVisualModel* look = pool.GetBallVisualData(static_cast<int>(map) * kBallLevelCount + level);
      ASSERT_NE(look, nullptr);
      const engine::Mesh* mesh = look->_mesh->sharedMesh;
      ASSERT_NE(mesh, nullptr);
      const ThemeSkin skin = config->maps[map].roadModel.themeSkin;
      const int shape = config->ballLooks[map * kBallLevelCount + static_cast<std::size_t>(level)].shape;
      const std::string expected = skin == ThemeSkin::FRUIT   ? MakeFruitMesh(level, config->ball.radius).name
                                   : skin == ThemeSkin::SLIME ? MakeSlimeMesh(shape, config->ball.radius).name
                                                              : MakeBallMesh(shape, config->ball.radius).name;
      EXPECT_EQ(mesh->name, expected) << "map " << map << " level " << level;
      EXPECT_EQ(!mesh->colors.empty(), fruit) << "map " << map << " level " << level;
      // The body still takes the level's colour from the scene data.
      const ColorConfig& colour = config->ballLooks[map * kBallLevelCount + static_cast<std::size_t>(level)].color;
      EXPECT_EQ(look->_renderer->GetMaterial()->GetColor("_Color"), glm::vec4(colour.r, colour.g, colour.b, colour.a));
    }
  }
}

}  // namespace
