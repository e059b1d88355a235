#include "engine/physics/WorldShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace {

using engine::physics::WorldShape;

WorldShape MakeBox(glm::vec3 center, glm::quat rotation, glm::vec3 half) {
  WorldShape box;
  box.kind = engine::Collider::Shape::Box;
  box.center = center;
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  for (int i = 0; i < 3; ++i) box.axes[i] = m[i];
  box.half = half;
  return box;
}

float PointBoxDistance(glm::vec3 p, const WorldShape& box) {
  glm::vec3 closest = box.center;
  for (int i = 0; i < 3; ++i)
    closest += box.axes[i] * std::clamp(glm::dot(p - box.center, box.axes[i]), -box.half[i], box.half[i]);
  return glm::distance(p, closest);
}

float PointSegmentDistance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float length = glm::dot(ab, ab);
  const float t = length > 0.0f ? std::clamp(glm::dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + t * ab);
}

// The smallest distance from samples along a to b, which over-estimates the true
// distance by at most half the sample spacing.
template <class Distance>
float SampledMinimum(glm::vec3 a0, glm::vec3 a1, int samples, Distance distance) {
  float best = distance(a0);
  for (int i = 1; i <= samples; ++i)
    best = std::min(best, distance(a0 + (a1 - a0) * (static_cast<float>(i) / static_cast<float>(samples))));
  return best;
}

TEST(PhysicsShapes, SegmentDistancesMatchDenseSampling) {
  std::mt19937 rng(7u);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto point = [&](float extent) {
    return glm::vec3(uniform(-extent, extent), uniform(-extent, extent), uniform(-extent, extent));
  };
  constexpr int kSamples = 4000;
  for (int i = 0; i < 300; ++i) {
    const glm::vec3 p0 = point(2.5f);
    // Some segments are points, to check the degenerate paths too.
    const glm::vec3 p1 = i % 10 == 0 ? p0 : point(2.5f);
    const float slack = glm::distance(p0, p1) / (2.0f * kSamples) + 1e-5f;

    const glm::quat turn(point(3.2f));  // Euler angles in radians
    const WorldShape box =
        MakeBox(point(0.5f), turn, glm::vec3(uniform(0.0f, 1.0f), uniform(0.0f, 1.0f), uniform(0.05f, 1.0f)));
    const float exactBox = std::sqrt(engine::physics::SegmentBoxDistanceSq(p0, p1, box));
    const float sampledBox = SampledMinimum(p0, p1, kSamples, [&](glm::vec3 p) { return PointBoxDistance(p, box); });
    EXPECT_LE(exactBox, sampledBox + 1e-5f) << "case " << i;
    EXPECT_GE(exactBox, sampledBox - slack) << "case " << i;

    // Every fourth other segment is parallel to the first, where the closed form divides by zero.
    glm::vec3 q0 = point(2.0f);
    glm::vec3 q1 = i % 4 == 0 ? q0 + (p1 - p0) * uniform(-1.5f, 1.5f) : point(2.0f);
    if (i % 7 == 0) q1 = q0;
    const float exactSegment = std::sqrt(engine::physics::SegmentSegmentDistanceSq(p0, p1, q0, q1));
    const float sampledSegment =
        SampledMinimum(p0, p1, kSamples, [&](glm::vec3 p) { return PointSegmentDistance(p, q0, q1); });
    EXPECT_LE(exactSegment, sampledSegment + 1e-5f) << "case " << i;
    EXPECT_GE(exactSegment, sampledSegment - slack) << "case " << i;
  }
}

TEST(PhysicsShapes, BoxesSeparatedOnlyByAnEdgeCrossingDoNotOverlap) {
  // Two unit cubes turned 45° (about z and about y) hold an edge each towards the other;
  // the edges cross at right angles, and only their cross product, x, separates them.
  const float gap = 2.0f * 0.5f * std::sqrt(2.0f);
  const glm::quat aboutZ = glm::angleAxis(glm::radians(45.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  const glm::quat aboutY = glm::angleAxis(glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  const WorldShape a = MakeBox(glm::vec3(0.0f), aboutZ, glm::vec3(0.5f));
  const struct {
    float x;
    bool overlaps;
  } cases[] = {{gap + 0.01f, false}, {gap - 0.01f, true}, {gap + 0.3f, false}, {0.5f, true}};
  for (const auto& c : cases) {
    const WorldShape b = MakeBox({c.x, 0.0f, 0.0f}, aboutY, glm::vec3(0.5f));
    EXPECT_EQ(engine::physics::Overlaps(a, b), c.overlaps) << "at x = " << c.x;
    EXPECT_EQ(engine::physics::Overlaps(b, a), c.overlaps) << "at x = " << c.x << ", swapped";
  }
}

}  // namespace
