#pragma once
// A scene with one path for the follower and positioner tests, driven at 60 frames a second.
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/path/Path.h"
#include "engine/scene/Scene.h"

namespace path_test {

inline void SetPathPoints(engine::Path& path, const std::vector<glm::vec3>& positions) {
  std::vector<engine::ControlPoint> points;
  for (const glm::vec3& p : positions) points.push_back(engine::ControlPoint::FromPosition(p));
  path.SetPoints(std::move(points));
  path.Rebuild();
}

// A straight road along +z from the origin.
inline std::vector<glm::vec3> Straight(float length, int pieces = 4) {
  std::vector<glm::vec3> points;
  for (int i = 0; i <= pieces; ++i)
    points.emplace_back(0.0f, 0.0f, length * static_cast<float>(i) / static_cast<float>(pieces));
  return points;
}

// Loops of radius 5 dropping 2 per loop, as the road winds down.
inline std::vector<glm::vec3> Spiral(float loops) {
  std::vector<glm::vec3> points;
  const int count = static_cast<int>(16.0f * loops) + 1;
  for (int i = 0; i < count; ++i) {
    const float turn = static_cast<float>(i) / 16.0f;
    const float angle = turn * glm::two_pi<float>();
    points.emplace_back(5.0f * std::cos(angle), -2.0f * turn, 5.0f * std::sin(angle));
  }
  return points;
}

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what) {
  EXPECT_LT(glm::distance(actual, expected), tolerance)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

class PathScene : public ::testing::Test {
 protected:
  void RunFor(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) scene.Tick(1.0 / 60.0);
  }

  engine::Scene scene;
  engine::Path& path = scene.CreateObject("Path").AddComponent<engine::Path>();
};

}  // namespace path_test
