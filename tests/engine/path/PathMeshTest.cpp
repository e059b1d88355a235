// The road's and the tube's shapes: a profile swept along a path, made again only when
// the path changes.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/path/Path.h"
#include "engine/path/PathMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

namespace {

void SetPoints(engine::Path& path, const std::vector<glm::vec3>& positions) {
  std::vector<engine::ControlPoint> points;
  for (const glm::vec3& p : positions) points.push_back(engine::ControlPoint::FromPosition(p));
  path.SetPoints(std::move(points));
  path.Rebuild();
}

struct SweptPath {
  engine::Scene scene;
  engine::Path* path = nullptr;
  engine::PathMesh* sweep = nullptr;

  SweptPath(engine::PathMesh::Profile profile, const std::vector<glm::vec3>& points) {
    const engine::Scene::Bind bound(scene);
    engine::GameObject& object = scene.CreateObject("Road");
    path = &object.AddComponent<engine::Path>();
    SetPoints(*path, points);
    sweep = &object.AddComponent<engine::PathMesh>();
    sweep->profile = profile;
    sweep->radius = 0.44f;
    sweep->lift = profile == engine::PathMesh::Profile::Trough ? 0.09f : 0.0f;
    sweep->filter = &object.AddComponent<engine::MeshFilter>();
    scene.Tick(1.0 / 60.0);
  }
  const engine::Mesh& Mesh() const { return sweep->GetMesh(); }
};

TEST(PathMesh, IsMadeAgainOnlyWhenItsPathChanges) {
  SweptPath road(engine::PathMesh::Profile::Trough, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
  const engine::Mesh& mesh = road.Mesh();
  EXPECT_EQ(road.sweep->filter->sharedMesh, &mesh);
  ASSERT_FALSE(mesh.indices.empty());
  EXPECT_EQ(mesh.positions.size(), mesh.normals.size());
  const std::uint64_t built = mesh.version;
  const std::size_t vertices = mesh.positions.size();

  for (int i = 0; i < 10; ++i) road.scene.Tick(1.0 / 60.0);
  EXPECT_EQ(mesh.version, built) << "a path that stands still keeps its mesh";

  // One more stretch of road, as a bought loop adds: the mesh follows at the next frame.
  SetPoints(*road.path, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}});
  road.scene.Tick(1.0 / 60.0);
  EXPECT_GT(mesh.version, built);
  EXPECT_GT(mesh.positions.size(), vertices);
  float far = 0.0f;
  for (const glm::vec3& p : mesh.positions) far = std::max(far, p.x);
  EXPECT_NEAR(far, 12.0f, 0.01f);
}

// Every face winds the way its normals point, whichever way the road runs and however
// tightly a tube bends (its inner side folds over there), so a renderer may skip the faces
// turned away from the viewer without losing any that face it.
TEST(PathMesh, TrianglesWindTheWayTheirNormalsFace) {
  using Profile = engine::PathMesh::Profile;
  const std::vector<std::pair<Profile, std::vector<glm::vec3>>> roads = {
      {Profile::Trough, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}},
      {Profile::Trough, {{8, 0, 0}, {4, 0, 0}, {0, 0, 0}}},
      {Profile::Trough, {{4, 0, 0}, {0, -0.5f, 4}, {-4, -1, 0}, {0, -1.5f, -4}, {4, -2, 0}}},  // a downward loop
      {Profile::Tube, {{4, 0, 0}, {0, -0.5f, 4}, {-4, -1, 0}}},
      // Bends tighter than the bore, as where the tube turns up the axis and out at the top.
      {Profile::Tube, {{2, -4, 0}, {0, -4, 0}, {0, -3.5f, 0}, {0, 2, 0}, {0.6f, 2.3f, 0}, {1.5f, 2, 0}}},
  };
  for (std::size_t k = 0; k < roads.size(); ++k) {
    SweptPath road(roads[k].first, roads[k].second);
    const engine::Mesh& mesh = road.Mesh();
    ASSERT_FALSE(mesh.indices.empty());
    int against = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const glm::vec3& a = mesh.positions[mesh.indices[i]];
      const glm::vec3 face =
          glm::cross(mesh.positions[mesh.indices[i + 1]] - a, mesh.positions[mesh.indices[i + 2]] - a);
      const glm::vec3 normals =
          mesh.normals[mesh.indices[i]] + mesh.normals[mesh.indices[i + 1]] + mesh.normals[mesh.indices[i + 2]];
      if (glm::dot(face, normals) < 0.0f) ++against;
    }
    EXPECT_EQ(against, 0) << "road " << k;
  }
}

TEST(PathMesh, TroughFloorRunsUnderTheBallsLine) {
  SweptPath road(engine::PathMesh::Profile::Trough, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
  float lowest = 1e9f;
  float highest = -1e9f;
  float widest = 0.0f;
  for (const glm::vec3& p : road.Mesh().positions) {
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
    widest = std::max(widest, std::abs(p.z));
  }
  // The wall's underside is below the inner floor, by at most its thickness.
  EXPECT_LT(lowest, 0.09f - 0.44f);
  EXPECT_GT(lowest, 0.09f - 0.44f - road.sweep->thickness - 1e-3f);
  // An open channel: the lips stay below the centre of the arc, above the line.
  EXPECT_GT(highest, 0.0f);
  EXPECT_LT(highest, 0.09f + 0.44f);
  EXPECT_GT(widest, 0.44f);
  // The inner floor, a ball's radius (0.35) under the line, faces up: a ball rests in it.
  bool floorFacesUp = false;
  const engine::Mesh& mesh = road.Mesh();
  for (std::size_t i = 0; i < mesh.positions.size(); ++i)
    if (std::abs(mesh.positions[i].y - (0.09f - 0.44f)) < 1e-3f && mesh.normals[i].y > 0.99f) floorFacesUp = true;
  EXPECT_TRUE(floorFacesUp);
}

// The tube climbs straight up the axis, where a path has no natural up: its rings must
// stay round and untwisted there.
TEST(PathMesh, TubeStaysRoundWhereItTurnsUpright) {
  SweptPath tube(engine::PathMesh::Profile::Tube, {{2, -4, 0}, {0, -4, 0}, {0, -2, 0}, {0, 2, 0}, {1, 3, 0}});
  const engine::Mesh& mesh = tube.Mesh();
  const std::size_t ring = static_cast<std::size_t>(tube.sweep->sides) + 1;
  ASSERT_EQ(mesh.positions.size() % ring, 0u);
  for (std::size_t start = 0; start < mesh.positions.size(); start += ring) {
    glm::vec3 centre(0.0f);
    for (std::size_t i = 0; i < ring - 1; ++i) centre += mesh.positions[start + i];
    centre /= static_cast<float>(ring - 1);
    for (std::size_t i = 0; i < ring; ++i)
      ASSERT_NEAR(glm::length(mesh.positions[start + i] - centre), tube.sweep->radius, 0.02f) << "ring at " << start;
    // Neighbouring rings line up vertex for vertex: no twist between them.
    if (start + ring < mesh.positions.size()) {
      EXPECT_LT(glm::length(mesh.positions[start + ring] - mesh.positions[start]), 3.0f * tube.sweep->radius);
    }
  }
}

}  // namespace

namespace {

// A restored road may come from a hostile save: a path as long as a float allows makes a
// bounded mesh, and a path with no finite length makes none.
TEST(PathMesh, AnAstronomicallyLongPathMakesABoundedMesh) {
  SweptPath road(engine::PathMesh::Profile::Tube, {{0, 0, 0}, {1e-45f, 0, 3.4e38f}});
  EXPECT_LE(road.Mesh().positions.size(), 4096u * 65u);
  SetPoints(*road.path, {{0, 0, 0}, {3.4e38f, 3.4e38f, 3.4e38f}, {-3.4e38f, 0, 0}});
  road.scene.Tick(1.0 / 60.0);
  EXPECT_LE(road.Mesh().positions.size(), 4096u * 65u);
}

}  // namespace

namespace {

// The ring centres of a tube's mesh, in order along the path.
std::vector<glm::vec3> RingCentres(const engine::PathMesh& sweep) {
  const engine::Mesh& mesh = sweep.GetMesh();
  const std::size_t ring = static_cast<std::size_t>(sweep.sides) + 1;
  std::vector<glm::vec3> centres;
  for (std::size_t start = 0; start + ring <= mesh.positions.size(); start += ring) {
    glm::vec3 centre(0.0f);
    for (std::size_t i = 0; i + 1 < ring; ++i) centre += mesh.positions[start + i];
    centres.push_back(centre / static_cast<float>(ring - 1));
  }
  return centres;
}

// Rings placed by turn: a straight stretch gets one every `spacing`, a bend one every
// few degrees of turn, and nowhere are two rings further apart than `spacing`.
TEST(PathMesh, RingsFollowTheTurnOfThePath) {
  SweptPath straight(engine::PathMesh::Profile::Tube, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
  straight.sweep->spacing = 2.0f;
  straight.sweep->turnDegrees = 12.0f;
  straight.sweep->Rebuild();
  EXPECT_EQ(RingCentres(*straight.sweep).size(), 5u) << "8 units straight, a ring every 2";

  SweptPath loop(engine::PathMesh::Profile::Tube, {{4, 0, 0}, {0, -0.5f, 4}, {-4, -1, 0}, {0, -1.5f, -4}, {4, -2, 0}});
  loop.sweep->spacing = 2.0f;
  loop.sweep->turnDegrees = 12.0f;
  loop.sweep->Rebuild();
  const std::vector<glm::vec3> centres = RingCentres(*loop.sweep);
  // A full turn in steps of at most 12 degrees (and a little more, where the
  // interpolated curve bends more than a circle would).
  EXPECT_GE(centres.size(), 31u);
  EXPECT_LE(centres.size(), 60u);
  for (std::size_t i = 0; i + 2 < centres.size(); ++i) {
    const glm::vec3 a = centres[i + 1] - centres[i];
    const glm::vec3 b = centres[i + 2] - centres[i + 1];
    EXPECT_LE(glm::length(a), 2.0f + 1e-3f) << i;
    // The chords between rings turn by about the rings' turn.
    EXPECT_GT(glm::dot(glm::normalize(a), glm::normalize(b)), std::cos(glm::radians(14.0f))) << i;
  }
}

}  // namespace
