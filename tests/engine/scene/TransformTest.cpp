/*
 * Checks the poses of scene objects against hand-computed values: Euler angles in degrees, the
 * directions they give, and world and local positions through chains of parents. Every test builds
 * its own engine::Scene, so no pose carries over from one to the next. Comparisons allow a
 * tolerance, except where the parent-chain arithmetic is held bit for bit to a model written out
 * in the test.
 */
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/scene/Scene.h"

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// One Transform takes the cases in turn, so SetEulerAngles has to replace the previous rotation,
// not add to it. Input outside 0 to 360 comes back shifted by a full turn: -90 reads as 270 and
// 370 as 10.
TEST(TransformEuler, RoundTripsAndWrapsInto0To360) {
  struct Case {
    glm::vec3 in;
    glm::vec3 out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},        {{10, 20, 30}, {10, 20, 30}}, {{-10, -90, 0}, {350, 270, 0}},
      {{0, 370, 0}, {0, 10, 0}},     {{45, 180, 10}, {45, 180, 10}}, {{300, 45, 330}, {300, 45, 330}},
  };
  engine::Scene scene;
  engine::Transform& t = scene.CreateObject("t").transform();
  for (const Case& c : cases) {
    t.SetEulerAngles(c.in);
    ExpectNear(t.GetEulerAngles(), c.out, 1e-2f);
  }
}

TEST(TransformEuler, YawPitchRollFollowTheScreenConvention) {
  engine::Scene scene;
  engine::Transform& t = scene.CreateObject("t").transform();
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.Forward(), {1, 0, 0});   // yaw turns forward (+z) toward +x
  t.SetEulerAngles({30, 0, 0});
  ExpectNear(t.Forward(), {0, -0.5f, 0.8660254f});  // positive pitch looks down
}

TEST(TransformHierarchy, ReparentingKeepsTheWorldPoseAndChildrenFollow) {
  engine::Scene scene;
  engine::Transform& pivot = scene.CreateObject("pivot").transform();
  engine::Transform& camera = scene.CreateObject("camera").transform();
  pivot.SetPosition({0, 0, 3.5f});
  camera.SetPosition({0, 6, -16.5f});
  // With its default second argument SetParent keeps the world position, which leaves the camera
  // 20 behind the pivot on z: -16.5 - 3.5. Half a turn of the pivot makes that +20, hence 23.5.
  camera.SetParent(&pivot);
  ExpectNear(camera.GetPosition(), {0, 6, -16.5f});
  pivot.SetEulerAngles({0, 180, 0});
  ExpectNear(camera.GetPosition(), {0, 6, 23.5f});
  // The turning point is the pivot's own position, so only its yaw changes, from 180 to 270. The
  // camera's offset of -20 along z then points along +x.
  pivot.RotateAround({0, 0, 3.5f}, {0, 1, 0}, 90.0f);
  ExpectNear(pivot.GetEulerAngles(), {0, 270, 0}, 1e-2f);
  ExpectNear(camera.GetPosition(), {20, 6, 3.5f});
}

// Under unturned, unscaled parents a point passes with the sums alone; a zero, an
// infinity or a NaN anywhere takes the quaternion's arithmetic, which may change a zero's
// sign. Both must come out as the full formula does, to the bit, and a parent that turns
// or scales later must be followed again.
TEST(TransformHierarchy, PlainParentsGiveTheFullFormulasBits) {
  const float inf = std::numeric_limits<float>::infinity();
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  // Comparing bits tells -0.0 from 0.0 and lets a NaN match an identical NaN; float equality does
  // neither.
  const auto bits = [](glm::vec3 v) {
    return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                                        std::bit_cast<std::uint32_t>(v.z)};
  };
  // What TransformPoint and InverseTransformPoint compute for one plain level.
  const auto ordinary = [](glm::vec3 v) {
    auto one = [](float c) { return c != 0.0f && std::isfinite(c); };
    return one(v.x) && one(v.y) && one(v.z);
  };
  const auto up = [&](glm::vec3 at, glm::vec3 p) { return at + (ordinary(p) ? p : identity * p); };
  const auto down = [&](glm::vec3 at, glm::vec3 p) {
    const glm::vec3 moved = p - at;
    // conjugate turns the identity's zero parts into -0.0, which can decide the sign of a zero in
    // the product.
    return ordinary(moved) ? moved : glm::conjugate(identity) * moved;
  };
  // {3, 3, 3} brings up a zero midway: less the root it is (3, 2.5, -0.5), less the road (0, 3.75,
  // -0.5), so the first level takes the sums and the second the quaternion.
  const glm::vec3 cases[] = {{0.1f, 2.7f, -3.3f}, {0.0f, 1.0f, 2.0f}, {-0.0f, 1.5f, 1e-40f},
                             {3.0f, 3.0f, 3.0f},  {inf, 1.0f, 2.0f}, {1e30f, -1e-30f, 7.0f}};
  for (const glm::vec3 world : cases) {
    engine::Scene scene;
    engine::Transform& root = scene.CreateObject("root").transform();
    engine::Transform& road = scene.CreateObject("road").transform();
    engine::Transform& ball = scene.CreateObject("ball").transform();
    root.SetPosition({0.0f, 0.5f, 3.5f});
    road.SetParent(&root, false);
    road.SetLocalPosition({3.0f, -1.25f, 0.0f});
    ball.SetParent(&road, false);
    const glm::vec3 rootAt{0.0f, 0.5f, 3.5f};
    const glm::vec3 roadAt{3.0f, -1.25f, 0.0f};

    ball.SetPosition(world);
    // Going down starts at the outermost parent, going up at the innermost. Each step rounds, so
    // another order could change the last bits.
    const glm::vec3 local = down(roadAt, down(rootAt, world));
    EXPECT_EQ(bits(ball.GetLocalPosition()), bits(local));
    EXPECT_EQ(bits(ball.GetPosition()), bits(up(rootAt, up(roadAt, local))));

    const glm::vec3 drop{0.0f, 0.75f, 0.0f};
    // SetPositionLess has to start from the world position rebuilt out of the local one, which
    // rounding may have moved away from `world`.
    const glm::vec3 lowered = down(roadAt, down(rootAt, up(rootAt, up(roadAt, local)) - drop));
    ball.SetPositionLess(drop);
    EXPECT_EQ(bits(ball.GetLocalPosition()), bits(lowered));
  }

  // Turned and scaled, then plain again: the child follows each.
  engine::Scene scene;
  engine::Transform& pivot = scene.CreateObject("pivot").transform();
  engine::Transform& child = scene.CreateObject("child").transform();
  child.SetParent(&pivot, false);
  child.SetLocalPosition({1.0f, 2.0f, 3.0f});
  // A yaw of 90 takes +z to +x and +x to -z, so (1, 2, 3) becomes (3, 2, -1).
  pivot.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  ExpectNear(child.GetPosition(), {3.0f, 2.0f, -1.0f});
  pivot.SetLocalRotation(identity);
  pivot.SetLocalScale({2.0f, 2.0f, 2.0f});
  ExpectNear(child.GetPosition(), {2.0f, 4.0f, 6.0f});
  child.SetPosition({4.0f, 4.0f, 4.0f});
  ExpectNear(child.GetLocalPosition(), {2.0f, 2.0f, 2.0f});
  pivot.SetLocalScale({1.0f, 1.0f, 1.0f});
  ExpectNear(child.GetPosition(), {2.0f, 2.0f, 2.0f});
}

TEST(TransformLookAt, PointsForwardAtTheTarget) {
  engine::Scene scene;
  engine::Transform& t = scene.CreateObject("t").transform();
  t.SetPosition({1, 2, 3});
  // The offset (3, 0, 4) has length 5, which gives (0.6, 0, 0.8).
  t.LookAt({4, 2, 7});
  ExpectNear(t.Forward(), {0.6f, 0, 0.8f});
  ExpectNear(t.Up(), {0, 1, 0});
  t.LookAt({1, 10, 3});  // straight up must not produce NaN
  ExpectNear(t.Forward(), {0, 1, 0});
}

}  // namespace
