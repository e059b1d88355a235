/*
 * Builds spheres, gems, boxes and cylinders as indexed triangle lists, returned by value with the
 * vertex colours left empty. Each builder fills positions and normals in step, one normal per
 * position, then adds indices through AddTriangle. With positive sizes the triangles wind
 * counter-clockwise seen from outside. Vertices are shared where the shading is smooth and
 * repeated where neighbouring faces need different normals.
 */
#include "engine/scene/MeshShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  mesh.indices.push_back(a);
  mesh.indices.push_back(b);
  mesh.indices.push_back(c);
}

// A grid of (rings + 1) x (segments + 1) vertices over latitude and longitude, with the
// radius at each direction given by shape.
template <class RadiusAt>
Mesh MakeSphereGrid(const char* name, int rings, int segments, RadiusAt radiusAt) {
  Mesh mesh;
  mesh.name = name;
  // Fewer than two rings would leave only the poles and fewer than three segments no volume; zero
  // would also divide by zero below.
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float theta = v * glm::pi<float>();
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float phi = u * glm::two_pi<float>();
      const glm::vec3 direction(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      mesh.positions.push_back(direction * radiusAt(theta, phi));
      mesh.normals.push_back(direction);
    }
  }
  // A row holds one vertex more than there are segments, because the last column repeats the first
  // at a full turn. With 48 segments a row is 49 long, so the cell at r = 1, s = 2 has a = 51 and
  // b = 100, directly below it.
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
      const std::uint32_t b = a + row;
      AddTriangle(mesh, a, a + 1, b);
      AddTriangle(mesh, a + 1, b + 1, b);
    }
  }
  return mesh;
}

// Face normals from the triangles, averaged per vertex: right for shapes whose surface
// is not a plain sphere.
void RecomputeNormals(Mesh& mesh) {
  std::fill(mesh.normals.begin(), mesh.normals.end(), glm::vec3(0.0f));
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const glm::vec3& a = mesh.positions[mesh.indices[i]];
    const glm::vec3& b = mesh.positions[mesh.indices[i + 1]];
    const glm::vec3& c = mesh.positions[mesh.indices[i + 2]];
    const glm::vec3 n = glm::cross(c - a, b - a);
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // triangles weigh more in the sum.
    for (std::size_t k = 0; k < 3; ++k) mesh.normals[mesh.indices[i + k]] += n;
  }
  for (std::size_t i = 0; i < mesh.normals.size(); ++i) {
    const float length = glm::length(mesh.normals[i]);
    // The first vertex of the top pole row touches only a collapsed triangle, so its sum is zero
    // and dividing would give NaN. It takes its direction from the origin instead, and the tiny y
    // offset keeps even a vertex at the origin normalisable.
    mesh.normals[i] = length > 0.0f ? mesh.normals[i] / length : glm::normalize(mesh.positions[i] + glm::vec3(0.0f, 1e-6f, 0.0f));
  }
}

}  // namespace

Mesh MakeUvSphere(float radius, int rings, int segments) {
  return MakeSphereGrid("sphere", rings, segments, [radius](float, float) { return radius; });
}

Mesh MakeLobedSphere(float radius, int bumps, int rows, float amplitude) {
  Mesh mesh = MakeSphereGrid("lobed", 24, 48, [=](float theta, float phi) {
    // The sine is zero at the poles, so every vertex of a pole row gets the same radius and the
    // surface closes. A whole number of bumps makes the cosine agree at both ends of the seam.
    const float lobes = std::cos(static_cast<float>(bumps) * phi) * std::sin(static_cast<float>(rows) * theta);
    // Lobes lie in -1 to 1, so the surface stays between radius * (1 - amplitude) and radius: with
    // radius 1 and amplitude 0.2 it runs from 0.8 to 1, and the poles sit at 0.9.
    return radius * (1.0f - amplitude * 0.5f + amplitude * 0.5f * lobes);
  });
  RecomputeNormals(mesh);
  return mesh;
}

Mesh MakeIcosphere(float radius, int subdivisions, bool faceted) {
  // The golden ratio, about 1.618: with it the twelve points below are the corners of a regular
  // icosahedron.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<glm::vec3> points = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (glm::vec3& p : points) p = glm::normalize(p);
  std::vector<std::array<std::uint32_t, 3>> faces = {
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // Each level turns one face into four, so the clamp caps the mesh at 20 * 4^4 = 5120 faces.
  for (int level = 0; level < std::clamp(subdivisions, 0, 4); ++level) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      // Two neighbouring faces walk their common edge in opposite directions. Ordering the pair
      // gives both the same key, so they share one midpoint instead of adding two.
      const auto key = std::minmax(a, b);
      const auto found = middles.find(key);
      if (found != middles.end()) return found->second;
      // Normalising lifts the midpoint from the flat edge onto the unit sphere; the radius is
      // applied only when the mesh is filled.
      points.push_back(glm::normalize(points[a] + points[b]));
      const auto index = static_cast<std::uint32_t>(points.size() - 1);
      middles.emplace(key, index);
      return index;
    };
    std::vector<std::array<std::uint32_t, 3>> finer;
    for (const auto& f : faces) {
      const std::uint32_t ab = middle(f[0], f[1]);
      const std::uint32_t bc = middle(f[1], f[2]);
      const std::uint32_t ca = middle(f[2], f[0]);
      // Three corner triangles and the middle one, each listed in the parent's winding order.
      finer.push_back({f[0], ab, ca});
      finer.push_back({f[1], bc, ab});
      finer.push_back({f[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    faces = std::move(finer);
  }

  Mesh mesh;
  mesh.name = faceted ? "gem" : "icosphere";
  if (!faceted) {
    for (const glm::vec3& p : points) {
      mesh.positions.push_back(p * radius);
      mesh.normals.push_back(p);
    }
    for (const auto& f : faces) AddTriangle(mesh, f[0], f[1], f[2]);
    return mesh;
  }
  // Faceted: every triangle gets its own three vertices and its face normal.
  for (const auto& f : faces) {
    // The sum of the unit corners points outward through the middle of the face, whatever the
    // winding.
    const glm::vec3 normal = glm::normalize(points[f[0]] + points[f[1]] + points[f[2]]);
    for (std::uint32_t k : f) {
      mesh.positions.push_back(points[k] * radius);
      mesh.normals.push_back(normal);
    }
    const auto base = static_cast<std::uint32_t>(mesh.positions.size() - 3);
    AddTriangle(mesh, base, base + 1, base + 2);
  }
  return mesh;
}

Mesh MakeBox(glm::vec3 size) {
  Mesh mesh;
  mesh.name = "box";
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes across the face, ordered so the triangles wind the same way on every face.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // This makes u x v equal n, so the corners below run counter-clockwise around the outward
    // normal.
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
    for (const glm::vec3& c : corners) {
      // Corner components are 1 or -1, so scaling by the half size places them: size (2, 4, 6)
      // puts the +x face at x = 1, with y at 2 or -2 and z at 3 or -3.
      mesh.positions.push_back(c * h);
      mesh.normals.push_back(n);
    }
    AddTriangle(mesh, base, base + 1, base + 2);
    AddTriangle(mesh, base, base + 2, base + 3);
  }
  return mesh;
}

Mesh MakeCylinder(float radius, float height, int segments) {
  Mesh mesh;
  mesh.name = "cylinder";
  segments = std::max(segments, 3);
  const float half = height * 0.5f;
  for (int s = 0; s <= segments; ++s) {
    const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
    const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
    mesh.positions.push_back(n * radius + glm::vec3(0.0f, -half, 0.0f));
    mesh.normals.push_back(n);
    mesh.positions.push_back(n * radius + glm::vec3(0.0f, half, 0.0f));
    mesh.normals.push_back(n);
  }
  for (int s = 0; s < segments; ++s) {
    // Side vertices come in pairs, bottom at even indices and top at odd ones, so a + 2 and a + 3
    // are the next column's pair. The repeated last column lets the final segment do without
    // wrapping.
    const auto a = static_cast<std::uint32_t>(2 * s);
    AddTriangle(mesh, a, a + 1, a + 2);
    AddTriangle(mesh, a + 1, a + 3, a + 2);
  }
  // Caps.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? -half : half;
    const glm::vec3 n(0.0f, cap == 0 ? -1.0f : 1.0f, 0.0f);
    // Caps cannot reuse the side's rim vertices, whose normals point sideways, so each adds its
    // own centre and rim.
    const auto centre = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.emplace_back(0.0f, y, 0.0f);
    mesh.normals.push_back(n);
    for (int s = 0; s <= segments; ++s) {
      const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      mesh.positions.emplace_back(std::cos(a) * radius, y, std::sin(a) * radius);
      mesh.normals.push_back(n);
    }
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
      // The rim runs from +x towards +z, which is counter-clockwise only when seen from below, so
      // the top cap swaps its last two indices.
      if (cap == 0)
        AddTriangle(mesh, centre, a, a + 1);
      else
        AddTriangle(mesh, centre, a + 1, a);
    }
  }
  return mesh;
}

}  // namespace engine
