#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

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
  camera.SetParent(&pivot);
  ExpectNear(camera.GetPosition(), {0, 6, -16.5f});
  pivot.SetEulerAngles({0, 180, 0});
  ExpectNear(camera.GetPosition(), {0, 6, 23.5f});
  pivot.RotateAround({0, 0, 3.5f}, {0, 1, 0}, 90.0f);
  ExpectNear(pivot.GetEulerAngles(), {0, 270, 0}, 1e-2f);
  ExpectNear(camera.GetPosition(), {20, 6, 3.5f});
}

TEST(TransformLookAt, PointsForwardAtTheTarget) {
  engine::Scene scene;
  engine::Transform& t = scene.CreateObject("t").transform();
  t.SetPosition({1, 2, 3});
  t.LookAt({4, 2, 7});
  ExpectNear(t.Forward(), {0.6f, 0, 0.8f});
  ExpectNear(t.Up(), {0, 1, 0});
  t.LookAt({1, 10, 3});  // straight up must not produce NaN
  ExpectNear(t.Forward(), {0, 1, 0});
}

}  // namespace
