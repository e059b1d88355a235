/*
 * Checks capsule overlaps and raycasts against one fixed scene of shapes. QueryScene places the
 * shapes and steps the world once; then each test walks a table of cases and compares what a query
 * finds with numbers worked out from the geometry, often a hair on either side of contact. The
 * cases also run the shorter call forms, without a list or hit record, which must agree with the
 * full one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "PhysicsTestScene.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::Collider;
using engine::GameObject;
using engine::LayerBit;
using engine::LayerMask;
using Names = std::vector<std::string>;

constexpr LayerMask kAll = 0xFFFFFFFFu;

// One shape of each kind on its own layer, a scaled sphere, and two that queries must
// never find: a disabled collider and one on an inactive object (both on layer 4).
//   Sphere  r 0.5 at the origin                                      layer 0
//   Capsule r 0.25, 2 long along x, at z = 5 (core from x -0.75 to 0.75)  layer 1
//   Box     1 × 2 × 1 turned 45° about y at z = 10 (edges 0.707 out)  layer 2
//   Big     sphere r 0.5 scaled (1, 3, 1) at x = 5, so r 1.5         layer 3
struct QueryScene {
  physics_test::PhysicsScene s;
  QueryScene() {
    Add("Sphere", {0.0f, 0.0f, 0.0f}, 0).AddComponent<engine::SphereCollider>();
    auto& capsule = Add("Capsule", {0.0f, 0.0f, 5.0f}, 1).AddComponent<engine::CapsuleCollider>();
    // The capsule's height stays at its default, as do the spheres' radii, so the sizes above and
    // the expected distances below lean on those defaults.
    capsule.SetRadius(0.25f);
    capsule.SetDirection(0);
    GameObject& box = Add("Box", {0.0f, 0.0f, 10.0f}, 2);
    box.transform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    box.AddComponent<engine::BoxCollider>().SetSize({1.0f, 2.0f, 1.0f});
    GameObject& big = Add("Big", {5.0f, 0.0f, 0.0f}, 3);
    // A sphere collider takes the largest axis of the scale: 0.5 × 3 = 1.5 in every direction. The
    // overlap case at z = 1.55 with radius 0.06 reaches in to 1.49, and would miss if the scale of
    // 1 along z counted instead.
    big.transform().SetLocalScale({1.0f, 3.0f, 1.0f});
    // Queries must find triggers as well as solid colliders.
    big.AddComponent<engine::SphereCollider>().SetTrigger(true);
    Add("Disabled", {0.0f, 0.0f, 20.0f}, 4).AddComponent<engine::SphereCollider>().SetEnabled(false);
    GameObject& asleep = Add("Asleep", {0.0f, 0.0f, 22.0f}, 4);
    asleep.AddComponent<engine::SphereCollider>();
    asleep.SetActive(false);
    s.Step();
  }
  GameObject& Add(const char* name, glm::vec3 at, int layer) {
    GameObject& object = s.scene.CreateObject(name);
    object.transform().SetPosition(at);
    object.layer = layer;
    return object;
  }
};

Names NamesOf(const std::vector<Collider*>& colliders) {
  Names names;
  for (const Collider* c : colliders) names.push_back(c->gameObject().name);
  // Sorting makes the order in which a query finds colliders irrelevant; the expected lists are
  // written in name order to match.
  std::sort(names.begin(), names.end());
  return names;
}

struct OverlapCase {
  const char* name;
  glm::vec3 a;
  glm::vec3 b;
  float radius;
  LayerMask mask;
  Names expected;
};

TEST(OverlapCapsule, FindsTheShapesItTouchesOnTheMasksLayers) {
  QueryScene q;
  // Half the diagonal of the box's 1 × 1 footprint, about 0.707: turned by 45°, the box points an
  // edge along x.
  const float corner = 0.5f * std::sqrt(2.0f);
  const glm::vec3 nearSphere{0.0f, 0.9f, 0.0f};
  // The capsule ends at x = 0.75 + 0.25 = 1, so this point is 0.1 from it, and radii of 0.101 and
  // 0.099 fall on either side.
  const glm::vec3 beyondCap{1.1f, 0.0f, 5.0f};
  const glm::vec3 besideCorner{corner + 0.0929f, 0.0f, 10.0f};
  const OverlapCase cases[] = {
      {"touching the sphere", nearSphere, nearSphere, 0.4f, kAll, {"Sphere"}},
      {"just short of the sphere", nearSphere, nearSphere, 0.399f, kAll, {}},
      {"touching the capsule's cap", beyondCap, beyondCap, 0.101f, kAll, {"Capsule"}},
      {"just short of the cap", beyondCap, beyondCap, 0.099f, kAll, {}},
      {"touching the turned box's edge", besideCorner, besideCorner, 0.0931f, kAll, {"Box"}},
      {"just short of the edge", besideCorner, besideCorner, 0.0927f, kAll, {}},
      {"the scaled sphere's radius is 1.5 every way", {5.0f, 0.0f, 1.55f}, {5.0f, 0.0f, 1.55f}, 0.06f, kAll,
       {"Big"}},
      {"a long capsule through all", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 30.0f}, 0.01f, kAll,
       {"Box", "Capsule", "Sphere"}},
      {"only layer 1", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 30.0f}, 0.01f, LayerBit(1), {"Capsule"}},
      {"layers 0 and 2", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 30.0f}, 0.01f, LayerBit(0) | LayerBit(2),
       {"Box", "Sphere"}},
      {"no layers", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 30.0f}, 0.01f, 0u, {}},
      {"crossing the capsule's core", {-0.6f, 0.0f, 2.5f}, {-0.6f, 0.0f, 7.5f}, 0.1f, kAll,
       {"Capsule"}},
  };
  for (const OverlapCase& c : cases) {
    // The list starts with two null entries. The query has to replace them and not append, or
    // NamesOf would read through a null pointer.
    std::vector<Collider*> found{nullptr, nullptr};
    const std::size_t count = q.s.world.OverlapCapsule(c.a, c.b, c.radius, c.mask, &found);
    EXPECT_EQ(NamesOf(found), c.expected) << c.name;
    EXPECT_EQ(count, c.expected.size()) << c.name;
    EXPECT_EQ(q.s.world.OverlapCapsule(c.a, c.b, c.radius, c.mask), c.expected.size()) << c.name << ", no list";
    EXPECT_EQ(q.s.world.AnyOverlapCapsule(c.a, c.b, c.radius, c.mask), !c.expected.empty()) << c.name << ", any";
  }
}

struct RayCase {
  const char* name;
  glm::vec3 origin;
  glm::vec3 direction;
  float maxDistance;
  LayerMask mask;
  const char* expected;  // null for no hit
  float distance;
  glm::vec3 normal;
};

TEST(Raycast, HitsTheNearestShapeOnTheMasksLayers) {
  QueryScene q;
  const float corner = 0.5f * std::sqrt(2.0f);
  const glm::vec3 back{0.0f, 0.0f, -1.0f};
  // Normal of the box face the ray meets. At x = 0.1 that face lies 0.1 behind the front edge, so
  // a ray from z = -5 travels 15 - 0.707 + 0.1, about 14.39.
  const glm::vec3 slant = glm::normalize(glm::vec3(1.0f, 0.0f, -1.0f));
  // From here the sphere's near side at z = -0.5 is 4.5 away. The distance limit is inclusive: 4.5
  // hits, 4.4 does not.
  const glm::vec3 fromBack{0.0f, 0.0f, -5.0f};
  const glm::vec3 ahead{0.0f, 0.0f, 1.0f};
  const RayCase cases[] = {
      {"the nearest first", fromBack, ahead, 100.0f, kAll, "Sphere", 4.5f, back},
      {"a direction of any length", fromBack, {0.0f, 0.0f, 2.0f}, 100.0f, kAll, "Sphere", 4.5f, back},
      {"within exactly the distance", fromBack, ahead, 4.5f, kAll, "Sphere", 4.5f, back},
      {"out of reach", fromBack, ahead, 4.4f, kAll, nullptr, 0.0f, {}},
      {"past a layer the mask leaves out", fromBack, ahead, 100.0f, ~LayerBit(0), "Capsule", 9.75f, back},
      {"the turned box's face", {0.1f, 0.0f, -5.0f}, ahead, 100.0f, LayerBit(2), "Box", 15.0f - corner + 0.1f,
       slant},
      {"starting inside the sphere", {0.0f, 0.0f, 0.0f}, ahead, 100.0f, kAll, "Capsule", 4.75f, back},
      {"along the capsule onto its cap", {-5.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 0.0f}, 100.0f, kAll, "Capsule", 4.0f,
       {-1.0f, 0.0f, 0.0f}},
      {"down onto the capsule's side", {0.5f, 5.0f, 5.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, kAll, "Capsule", 4.75f,
       {0.0f, 1.0f, 0.0f}},
      {"the scaled sphere from above", {5.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, kAll, "Big", 3.5f,
       {0.0f, 1.0f, 0.0f}},
      {"over everything", {-10.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 100.0f, kAll, nullptr, 0.0f, {}},
      {"through the switched-off ones", {0.0f, 0.0f, 15.0f}, ahead, 100.0f, LayerBit(4), nullptr, 0.0f, {}},
      {"no direction", fromBack, {0.0f, 0.0f, 0.0f}, 100.0f, kAll, nullptr, 0.0f, {}},
  };
  for (const RayCase& c : cases) {
    engine::RaycastHit hit;
    const bool found = q.s.world.Raycast(engine::Ray{c.origin, c.direction}, c.maxDistance, c.mask, &hit);
    // This has to be an assert, since the checks below read hit.collider and compare with
    // expected, which is null for a miss.
    ASSERT_EQ(found, c.expected != nullptr) << c.name;
    EXPECT_EQ(q.s.world.Raycast(engine::Ray{c.origin, c.direction}, c.maxDistance, c.mask), found) << c.name;
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.expected) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
    EXPECT_LT(glm::distance(hit.normal, c.normal), 1e-4f) << c.name;
    // Distances are in world units whatever the direction's length, so the direction is normalised
    // here. The zero direction, which has no normal form, expects no hit and does not get this
    // far.
    const glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_LT(glm::distance(hit.point, expectedPoint), 1e-4f) << c.name;
  }
}

}  // namespace
