#include "engine/physics/WorldShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics {
namespace {

constexpr float kTiny = 1e-12f;

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

bool IsIdentity(glm::quat q) { return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f; }

// Composed from the local values up the chain rather than through Transform's matrices:
// this runs for every collider every physics step and must stay cheap, so parents that
// only move (the usual road holder) cost an addition.
Pose WorldPose(const Transform& transform) {
  Pose pose{transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale()};
  bool turned = false;
  for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent()) {
    const glm::quat rotation = parent->GetLocalRotation();
    const glm::vec3 scale = parent->GetLocalScale();
    if (IsIdentity(rotation) && scale == glm::vec3(1.0f)) {
      pose.position += parent->GetLocalPosition();
      continue;
    }
    pose.position = parent->GetLocalPosition() + rotation * (scale * pose.position);
    pose.rotation = rotation * pose.rotation;
    pose.scale = scale * pose.scale;
    turned = true;
  }
  if (turned) pose.rotation = glm::normalize(pose.rotation);
  return pose;
}

float LargestAxis(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }
float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }

bool IsRound(const WorldShape& s) { return s.kind != Collider::Shape::Box; }
bool IsPoint(const WorldShape& s) {
  return s.kind == Collider::Shape::Sphere ||
         (s.kind == Collider::Shape::Capsule && glm::dot(s.segment, s.segment) <= kTiny);
}

// Exactly equal, so a collider that did not move is known to stand where it stood.
bool SameShape(const WorldShape& a, const WorldShape& b) {
  return a.kind == b.kind && a.center == b.center && a.segment == b.segment && a.radius == b.radius &&
         a.axes[0] == b.axes[0] && a.axes[1] == b.axes[1] && a.axes[2] == b.axes[2] && a.half == b.half;
}

float BoxDistanceSqLocal(glm::vec3 p, glm::vec3 half) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float out = std::abs(p[i]) - half[i];
    if (out > 0.0f) sum += out * out;
  }
  return sum;
}

glm::vec3 ToLocal(glm::vec3 p, const WorldShape& box) {
  const glm::vec3 rel = p - box.center;
  return {glm::dot(rel, box.axes[0]), glm::dot(rel, box.axes[1]), glm::dot(rel, box.axes[2])};
}

// Separating axes of two boxes: their six face normals and the nine edge crossings.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  // The epsilon keeps the crossing axes of near-parallel edges from separating by noise.
  constexpr float kParallel = 1e-6f;
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(r[i][j]) + kParallel;
    }
  const glm::vec3 tw = b.center - a.center;
  const float t[3] = {glm::dot(tw, a.axes[0]), glm::dot(tw, a.axes[1]), glm::dot(tw, a.axes[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
    if (std::abs(t[i]) > a.half[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
    const float d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(d) > ra + b.half[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
      const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Distance a sampled sweep may move between samples without stepping over a thin shape.
float SampleStep(const WorldShape& s) {
  if (IsRound(s)) return s.radius;
  return std::min({s.half.x, s.half.y, s.half.z});
}

// A sphere's centre from center - displacement to center, against any shape: exact.
bool PointSweepTouches(const WorldShape& sphere, glm::vec3 displacement, const WorldShape& other) {
  const glm::vec3 from = sphere.center - displacement;
  if (IsRound(other)) {
    const float reach = sphere.radius + other.radius;
    if (IsPoint(other)) return SegmentPointDistanceSq(from, sphere.center, other.center) <= reach * reach;
    return SegmentSegmentDistanceSq(from, sphere.center, other.center - other.segment, other.center + other.segment) <=
           reach * reach;
  }
  return SegmentBoxDistanceSq(from, sphere.center, other) <= sphere.radius * sphere.radius;
}

// First entry of a ray into a sphere whose surface the origin is on or outside of.
bool RaySphereEntry(glm::vec3 origin, glm::vec3 direction, glm::vec3 center, float radius, float* distance) {
  const glm::vec3 oc = origin - center;
  const float b = glm::dot(oc, direction);
  const float c = glm::dot(oc, oc) - radius * radius;
  if (c > 0.0f && b > 0.0f) return false;
  const float disc = b * b - c;
  if (disc < 0.0f) return false;
  *distance = std::max(-b - std::sqrt(disc), 0.0f);
  return true;
}

}  // namespace

ShapeParams ParamsOf(const Collider& collider) {
  ShapeParams params;
  params.kind = collider.GetShape();
  params.center = collider.GetCenter();
  switch (params.kind) {
    case Collider::Shape::Sphere:
      params.radius = static_cast<const SphereCollider&>(collider).GetRadius();
      break;
    case Collider::Shape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      params.radius = capsule.GetRadius();
      params.height = capsule.GetHeight();
      params.direction = capsule.GetDirection();
      break;
    }
    case Collider::Shape::Box:
      params.size = static_cast<const BoxCollider&>(collider).GetSize();
      break;
  }
  return params;
}

WorldShape MakeWorldShape(const Collider& collider) {
  WorldShape shape;
  UpdateWorldShape(collider, shape);
  return shape;
}

bool UpdateWorldShape(const Collider& collider, WorldShape& placed) {
  return UpdateWorldShape(ParamsOf(collider), collider.gameObject().transform(), placed);
}

namespace {

// The full pose: rotations, scales and every kind of shape.
[[gnu::noinline]] bool PlaceFromPose(const ShapeParams& params, const Transform& transform, WorldShape& placed);

}  // namespace

bool UpdateWorldShape(const ShapeParams& params, const Transform& transform, WorldShape& placed) {
  // A sphere on its object's origin under parents that only move (a ball on its road):
  // its centre is the chain's positions added up and its radius takes only the object's
  // own scale, the same sums and product the full pose gives, without the rotations.
  if (params.kind == Collider::Shape::Sphere && params.center == glm::vec3(0.0f)) {
    glm::vec3 position = transform.GetLocalPosition();
    const Transform* parent = transform.GetParent();
    for (; parent != nullptr; parent = parent->GetParent()) {
      if (!IsIdentity(parent->GetLocalRotation()) || parent->GetLocalScale() != glm::vec3(1.0f)) break;
      position += parent->GetLocalPosition();
    }
    if (parent == nullptr) {
      const float radius = NonNegative(params.radius) * LargestAxis(transform.GetLocalScale());
      const bool moved = placed.kind != Collider::Shape::Sphere || placed.center != position ||
                         placed.radius != radius || placed.segment != glm::vec3(0.0f);
      placed.kind = Collider::Shape::Sphere;
      placed.center = position;
      placed.radius = radius;
      placed.segment = glm::vec3(0.0f);
      return moved;
    }
  }
  return PlaceFromPose(params, transform, placed);
}

namespace {

bool PlaceFromPose(const ShapeParams& params, const Transform& transform, WorldShape& placed) {
  WorldShape shape = placed;
  const Pose pose = WorldPose(transform);
  shape.kind = params.kind;
  shape.center = pose.position;
  if (params.center != glm::vec3(0.0f)) shape.center += pose.rotation * (pose.scale * params.center);
  switch (shape.kind) {
    case Collider::Shape::Sphere:
      shape.radius = NonNegative(params.radius) * LargestAxis(pose.scale);
      shape.segment = glm::vec3(0.0f);
      break;
    case Collider::Shape::Capsule: {
      const int axis = params.direction >= 0 && params.direction <= 2 ? params.direction : 1;
      glm::vec3 localAxis{0.0f};
      localAxis[axis] = 1.0f;
      shape.radius = NonNegative(params.radius) * LargestAxis(pose.scale);
      const float halfHeight = 0.5f * NonNegative(params.height) * std::abs(pose.scale[axis]);
      shape.segment = (pose.rotation * localAxis) * NonNegative(halfHeight - shape.radius);
      break;
    }
    case Collider::Shape::Box: {
      const glm::mat3 rotation = glm::mat3_cast(pose.rotation);
      for (int i = 0; i < 3; ++i) shape.axes[i] = rotation[i];
      shape.half = 0.5f * glm::abs(params.size * pose.scale);
      break;
    }
  }
  const bool moved = !SameShape(shape, placed);
  placed = shape;
  return moved;
}

}  // namespace

WorldShape MakeCapsuleShape(glm::vec3 a, glm::vec3 b, float radius) {
  WorldShape shape;
  shape.kind = Collider::Shape::Capsule;
  shape.center = 0.5f * (a + b);
  shape.segment = 0.5f * (b - a);
  shape.radius = NonNegative(radius);
  return shape;
}

float SegmentPointDistanceSq(glm::vec3 a, glm::vec3 b, glm::vec3 point) {
  const glm::vec3 ab = b - a;
  const float length = glm::dot(ab, ab);
  const float t = length > kTiny ? std::clamp(glm::dot(point - a, ab) / length, 0.0f, 1.0f) : 0.0f;
  const glm::vec3 d = a + t * ab - point;
  return glm::dot(d, d);
}

float SegmentSegmentDistanceSq(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1) {
  const glm::vec3 d1 = p1 - p0;
  const glm::vec3 d2 = q1 - q0;
  const glm::vec3 r = p0 - q0;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  const float c = glm::dot(d1, r);
  float s = 0.0f;
  float t = 0.0f;
  if (a <= kTiny && e <= kTiny) return glm::dot(r, r);
  if (a <= kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else if (e <= kTiny) {
    s = std::clamp(-c / a, 0.0f, 1.0f);
  } else {
    // Reciprocals up front: the divisions run side by side instead of one after another.
    const float invA = 1.0f / a;
    const float invE = 1.0f / e;
    const float b = glm::dot(d1, d2);
    const float denom = a * e - b * b;
    // Parallel segments: any s will do, the clamps below find the matching t.
    s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    t = (b * s + f) * invE;
    if (t < 0.0f) {
      t = 0.0f;
      s = std::clamp(-c * invA, 0.0f, 1.0f);
    } else if (t > 1.0f) {
      t = 1.0f;
      s = std::clamp((b - c) * invA, 0.0f, 1.0f);
    }
  }
  const glm::vec3 d = (p0 + d1 * s) - (q0 + d2 * t);
  return glm::dot(d, d);
}

float SegmentBoxDistanceSq(glm::vec3 p0, glm::vec3 p1, const WorldShape& box) {
  const glm::vec3 c = ToLocal(p0, box);
  const glm::vec3 d = ToLocal(p1, box) - c;
  // Between two neighbouring crossings every axis stays below, inside or above its slab,
  // so the squared distance there is one quadratic in t.
  float cuts[8] = {0.0f, 1.0f};
  int count = 2;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) <= kTiny) continue;
    for (const float plane : {-box.half[i], box.half[i]}) {
      const float t = (plane - c[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[count++] = t;
    }
  }
  // At most eight cuts: an insertion sort (std::sort's unrolled paths also trip GCC's
  // array-bounds check on so short an array).
  for (int i = 1; i < count; ++i) {
    const float item = cuts[i];
    int j = i;
    for (; j > 0 && cuts[j - 1] > item; --j) cuts[j] = cuts[j - 1];
    cuts[j] = item;
  }
  float best = std::numeric_limits<float>::infinity();
  for (int k = 0; k + 1 < count; ++k) {
    const float t0 = cuts[k];
    const float t1 = cuts[k + 1];
    const float mid = 0.5f * (t0 + t1);
    float a = 0.0f;
    float b = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float x = c[i] + mid * d[i];
      float offset = 0.0f;
      if (x > box.half[i]) {
        offset = c[i] - box.half[i];
      } else if (x < -box.half[i]) {
        offset = c[i] + box.half[i];
      } else {
        continue;
      }
      a += d[i] * d[i];
      b += offset * d[i];
    }
    const float t = a > kTiny ? std::clamp(-b / a, t0, t1) : t0;
    best = std::min(best, BoxDistanceSqLocal(c + t * d, box.half));
  }
  return best;
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
  if (IsRound(a) && IsRound(b)) {
    const float reach = a.radius + b.radius;
    if (IsPoint(a))
      return SegmentPointDistanceSq(b.center - b.segment, b.center + b.segment, a.center) <= reach * reach;
    if (IsPoint(b))
      return SegmentPointDistanceSq(a.center - a.segment, a.center + a.segment, b.center) <= reach * reach;
    return SegmentSegmentDistanceSq(a.center - a.segment, a.center + a.segment, b.center - b.segment,
                                    b.center + b.segment) <= reach * reach;
  }
  if (IsRound(a)) return SegmentBoxDistanceSq(a.center - a.segment, a.center + a.segment, b) <= a.radius * a.radius;
  if (IsRound(b)) return SegmentBoxDistanceSq(b.center - b.segment, b.center + b.segment, a) <= b.radius * b.radius;
  return BoxesOverlap(a, b);
}

bool SweepTouches(const WorldShape& a, glm::vec3 displacement, const WorldShape& b) {
  // The motion is relative, so whichever of the two is a sphere can be the one that moves.
  if (IsPoint(a)) return PointSweepTouches(a, displacement, b);
  if (IsPoint(b)) return PointSweepTouches(b, -displacement, a);

  // Sample the shape that may take the longer steps; the other moves the other way.
  const bool moveA = SampleStep(a) >= SampleStep(b);
  WorldShape moving = moveA ? a : b;
  const WorldShape& still = moveA ? b : a;
  const glm::vec3 travel = moveA ? displacement : -displacement;
  const glm::vec3 end = moving.center;
  const float length = glm::length(travel);
  const float step = SampleStep(moving);
  int samples = kMaxSweepSamples;
  if (step > 0.0f && length / step < static_cast<float>(kMaxSweepSamples))
    samples = std::max(1, static_cast<int>(std::ceil(length / step)));
  for (int k = 0; k <= samples; ++k) {
    moving.center = end - travel * (1.0f - static_cast<float>(k) / static_cast<float>(samples));
    if (Overlaps(moving, still)) return true;
  }
  return false;
}

bool RayHit(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction, float* distance, glm::vec3* normal) {
  if (IsRound(shape)) {
    const glm::vec3 p0 = shape.center - shape.segment;
    const glm::vec3 p1 = shape.center + shape.segment;
    const float r = shape.radius;
    if (SegmentPointDistanceSq(p0, p1, origin) < r * r) return false;
    // A capsule is its finite cylinder and two end spheres; a ray from outside enters
    // the union where it first enters one of them (the flat ends lie inside the spheres).
    float best = std::numeric_limits<float>::infinity();
    float t = 0.0f;
    if (RaySphereEntry(origin, direction, p0, r, &t)) best = std::min(best, t);
    if (RaySphereEntry(origin, direction, p1, r, &t)) best = std::min(best, t);
    const glm::vec3 ba = p1 - p0;
    const float baba = glm::dot(ba, ba);
    if (baba > kTiny) {
      const glm::vec3 oa = origin - p0;
      const float bard = glm::dot(ba, direction);
      const float baoa = glm::dot(ba, oa);
      const float a = baba - bard * bard;
      const float b = baba * glm::dot(direction, oa) - baoa * bard;
      const float c = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
      const float h = b * b - a * c;
      if (a > kTiny * baba && h >= 0.0f) {
        t = (-b - std::sqrt(h)) / a;
        const float along = baoa + t * bard;
        if (t >= 0.0f && along >= 0.0f && along <= baba) best = std::min(best, t);
      }
    }
    if (!std::isfinite(best)) return false;
    const glm::vec3 point = origin + best * direction;
    const glm::vec3 ab = p1 - p0;
    const float u = baba > kTiny ? std::clamp(glm::dot(point - p0, ab) / baba, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 out = point - (p0 + u * ab);
    const float outLength = glm::length(out);
    *distance = best;
    *normal = outLength > 0.0f ? out / outLength : -direction;
    return true;
  }

  const glm::vec3 o = ToLocal(origin, shape);
  const glm::vec3 d{glm::dot(direction, shape.axes[0]), glm::dot(direction, shape.axes[1]),
                    glm::dot(direction, shape.axes[2])};
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) <= kTiny) {
      if (std::abs(o[i]) > shape.half[i]) return false;
      continue;
    }
    float t0 = (-shape.half[i] - o[i]) / d[i];
    float t1 = (shape.half[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  // Starting inside (or the box lies behind): no hit.
  if (enterAxis < 0 || enter < 0.0f) return false;
  *distance = enter;
  *normal = d[enterAxis] > 0.0f ? -shape.axes[enterAxis] : shape.axes[enterAxis];
  return true;
}

}  // namespace engine::physics
