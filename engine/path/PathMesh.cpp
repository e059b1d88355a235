#include "engine/path/PathMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "engine/path/Path.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

constexpr int kMaxSides = 64;
constexpr int kMaxRings = 4096;

}  // namespace

void PathMesh::Awake() {
  if (path == nullptr) path = gameObject().GetComponent<Path>();
  mesh_.name = gameObject().name;
  if (filter != nullptr) filter->sharedMesh = &mesh_;
}

void PathMesh::LateUpdate() {
  if (path == nullptr) return;
  if (built_ && path->Version() == builtPathVersion_ && transform().WorldVersion() == builtPoseVersion_) return;
  Rebuild();
}

// One surface of the sweep: the profile polyline (in the path's right/up plane) repeated
// at every ring.
void PathMesh::AddStrip(int count, int rings) {
  const auto first = static_cast<std::uint32_t>(mesh_.positions.size()) - static_cast<std::uint32_t>(count * rings);
  // Every triangle winds the way its normals face (which way that is depends on the
  // profile's direction and the path's), so a renderer may skip the faces turned away:
  // the first quad that is not squeezed flat decides for the strip.
  bool flip = false;
  for (int r = 0, decided = 0; r + 1 < rings && decided == 0; ++r)
    for (int i = 0; i + 1 < count && decided == 0; ++i) {
      const std::uint32_t a = first + static_cast<std::uint32_t>(r * count + i);
      const std::uint32_t b = a + static_cast<std::uint32_t>(count);
      const glm::vec3& pa = mesh_.positions[a];
      const glm::vec3 face = glm::cross(mesh_.positions[b] - pa, mesh_.positions[a + 1] - pa);
      const float along = glm::dot(face, mesh_.normals[a] + mesh_.normals[b] + mesh_.normals[a + 1]);
      if (std::abs(along) > 1e-9f) {
        flip = along < 0.0f;
        decided = 1;
      }
    }
  for (int r = 0; r + 1 < rings; ++r)
    for (int i = 0; i + 1 < count; ++i) {
      const std::uint32_t a = first + static_cast<std::uint32_t>(r * count + i);
      const std::uint32_t b = a + static_cast<std::uint32_t>(count);
      const std::uint32_t quad[6] = {a, b, a + 1, a + 1, b, b + 1};
      const std::uint32_t flipped[6] = {a, a + 1, b, a + 1, b + 1, b};
      const std::uint32_t* corners = flip ? flipped : quad;
      for (int t = 0; t < 6; t += 3) {
        std::uint32_t tri[3] = {corners[t], corners[t + 1], corners[t + 2]};
        // Where a bend is tighter than the profile (the tube's corners), the inner side of
        // the sweep folds over and its triangles turn against their normals: those are
        // wound by their normals too, so the whole mesh faces one way and a renderer can
        // skip its far side.
        const glm::vec3& p0 = mesh_.positions[tri[0]];
        const glm::vec3 face = glm::cross(mesh_.positions[tri[1]] - p0, mesh_.positions[tri[2]] - p0);
        if (glm::dot(face, mesh_.normals[tri[0]] + mesh_.normals[tri[1]] + mesh_.normals[tri[2]]) < 0.0f)
          std::swap(tri[1], tri[2]);
        mesh_.indices.insert(mesh_.indices.end(), tri, tri + 3);
      }
    }
}

void PathMesh::PlaceRings(float length) {
  ringAt_.clear();
  // A path from a hostile save may be astronomically long: the ring count is bounded
  // (and worked out in float, where it cannot overflow an int).
  const float most = std::max(spacing, 0.01f);
  const float wanted = std::ceil(length / most) + 1.0f;
  if (!(turnDegrees > 0.0f)) {
    const int rings = wanted >= static_cast<float>(kMaxRings) ? kMaxRings : std::max(2, static_cast<int>(wanted));
    for (int r = 0; r < rings; ++r)
      ringAt_.push_back(length * static_cast<float>(r) / static_cast<float>(rings - 1));
    return;
  }
  // Looked at in steps of an eighth of the spacing (fewer on a very long path): a ring goes
  // at the last step before the turn from the last ring passes the limit.
  constexpr int kStepsPerSpacing = 8;
  const float steps = std::min(std::ceil(length / most) * kStepsPerSpacing, static_cast<float>(kMaxRings * kStepsPerSpacing));
  const int count = std::max(2, static_cast<int>(steps));
  const float step = length / static_cast<float>(count);
  const float cosLimit = std::cos(glm::radians(std::min(turnDegrees, 90.0f)));
  PathSample last = path->EvaluateAtDistance(0.0f);
  float lastAt = 0.0f;
  float previousAt = 0.0f;
  PathSample previous = last;
  ringAt_.push_back(0.0f);
  for (int i = 1; i <= count && static_cast<int>(ringAt_.size()) < kMaxRings - 1; ++i) {
    const float at = i == count ? length : step * static_cast<float>(i);
    const PathSample sample = path->EvaluateAtDistance(at);
    const bool tooFar = at - lastAt > most * 1.0001f;
    const bool turned = glm::dot(last.forward, sample.forward) < cosLimit || glm::dot(last.up, sample.up) < cosLimit;
    if ((tooFar || turned) && previousAt > lastAt) {
      ringAt_.push_back(previousAt);
      last = previous;
      lastAt = previousAt;
    }
    previous = sample;
    previousAt = at;
  }
  ringAt_.push_back(length);
}

void PathMesh::Rebuild() {
  if (path == nullptr) return;
  built_ = true;
  builtPathVersion_ = path->Version();
  builtPoseVersion_ = transform().WorldVersion();
  mesh_.positions.clear();
  mesh_.normals.clear();
  mesh_.indices.clear();
  ++mesh_.version;

  const float length = path->GetLength();
  if (path->GetPointCount() < 2 || !(length > 0.0f) || !std::isfinite(length)) return;
  PlaceRings(length);
  const int rings = static_cast<int>(ringAt_.size());
  const int segments = std::clamp(sides, 3, kMaxSides);

  // The profile's surfaces, each a polyline with a normal per point.
  struct Strip {
    std::vector<glm::vec2> points;
    std::vector<glm::vec2> normals;
  };
  std::vector<Strip> strips;
  const float outer = radius + std::max(thickness, 0.0f);
  if (profile == Profile::Tube) {
    Strip ring;
    for (int i = 0; i <= segments; ++i) {
      const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
      const glm::vec2 dir(std::cos(a), std::sin(a));
      ring.points.push_back(dir * radius + glm::vec2(0.0f, lift));
      ring.normals.push_back(dir);
    }
    strips.push_back(std::move(ring));
  } else {
    const float half = glm::radians(std::clamp(troughArc, 10.0f, 350.0f)) * 0.5f;
    const float low = -glm::half_pi<float>() - half;
    Strip inner;
    Strip outside;
    for (int i = 0; i <= segments; ++i) {
      const float a = low + 2.0f * half * static_cast<float>(i) / static_cast<float>(segments);
      const glm::vec2 dir(std::cos(a), std::sin(a));
      inner.points.push_back(dir * radius + glm::vec2(0.0f, lift));
      inner.normals.push_back(-dir);
    }
    const int outsideSegments = std::max(3, (segments * 3 + 4) / 5);
    for (int i = 0; i <= outsideSegments; ++i) {
      const float a = low + 2.0f * half * static_cast<float>(i) / static_cast<float>(outsideSegments);
      const glm::vec2 dir(std::cos(a), std::sin(a));
      outside.points.push_back(dir * outer + glm::vec2(0.0f, lift));
      outside.normals.push_back(dir);
    }
    strips.push_back(std::move(inner));
    strips.push_back(std::move(outside));
    // The two lips, flat, facing along the arc's ends.
    for (const float a : {low, low + 2.0f * half}) {
      const glm::vec2 dir(std::cos(a), std::sin(a));
      const glm::vec2 face = a == low ? glm::vec2(dir.y, -dir.x) : glm::vec2(-dir.y, dir.x);
      Strip lip;
      lip.points = {dir * radius + glm::vec2(0.0f, lift), dir * outer + glm::vec2(0.0f, lift)};
      lip.normals = {face, face};
      strips.push_back(std::move(lip));
    }
  }

  // The path is in world space; the mesh is drawn through this object's transform.
  const glm::mat4 toLocal = glm::inverse(transform().LocalToWorldMatrix());
  const glm::mat3 normalToLocal = glm::mat3(glm::transpose(glm::inverse(glm::mat3(toLocal))));
  std::size_t total = 0;
  for (const Strip& s : strips) total += s.points.size();
  mesh_.positions.reserve(total * static_cast<std::size_t>(rings));
  mesh_.normals.reserve(total * static_cast<std::size_t>(rings));

  std::vector<glm::vec3> centres(static_cast<std::size_t>(rings));
  std::vector<glm::vec3> rights(static_cast<std::size_t>(rings));
  std::vector<glm::vec3> ups(static_cast<std::size_t>(rings));
  glm::vec3 carried(0.0f);
  for (int r = 0; r < rings; ++r) {
    const PathSample sample = path->EvaluateAtDistance(ringAt_[static_cast<std::size_t>(r)]);
    glm::vec3 up = sample.up;
    // A ring has no right way up; carrying the last frame along keeps it from twisting
    // where the tube turns vertical and the path's own up has to jump.
    if (profile == Profile::Tube && r > 0) {
      const glm::vec3 projected = carried - sample.forward * glm::dot(carried, sample.forward);
      if (glm::dot(projected, projected) > 1e-8f) up = glm::normalize(projected);
    }
    carried = up;
    centres[static_cast<std::size_t>(r)] = sample.position;
    ups[static_cast<std::size_t>(r)] = up;
    rights[static_cast<std::size_t>(r)] = glm::normalize(glm::cross(up, sample.forward));
  }
  for (const Strip& s : strips) {
    const int count = static_cast<int>(s.points.size());
    for (int r = 0; r < rings; ++r) {
      const std::size_t k = static_cast<std::size_t>(r);
      for (int i = 0; i < count; ++i) {
        const glm::vec2 p = s.points[static_cast<std::size_t>(i)];
        const glm::vec2 n = s.normals[static_cast<std::size_t>(i)];
        const glm::vec3 world = centres[k] + rights[k] * p.x + ups[k] * p.y;
        const glm::vec3 normal = rights[k] * n.x + ups[k] * n.y;
        mesh_.positions.push_back(glm::vec3(toLocal * glm::vec4(world, 1.0f)));
        mesh_.normals.push_back(glm::normalize(normalToLocal * normal));
      }
    }
    AddStrip(count, rings);
  }
}

}  // namespace engine
