#include "game/BallLooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene/MeshShapes.h"

engine::Mesh MakeBallMesh(int shape, float radius) {
  switch (shape) {
    case 1: return engine::MakeIcosphere(radius, 1, true);
    case 2: return engine::MakeLobedSphere(radius, 6, 1, 0.18f);
    case 3: return engine::MakeIcosphere(radius, 0, true);
    case 4: return engine::MakeLobedSphere(radius, 5, 5, 0.22f);
    case 5: return engine::MakeLobedSphere(radius, 12, 1, 0.12f);
    case 6: return engine::MakeIcosphere(radius, 2, true);
    case 7: return engine::MakeLobedSphere(radius, 8, 6, 0.3f);
    default: return engine::MakeUvSphere(radius, 16, 24);
  }
}

namespace {

using engine::Mesh;

constexpr float kPi = glm::pi<float>();
constexpr float kTwoPi = glm::two_pi<float>();

// Own colours. Alpha 0 leaves the level's colour; black or white at a low alpha darkens
// or lightens it, so shading details follow whatever colour the level has.
constexpr glm::vec4 kLeaf{0.22f, 0.6f, 0.16f, 1.0f};
constexpr glm::vec4 kDarkLeaf{0.12f, 0.42f, 0.1f, 1.0f};
constexpr glm::vec4 kStem{0.4f, 0.25f, 0.12f, 1.0f};

glm::vec4 Shade(float amount) {
  return amount < 0.0f ? glm::vec4(0.0f, 0.0f, 0.0f, -amount) : glm::vec4(1.0f, 1.0f, 1.0f, amount);
}

struct Point {
  glm::vec3 position{0.0f};
  glm::vec4 color{0.0f};
};

// Two unit vectors square to axis and to each other.
void Across(glm::vec3 axis, glm::vec3& side, glm::vec3& other) {
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
  side = glm::normalize(glm::cross(helper, axis));
  other = glm::cross(axis, side);
}

// A closed surface from one pole to the other: at(u, v) gives a point for u in [0, 1]
// from the first pole to the second and v in [0, 1) once around. The part's triangles
// are turned to face outward whichever way at() goes round, so every part of a fruit
// winds the same way and the renderer may skip the faces turned away.
template <class At>
void AddClosed(Mesh& mesh, int rows, int cols, At at) {
  const auto first = static_cast<std::uint32_t>(mesh.positions.size());
  const std::size_t firstIndex = mesh.indices.size();
  const auto put = [&](float u, float v) {
    const Point p = at(u, v);
    mesh.positions.push_back(p.position);
    mesh.colors.push_back(p.color);
  };
  put(0.0f, 0.0f);
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      put(static_cast<float>(r) / static_cast<float>(rows), static_cast<float>(c) / static_cast<float>(cols));
  put(1.0f, 0.0f);
  const auto ring = [&](int r, int c) { return first + 1 + static_cast<std::uint32_t>((r - 1) * cols + c % cols); };
  const std::uint32_t last = ring(rows - 1, cols - 1) + 1;
  for (int c = 0; c < cols; ++c) {
    mesh.indices.insert(mesh.indices.end(), {first, ring(1, c + 1), ring(1, c)});
    for (int r = 1; r + 1 < rows; ++r)
      mesh.indices.insert(mesh.indices.end(), {ring(r, c), ring(r, c + 1), ring(r + 1, c), ring(r, c + 1),
                                               ring(r + 1, c + 1), ring(r + 1, c)});
    mesh.indices.insert(mesh.indices.end(), {ring(rows - 1, c), ring(rows - 1, c + 1), last});
  }
  // Volume seen from the part's middle: negative when the triangles face inward.
  glm::vec3 middle(0.0f);
  for (std::uint32_t i = first; i <= last; ++i) middle += mesh.positions[i];
  middle /= static_cast<float>(last - first + 1);
  float volume = 0.0f;
  for (std::size_t i = firstIndex; i < mesh.indices.size(); i += 3) {
    const glm::vec3 a = mesh.positions[mesh.indices[i]] - middle;
    const glm::vec3 b = mesh.positions[mesh.indices[i + 1]] - middle;
    const glm::vec3 c = mesh.positions[mesh.indices[i + 2]] - middle;
    volume += glm::dot(a, glm::cross(b, c));
  }
  if (volume < 0.0f)
    for (std::size_t i = firstIndex; i < mesh.indices.size(); i += 3)
      std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

// Unit direction of a sphere point: theta from +y down, phi around from +x toward +z.
glm::vec3 Sphere(float theta, float phi) {
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// A round part: radii along x, y and z about centre, in one colour.
void AddBlob(Mesh& mesh, glm::vec3 centre, glm::vec3 radii, int rows, int cols, glm::vec4 colour) {
  AddClosed(mesh, rows, cols, [&](float u, float v) {
    return Point{centre + radii * Sphere(u * kPi, v * kTwoPi), colour};
  });
}

// A stem: a round rod along the curve from start through bend to end, flat at both ends.
void AddStem(Mesh& mesh, glm::vec3 start, glm::vec3 bend, glm::vec3 end, float thickness, glm::vec4 colour) {
  AddClosed(mesh, 5, 6, [&](float u, float v) {
    // Rows 1..4 run along the rod; the poles are the middles of its ends.
    const float t = std::clamp((u - 0.2f) / 0.6f, 0.0f, 1.0f);
    const float s = 1.0f - t;
    const glm::vec3 at = s * s * start + 2.0f * s * t * bend + t * t * end;
    const glm::vec3 along = glm::normalize(2.0f * s * (bend - start) + 2.0f * t * (end - bend));
    glm::vec3 side;
    glm::vec3 other;
    Across(along, side, other);
    const float rim = u <= 0.0f || u >= 1.0f ? 0.0f : thickness * (1.0f - 0.3f * t);
    const float phi = v * kTwoPi;
    return Point{at + rim * (std::cos(phi) * side + std::sin(phi) * other), colour};
  });
}

// A leaf, pointed at both ends. Places and sizes are in radii of the fruit.
struct Leaf {
  glm::vec3 base{0.0f};
  glm::vec3 dir{1.0f, 0.0f, 0.0f};
  // Roughly where its upper side looks.
  glm::vec3 face{0.0f, 1.0f, 0.0f};
  float length = 0.75f;
  float width = 0.36f;
  // How far the tip bends back under its face, as a share of the length.
  float curl = 0.3f;
  // As a share of the width.
  float thickness = 0.16f;
  glm::vec4 colour = kLeaf;
  int rows = 6;
  int cols = 6;
};

void AddLeaf(Mesh& mesh, float r, const Leaf& leaf) {
  const glm::vec3 dir = glm::normalize(leaf.dir);
  const glm::vec3 side = glm::normalize(glm::cross(leaf.face, dir));
  const glm::vec3 up = glm::cross(dir, side);
  const float length = leaf.length * r;
  const float width = leaf.width * r;
  const float thick = width * leaf.thickness;
  AddClosed(mesh, leaf.rows, leaf.cols, [&](float u, float v) {
    const float phi = v * kTwoPi;
    // Zero at both ends (the sine of pi comes out a hair below zero).
    const float w = std::pow(std::max(0.0f, std::sin(kPi * std::pow(u, 0.75f))), 0.9f);
    const glm::vec3 p = leaf.base * r + dir * (length * u) + side * (0.5f * width * w * std::cos(phi)) +
                        up * (0.5f * thick * w * std::sin(phi) - leaf.curl * length * u * u);
    // The middle vein a little lighter.
    const float vein = std::abs(std::cos(phi)) < 0.5f ? 0.08f : 0.0f;
    return Point{p, glm::vec4(glm::vec3(leaf.colour) + glm::vec3(vein), leaf.colour.w)};
  });
}

// 1 at a pole, falling away over width radians: how deep a body dips into its dimple.
float PoleDimple(float theta, float width) { return std::exp(-(theta / width) * (theta / width)); }

// 0: an orange, round with a dimple, a green button and a leaf at the top.
void Orange(Mesh& mesh, float r) {
  AddClosed(mesh, 12, 18, [&](float u, float v) {
    const float theta = u * kPi;
    const float dimple = PoleDimple(theta, 0.3f);
    const float navel = PoleDimple(kPi - theta, 0.25f);
    glm::vec3 p = Sphere(theta, v * kTwoPi) * (0.97f * r * (1.0f - 0.07f * dimple - 0.03f * navel));
    p.y *= 0.94f;
    // Fine pits, a touch lighter and darker in turn.
    const int row = static_cast<int>(std::lround(u * 12.0f));
    const int col = static_cast<int>(std::lround(v * 18.0f));
    const float pit = (row + col) % 2 == 0 ? 0.04f : -0.03f;
    return Point{p, Shade(pit - 0.25f * dimple - 0.2f * navel)};
  });
  AddBlob(mesh, {0.0f, 0.86f * r, 0.0f}, {0.12f * r, 0.06f * r, 0.12f * r}, 3, 6, kDarkLeaf);
  AddLeaf(mesh, r,
          {.base = {0.05f, 0.88f, 0.0f},
           .dir = {0.8f, 0.6f, -0.25f},
           .face = {-0.5f, 0.6f, -0.6f},
           .length = 0.8f,
           .width = 0.4f});
}

// 1: a lemon, long, with a nipple at each end and a leaf at one.
void Lemon(Mesh& mesh, float r) {
  const float half = 0.92f * r;
  const float round = 0.78f * r;
  AddClosed(mesh, 14, 16, [&](float u, float v) {
    const float theta = u * kPi;
    const float c = std::cos(theta);
    const float tip = std::pow(c * c, 5.0f);
    const float phi = v * kTwoPi;
    const float x = half * c * (1.0f + 0.2f * tip);
    const float ring = round * std::sin(theta);
    // The ends are a little greener.
    return Point{{x, ring * std::cos(phi), ring * std::sin(phi)}, glm::vec4(0.55f, 0.72f, 0.12f, 0.45f * tip)};
  });
  const float end = half * 1.2f;
  AddStem(mesh, {end - 0.04f * r, 0.0f, 0.0f}, {end + 0.06f * r, 0.02f * r, 0.0f}, {end + 0.12f * r, 0.06f * r, 0.0f},
          0.05f * r, kStem);
  AddLeaf(mesh, r,
          {.base = {end / r + 0.08f, 0.06f, 0.0f},
           .dir = {-0.4f, 0.9f, -0.2f},
           .face = {0.4f, 0.2f, -1.0f},
           .length = 0.72f,
           .width = 0.34f,
           .curl = 0.25f});
}

// 2: a strawberry, broad at the top and pointed below, seeds all over and a green cap.
void Strawberry(Mesh& mesh, float r) {
  const float top = 0.7f * r;
  AddClosed(mesh, 11, 14, [&](float u, float v) {
    const float theta = u * kPi;
    const float c = std::cos(theta);
    // Wide shoulders, a rounded point at the bottom.
    const float width = 0.9f * r * std::sin(theta) * (1.0f + 0.22f * c) * (1.0f - 0.12f * PoleDimple(theta, 0.5f));
    const float y = c > 0.0f ? top * c : 1.05f * r * c;
    const float phi = v * kTwoPi;
    // Seeds on every fourth vertex of a row, each row shifted by two: spots, not stripes.
    const int row = static_cast<int>(std::lround(u * 11.0f));
    const int col = static_cast<int>(std::lround(v * 14.0f));
    const bool seed = row >= 2 && row <= 9 && (col + 2 * row) % 4 == 0;
    const glm::vec4 colour = seed ? glm::vec4(1.0f, 0.9f, 0.5f, 0.42f) : Shade(-0.1f * PoleDimple(theta, 0.4f));
    return Point{{width * std::cos(phi), y, width * std::sin(phi)}, colour};
  });
  // The cap: leaves lying over the shoulders.
  for (int k = 0; k < 6; ++k) {
    const float a = static_cast<float>(k) * kTwoPi / 6.0f + 0.3f;
    const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
    AddLeaf(mesh, r,
            {.base = glm::vec3(0.0f, top / r + 0.08f, 0.0f) + out * 0.04f,
             .dir = out + glm::vec3(0.0f, -0.25f, 0.0f),
             .length = 0.62f,
             .width = 0.32f,
             .curl = 0.12f,
             .thickness = 0.3f,
             .rows = 5,
             .cols = 4});
  }
  AddStem(mesh, {0.0f, top * 0.9f, 0.0f}, {0.0f, top + 0.12f * r, 0.02f * r}, {0.05f * r, top + 0.26f * r, 0.04f * r},
          0.045f * r, kDarkLeaf);
}

// 3: a pear: a round bottom, a narrow neck and a brown stem.
void Pear(Mesh& mesh, float r) {
  const float bulbY = -0.28f * r;
  const float bulb = 0.76f * r;
  const float neckY = 0.34f * r;
  const float neck = 0.48f * r;
  const float lowest = bulbY - bulb;
  const float highest = neckY + neck;
  const float shift = -0.5f * (lowest + highest);
  AddClosed(mesh, 14, 16, [&](float u, float v) {
    // Rows closer together near the ends, where the outline turns fastest.
    const float y = 0.5f * (highest + lowest) + 0.5f * (highest - lowest) * std::cos(u * kPi);
    const float a = std::sqrt(std::max(0.0f, bulb * bulb - (y - bulbY) * (y - bulbY)));
    const float b = std::sqrt(std::max(0.0f, neck * neck - (y - neckY) * (y - neckY)));
    // A smooth union of the two balls' outlines.
    const float width = std::pow(std::pow(a, 3.0f) + std::pow(b, 3.0f), 1.0f / 3.0f);
    const float phi = v * kTwoPi;
    // A faint blush on one side.
    const float blush = std::max(0.0f, std::cos(phi - 0.8f)) * std::max(0.0f, 1.0f - std::abs(y - bulbY) / bulb);
    return Point{{width * std::cos(phi), y + shift, width * std::sin(phi)},
                 glm::vec4(0.85f, 0.55f, 0.15f, 0.35f * blush)};
  });
  const float stemY = highest + shift;
  AddStem(mesh, {0.0f, stemY - 0.06f * r, 0.0f}, {0.0f, stemY + 0.14f * r, 0.0f}, {0.1f * r, stemY + 0.3f * r, 0.0f},
          0.05f * r, kStem);
  AddLeaf(mesh, r,
          {.base = {0.03f, stemY / r + 0.12f, 0.0f},
           .dir = {-0.8f, 0.55f, -0.3f},
           .face = {0.5f, 0.6f, -0.6f},
           .length = 0.66f,
           .width = 0.32f});
}

// 4: a bunch of grapes under a stem and a leaf.
constexpr glm::vec4 kGrapeShades[] = {
    {1.0f, 1.0f, 1.0f, 0.28f}, {0.0f, 0.0f, 0.0f, 0.3f}, {0.5f, 0.5f, 0.5f, 0.3f}, {0.0f, 0.0f, 0.0f, 0.0f}};

void Grapes(Mesh& mesh, float r) {
  struct Layer {
    float y;
    float around;
    int count;
  };
  constexpr Layer kLayers[] = {{0.42f, 0.42f, 4}, {-0.02f, 0.36f, 3}, {-0.44f, 0.2f, 2}, {-0.8f, 0.0f, 1}};
  const float grape = 0.3f * r;
  int n = 0;
  for (const Layer& layer : kLayers) {
    for (int k = 0; k < layer.count; ++k, ++n) {
      const float a = static_cast<float>(k) * kTwoPi / static_cast<float>(layer.count) + 0.6f * layer.y;
      const glm::vec3 centre(layer.around * r * std::cos(a), layer.y * r, layer.around * r * std::sin(a));
      // Neighbouring grapes lighter, darker or greyer, so each reads on its own; the
      // shades differ enough that a small ball's coarse copy keeps the grapes apart.
      const glm::vec4 shade = kGrapeShades[static_cast<std::size_t>(n) % std::size(kGrapeShades)];
      AddClosed(mesh, 4, 7, [&](float u, float v) {
        return Point{centre + Sphere(u * kPi, v * kTwoPi) * grape, shade};
      });
    }
  }
  AddStem(mesh, {0.0f, 0.5f * r, 0.0f}, {0.0f, 0.85f * r, 0.0f}, {0.12f * r, 1.02f * r, 0.0f}, 0.05f * r, kStem);
  AddLeaf(mesh, r,
          {.base = {0.04f, 0.8f, 0.0f},
           .dir = {-0.9f, 0.45f, -0.3f},
           .face = {0.4f, 0.6f, -0.7f},
           .length = 0.72f,
           .width = 0.44f,
           .curl = 0.2f});
}

// 5: a peach: a soft crease down one side, a red blush and a leaf.
void Peach(Mesh& mesh, float r) {
  AddClosed(mesh, 12, 20, [&](float u, float v) {
    const float theta = u * kPi;
    float phi = v * kTwoPi;
    // Distance round from the crease, which runs down the +x side.
    const float fromCrease = phi > kPi ? kTwoPi - phi : phi;
    const float crease = std::exp(-(fromCrease / 0.28f) * (fromCrease / 0.28f)) * std::sin(theta);
    const float dimple = PoleDimple(theta, 0.3f);
    const glm::vec3 d = Sphere(theta, phi);
    glm::vec3 p = d * (0.96f * r * (1.0f - 0.1f * crease - 0.06f * dimple));
    // A small point at the bottom.
    p.y -= 0.06f * r * PoleDimple(kPi - theta, 0.35f);
    const float blush = std::clamp(glm::dot(d, glm::normalize(glm::vec3(0.6f, 0.3f, -0.75f))), 0.0f, 1.0f);
    // The crease is shaded a deeper red.
    const float redness = std::max(0.6f * blush * blush, 0.45f * crease);
    return Point{p, glm::vec4(0.85f - 0.2f * crease, 0.22f, 0.2f, redness)};
  });
  AddStem(mesh, {0.0f, 0.8f * r, 0.0f}, {0.0f, 0.92f * r, 0.0f}, {0.03f * r, 1.02f * r, 0.0f}, 0.05f * r, kStem);
  AddLeaf(mesh, r,
          {.base = {0.02f, 0.95f, 0.0f},
           .dir = {-0.75f, 0.6f, -0.3f},
           .face = {0.5f, 0.6f, -0.6f},
           .length = 0.8f,
           .width = 0.38f});
}

// 6: three blueberries, each with its crown, and a leaf.
void Blueberries(Mesh& mesh, float r) {
  const glm::vec3 centres[] = {
      {-0.4f * r, -0.3f * r, 0.12f * r}, {0.42f * r, -0.28f * r, -0.1f * r}, {0.0f, 0.38f * r, 0.0f}};
  const float berry = 0.52f * r;
  // Each berry's bloom a little different, which also keeps the berries apart in a small
  // ball's coarse copy.
  constexpr glm::vec4 kBlooms[] = {
      {0.85f, 0.9f, 1.0f, 0.3f}, {0.85f, 0.9f, 1.0f, 0.2f}, {0.0f, 0.0f, 0.0f, 0.28f}};
  for (std::size_t k = 0; k < std::size(centres); ++k) {
    const glm::vec3 centre = centres[k];
    const glm::vec4 bloom = kBlooms[k];
    const glm::vec3 crown = glm::normalize(centre + glm::vec3(0.0f, 0.4f * r, -0.6f * r));
    glm::vec3 side;
    glm::vec3 other;
    Across(crown, side, other);
    AddClosed(mesh, 8, 9, [&](float u, float v) {
      const float theta = u * kPi;
      const float phi = v * kTwoPi;
      const float hollow = PoleDimple(theta, 0.3f);
      const float rad = berry * (1.0f - 0.1f * hollow);
      // Squat along the crown's axis, as blueberries are.
      const glm::vec3 p = crown * (0.88f * rad * std::cos(theta)) +
                          (side * std::cos(phi) + other * std::sin(phi)) * (rad * std::sin(theta));
      // A dusty bloom, darker inside the crown.
      const glm::vec4 colour = theta < 0.5f ? Shade(-0.35f) : bloom;
      return Point{centre + p, colour};
    });
    // The crown: a dark five-pointed star round the hollow.
    const glm::vec3 at = centre + crown * (0.84f * berry);
    AddClosed(mesh, 3, 10, [&](float u, float v) {
      const float theta = u * kPi;
      const float phi = v * kTwoPi;
      const float spread = 0.3f * berry * std::sin(theta) * (1.0f + 0.45f * std::cos(5.0f * phi));
      return Point{
          at + crown * (0.07f * berry * std::cos(theta)) + (side * std::cos(phi) + other * std::sin(phi)) * spread,
          glm::vec4(0.1f, 0.1f, 0.24f, 1.0f)};
    });
  }
  AddStem(mesh, {0.0f, 0.75f * r, 0.0f}, {0.0f, 0.92f * r, 0.05f * r}, {0.1f * r, 1.02f * r, 0.05f * r}, 0.04f * r,
          kStem);
  AddLeaf(mesh, r,
          {.base = {0.04f, 0.9f, 0.0f},
           .dir = {0.9f, 0.45f, -0.3f},
           .face = {-0.4f, 0.6f, -0.7f},
           .length = 0.68f,
           .width = 0.34f,
           .curl = 0.25f,
           .rows = 5});
}

// 7: a watermelon: long, with jagged dark stripes from end to end.
void Watermelon(Mesh& mesh, float r) {
  const float half = 1.05f * r;
  const float round = 0.86f * r;
  constexpr int kStripes = 7;
  AddClosed(mesh, 10, 28, [&](float u, float v) {
    const float theta = u * kPi;
    const float phi = v * kTwoPi;
    const float ring = round * std::sin(theta);
    // Stripes wander a little along the melon.
    const float wave = std::sin(phi * static_cast<float>(kStripes) + 0.7f * std::sin(theta * 5.0f));
    const glm::vec4 colour = wave > 0.35f ? glm::vec4(0.06f, 0.3f, 0.1f, 1.0f) : Shade(0.12f);
    return Point{{half * std::cos(theta), ring * std::cos(phi), ring * std::sin(phi)}, colour};
  });
  AddStem(mesh, {half - 0.04f * r, 0.0f, 0.0f}, {half + 0.06f * r, 0.0f, 0.0f}, {half + 0.12f * r, 0.05f * r, 0.0f},
          0.05f * r, kStem);
}

// Smooth normals from the faces round each vertex.
void ComputeNormals(Mesh& mesh) {
  mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f));
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const glm::vec3 a = mesh.positions[mesh.indices[i]];
    const glm::vec3 b = mesh.positions[mesh.indices[i + 1]];
    const glm::vec3 c = mesh.positions[mesh.indices[i + 2]];
    const glm::vec3 n = glm::cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) mesh.normals[mesh.indices[i + static_cast<std::size_t>(k)]] += n;
  }
  for (glm::vec3& n : mesh.normals) {
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
}

// The slump of a slime: it keeps its bottom on the road's floor, a radius down, sinks a
// little from the top and spreads out below, keeping about its volume.
glm::vec3 Slump(glm::vec3 p, float radius) {
  const float h = std::clamp(p.y / radius, -1.0f, 1.0f);
  const float widen = 1.03f - 0.08f * h;
  return {p.x * widen, (p.y + radius) * 0.95f - radius, p.z * widen};
}

}  // namespace

engine::Mesh MakeSlimeMesh(int shape, float radius) {
  Mesh mesh = MakeBallMesh(shape, radius);
  // Each normal goes through the slump's own stretch (the inverse transpose of its
  // local derivative), so flat facets stay flat-lit and smooth ones smooth.
  const float step = 1e-3f * radius;
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3 p = mesh.positions[i];
    const glm::vec3 at = Slump(p, radius);
    const glm::mat3 stretch((Slump(p + glm::vec3(step, 0.0f, 0.0f), radius) - at) / step,
                            (Slump(p + glm::vec3(0.0f, step, 0.0f), radius) - at) / step,
                            (Slump(p + glm::vec3(0.0f, 0.0f, step), radius) - at) / step);
    if (i < mesh.normals.size())
      mesh.normals[i] = glm::normalize(glm::transpose(glm::inverse(stretch)) * mesh.normals[i]);
    mesh.positions[i] = at;
  }
  mesh.name += " slime";
  return mesh;
}

engine::Mesh MakeFruitMesh(int level, float radius) {
  Mesh mesh;
  const int fruit = ((level % kFruitCount) + kFruitCount) % kFruitCount;
  switch (fruit) {
    case 1: Lemon(mesh, radius); break;
    case 2: Strawberry(mesh, radius); break;
    case 3: Pear(mesh, radius); break;
    case 4: Grapes(mesh, radius); break;
    case 5: Peach(mesh, radius); break;
    case 6: Blueberries(mesh, radius); break;
    case 7: Watermelon(mesh, radius); break;
    default: Orange(mesh, radius); break;
  }
  constexpr const char* kNames[] = {"Orange", "Lemon", "Strawberry",  "Pear",
                                    "Grapes", "Peach", "Blueberries", "Watermelon"};
  mesh.name = kNames[fruit];
  ComputeNormals(mesh);
  return mesh;
}
