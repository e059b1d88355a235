#include "engine/render/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <glm/geometric.hpp>

#include "engine/scene/Mesh.h"

namespace engine {
namespace {

// Cells across the mesh's diameter for the coarse copy: a sphere keeps about a
// twelve-sided outline, which is round at the size balls are seen.
constexpr float kCoarseCells = 4.0f;
// The coarse copy is kept only when it has at most this share of the triangles.
constexpr float kCoarseWorthIt = 0.6f;
constexpr std::size_t kCoarseMaxVertices = 5000;

using Cell = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

// Floats per vertex: position, normal, own colour.
constexpr std::size_t kVertexFloats = 10;

void PutVertex(float* out, glm::vec3 p, glm::vec3 n, glm::vec4 c) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  out[3] = n.x;
  out[4] = n.y;
  out[5] = n.z;
  out[6] = c.x;
  out[7] = c.y;
  out[8] = c.z;
  out[9] = c.w;
}

// A coarse class of a vertex's own colour, 0 for none to speak of: the coarse copy keeps
// parts of different colours apart (a melon's stripes, a stem), as it keeps facets
// facing apart, instead of blending them into one muddy colour.
std::int32_t Tone(glm::vec4 c) {
  if (c.w < 0.25f) return 0;
  const auto level = [](float v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 3.0f)); };
  return 1 + level(c.x) * 16 + level(c.y) * 4 + level(c.z);
}

// A mesh without its own colours shows none: alpha 0 keeps the material's colour.
glm::vec4 OwnColor(const Mesh& mesh, std::size_t i) {
  return i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(0.0f);
}

struct CellHash {
  std::size_t operator()(const Cell& c) const {
    std::size_t h = 1469598103934665603ull;
    for (const std::int32_t v : {std::get<0>(c), std::get<1>(c), std::get<2>(c), std::get<3>(c)})
      h = (h ^ static_cast<std::size_t>(static_cast<std::uint32_t>(v))) * 1099511628211ull;
    return h;
  }
};

}  // namespace

MeshCache::~MeshCache() { Clear(); }

void MeshCache::Clear() {
  for (auto& [mesh, gpu] : meshes_) {
    const GLuint arrays[] = {gpu.vao, gpu.lowVao};
    const GLuint buffers[] = {gpu.vertices, gpu.indices, gpu.lowVertices, gpu.lowIndices};
    for (const GLuint a : arrays)
      if (a != 0) gl_.DeleteVertexArrays(1, &a);
    for (const GLuint b : buffers)
      if (b != 0) gl_.DeleteBuffers(1, &b);
  }
  meshes_.clear();
}

void MeshCache::MakeArrays(GLuint& vao, GLuint& vertices, GLuint& indices) {
  gl_.GenVertexArrays(1, &vao);
  gl_.GenBuffers(1, &vertices);
  gl_.GenBuffers(1, &indices);
  gl_.BindVertexArray(vao);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vertices);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  constexpr GLsizei stride = kVertexFloats * sizeof(float);
  gl_.EnableVertexAttribArray(kAttribPosition);
  gl_.VertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl_.EnableVertexAttribArray(kAttribNormal);
  gl_.VertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  gl_.EnableVertexAttribArray(kAttribTint);
  gl_.VertexAttribPointer(kAttribTint, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  // The per-instance columns and colour are pointed at the frame's instance buffer at
  // each draw; here they only become per-instance.
  for (GLuint c = 0; c < 4; ++c) {
    gl_.EnableVertexAttribArray(kAttribModel + c);
    gl_.VertexAttribDivisor(kAttribModel + c, 1);
  }
  gl_.EnableVertexAttribArray(kAttribColor);
  gl_.VertexAttribDivisor(kAttribColor, 1);
  gl_.BindVertexArray(0);
}

void MeshCache::Fill(GLuint vao, GLuint vertices, GLuint indices, const std::vector<float>& interleaved,
                     const std::vector<std::uint32_t>& triangles) {
  gl_.BindVertexArray(0);
  gl_.BindBuffer(GL_ARRAY_BUFFER, vertices);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
  gl_.BindVertexArray(vao);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)),
                 triangles.data(), GL_STATIC_DRAW);
  gl_.BindVertexArray(0);
}

const GpuMesh* MeshCache::Get(const Mesh& mesh) {
  if (mesh.indices.empty() || mesh.positions.empty()) return nullptr;
  auto [it, added] = meshes_.try_emplace(&mesh);
  GpuMesh& gpu = it->second;
  if (added) MakeArrays(gpu.vao, gpu.vertices, gpu.indices);
  if (added || gpu.version != mesh.version) Upload(mesh, gpu);
  return &gpu;
}

const GpuMesh* MeshCache::Find(const Mesh& mesh) const {
  const auto found = meshes_.find(&mesh);
  return found != meshes_.end() ? &found->second : nullptr;
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
  const std::size_t count = mesh.positions.size();
  scratch_.resize(count * kVertexFloats);
  gpu.radius = 0.0f;
  gpu.boundsMin = count > 0 ? mesh.positions[0] : glm::vec3(0.0f);
  gpu.boundsMax = gpu.boundsMin;
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 p = mesh.positions[i];
    // A mesh without normals is lit as if it faced up.
    const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    PutVertex(&scratch_[i * kVertexFloats], p, n, OwnColor(mesh, i));
    gpu.radius = std::max(gpu.radius, glm::length(p));
    gpu.boundsMin = glm::min(gpu.boundsMin, p);
    gpu.boundsMax = glm::max(gpu.boundsMax, p);
  }
  Fill(gpu.vao, gpu.vertices, gpu.indices, scratch_, mesh.indices);
  gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
  gpu.version = mesh.version;
  gpu.facingWinding = FacingWinding(mesh);
  UploadCoarse(mesh, gpu);
  ++uploads_;
}

void MeshCache::UploadCoarse(const Mesh& mesh, GpuMesh& gpu) {
  gpu.lowIndexCount = 0;
  // Only small detailed meshes (balls) gain; a road is never small on screen.
  if (!(gpu.radius > 0.0f) || mesh.indices.size() < 300 || mesh.positions.size() > kCoarseMaxVertices) return;
  const float cell = 2.0f * gpu.radius / kCoarseCells;
  struct Cluster {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec4 color{0.0f};
    int count = 0;
  };
  std::unordered_map<Cell, std::uint32_t, CellHash> ids;
  std::vector<Cluster> clusters;
  std::vector<std::uint32_t> clusterOf(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3 p = mesh.positions[i];
    const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    // Which way the vertex faces, coarsely: a faceted ball keeps its facets.
    const glm::vec3 a = glm::abs(n);
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    const int facing = axis * 2 + (n[axis] < 0.0f ? 1 : 0);
    const Cell key{static_cast<std::int32_t>(std::floor(p.x / cell)), static_cast<std::int32_t>(std::floor(p.y / cell)),
                   static_cast<std::int32_t>(std::floor(p.z / cell)), facing + 6 * Tone(OwnColor(mesh, i))};
    const auto [found, fresh] = ids.try_emplace(key, static_cast<std::uint32_t>(clusters.size()));
    if (fresh) clusters.emplace_back();
    Cluster& c = clusters[found->second];
    c.position += p;
    c.normal += n;
    c.color += OwnColor(mesh, i);
    ++c.count;
    clusterOf[i] = found->second;
  }
  indexScratch_.clear();
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = clusterOf[mesh.indices[i]];
    const std::uint32_t b = clusterOf[mesh.indices[i + 1]];
    const std::uint32_t c = clusterOf[mesh.indices[i + 2]];
    if (a == b || b == c || a == c) continue;
    indexScratch_.insert(indexScratch_.end(), {a, b, c});
  }
  if (indexScratch_.empty() ||
      static_cast<float>(indexScratch_.size()) > kCoarseWorthIt * static_cast<float>(mesh.indices.size()))
    return;
  // Merging corners can turn a small triangle over; when the renderer skips the faces
  // turned away (the full mesh winds one way throughout), every coarse triangle is wound
  // that way too, by its corners' normals, so none goes missing.
  if (gpu.facingWinding != 0)
    for (std::size_t i = 0; i + 2 < indexScratch_.size(); i += 3) {
      const Cluster& a = clusters[indexScratch_[i]];
      const Cluster& b = clusters[indexScratch_[i + 1]];
      const Cluster& c = clusters[indexScratch_[i + 2]];
      const glm::vec3 pa = a.position / static_cast<float>(a.count);
      const glm::vec3 face = glm::cross(b.position / static_cast<float>(b.count) - pa,
                                        c.position / static_cast<float>(c.count) - pa);
      const float along = glm::dot(face, a.normal + b.normal + c.normal) * static_cast<float>(gpu.facingWinding);
      if (along < 0.0f) std::swap(indexScratch_[i + 1], indexScratch_[i + 2]);
    }
  scratch_.resize(clusters.size() * kVertexFloats);
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    const Cluster& c = clusters[k];
    const float count = static_cast<float>(c.count);
    const float len = glm::length(c.normal);
    const glm::vec3 n = len > 1e-6f ? c.normal / len : glm::vec3(0.0f, 1.0f, 0.0f);
    PutVertex(&scratch_[k * kVertexFloats], c.position / count, n, c.color / count);
  }
  if (gpu.lowVao == 0) MakeArrays(gpu.lowVao, gpu.lowVertices, gpu.lowIndices);
  Fill(gpu.lowVao, gpu.lowVertices, gpu.lowIndices, scratch_, indexScratch_);
  gpu.lowIndexCount = static_cast<GLsizei>(indexScratch_.size());
}

int MeshCache::FacingWinding(const Mesh& mesh) {
  if (mesh.normals.size() != mesh.positions.size()) return 0;
  std::size_t anticlockwise = 0;
  std::size_t clockwise = 0;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = mesh.indices[i];
    const std::uint32_t b = mesh.indices[i + 1];
    const std::uint32_t c = mesh.indices[i + 2];
    const glm::vec3 ab = mesh.positions[b] - mesh.positions[a];
    const glm::vec3 ac = mesh.positions[c] - mesh.positions[a];
    const glm::vec3 face = glm::cross(ab, ac);
    // A triangle squeezed to a sliver (at a sphere's pole, where rounding leaves two
    // corners a hair apart) has a direction of no meaning.
    if (glm::length(face) <= 1e-5f * (glm::dot(ab, ab) + glm::dot(ac, ac))) continue;
    const float along = glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]);
    if (along > 0.0f) ++anticlockwise;
    if (along < 0.0f) ++clockwise;
  }
  // Squeezed triangles (at a sphere's poles) say nothing; any real disagreement means
  // the back faces may be seen.
  if (anticlockwise > 0 && clockwise == 0) return 1;
  if (clockwise > 0 && anticlockwise == 0) return -1;
  return 0;
}

}  // namespace engine
