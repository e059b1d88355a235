#pragma once
// A collider's shape placed in the world, and the geometry the physics world runs on
// it: distances, overlaps, sweeps and ray hits. Only engine/physics uses this file.
//
// Spheres and capsules are one kind of shape to the maths: a core segment grown by a
// radius (a sphere's segment has no length). A box is a centre, three unit axes and its
// half extents. Touching counts as overlapping everywhere.
#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"

namespace engine {
class Transform;
}  // namespace engine

namespace engine::physics {

struct WorldShape {
  Collider::Shape kind = Collider::Shape::Sphere;
  glm::vec3 center{0.0f};
  // Sphere and capsule: from the centre to one end of the core segment.
  glm::vec3 segment{0.0f};
  float radius = 0.0f;
  // Box only.
  glm::vec3 axes[3] = {glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)};
  glm::vec3 half{0.0f};
};

struct Bounds {
  glm::vec3 lo{0.0f};
  glm::vec3 hi{0.0f};
};

// What a collider's world shape is made from besides its transform.
struct ShapeParams {
  Collider::Shape kind = Collider::Shape::Sphere;
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  int direction = 0;
};
ShapeParams ParamsOf(const Collider& collider);

WorldShape MakeWorldShape(const Collider& collider);
// Places shape where the collider stands now; false when that is exactly where it stood.
bool UpdateWorldShape(const Collider& collider, WorldShape& shape);
// The same from the collider's parameters as last read, so the collider is not read.
bool UpdateWorldShape(const ShapeParams& params, const Transform& transform, WorldShape& shape);
WorldShape MakeCapsuleShape(glm::vec3 a, glm::vec3 b, float radius);

inline Bounds ShapeBounds(const WorldShape& shape) {
  glm::vec3 extent{0.0f};
  if (shape.kind != Collider::Shape::Box) {
    extent = glm::abs(shape.segment) + glm::vec3(shape.radius);
  } else {
    for (int i = 0; i < 3; ++i) extent += glm::abs(shape.axes[i]) * shape.half[i];
  }
  return {shape.center - extent, shape.center + extent};
}

float SegmentPointDistanceSq(glm::vec3 a, glm::vec3 b, glm::vec3 point);
float SegmentSegmentDistanceSq(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1);
// Exact: the squared distance to the box is a convex piecewise quadratic along the
// segment, so each piece between the segment's crossings of the slab planes is
// minimised in closed form.
float SegmentBoxDistanceSq(glm::vec3 p0, glm::vec3 p1, const WorldShape& box);

bool Overlaps(const WorldShape& a, const WorldShape& b);
// Whether a, translated from center - displacement to where it stands, touches b on the
// way, its end included (b holds still). Exact when either shape is a sphere; otherwise
// the moving shape is sampled at steps no longer than half its smallest extent, at most
// kMaxSweepSamples times (a longer jump is sampled more coarsely).
bool SweepTouches(const WorldShape& a, glm::vec3 displacement, const WorldShape& b);
inline constexpr int kMaxSweepSamples = 64;

// Distance along the unit direction to where a ray from outside the shape enters it.
// A ray that starts inside the shape does not hit it.
bool RayHit(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction, float* distance, glm::vec3* normal);

}  // namespace engine::physics
