#pragma once
// The GPU copies of the scene's meshes: uploaded the first time a mesh is drawn and again
// whenever its version changes (a road that grew a loop), never per frame.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/GlApi.h"

namespace engine {

struct Mesh;

// Attribute locations shared by the mesh program and the cache's vertex arrays.
inline constexpr GLuint kAttribPosition = 0;
inline constexpr GLuint kAttribNormal = 1;
inline constexpr GLuint kAttribModel = 2;  // four columns: 2..5
inline constexpr GLuint kAttribColor = 6;
// The vertex's own colour and how much of the instance colour it replaces (zeros for a
// mesh without colours, which then shows its material's colour alone).
inline constexpr GLuint kAttribTint = 7;

struct GpuMesh {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
  std::uint64_t version = 0;
  // Which way the triangles turn seen from the side their normals face: +1
  // anticlockwise, -1 clockwise, 0 when they disagree. A mesh that agrees can skip the
  // faces turned away from the camera: they are behind its own front (half a ball's
  // triangles, and a see-through tube shows one wall instead of two).
  int facingWinding = 0;
  // Radius of a sphere round the mesh's origin that holds it, and the box that does.
  float radius = 0.0f;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  // A coarser copy for when the mesh covers only a few dozen pixels (a ball seen from
  // the usual distance), or none when coarsening would not save much.
  GLuint lowVao = 0;
  GLuint lowVertices = 0;
  GLuint lowIndices = 0;
  GLsizei lowIndexCount = 0;
};

class MeshCache {
 public:
  explicit MeshCache(const GlApi& gl) : gl_(gl) {}
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;
  ~MeshCache();

  // The mesh on the GPU, current with its version; null for a mesh with no triangles.
  const GpuMesh* Get(const Mesh& mesh);
  // The copy made at the mesh's last upload, or null if it was never drawn.
  const GpuMesh* Find(const Mesh& mesh) const;
  std::uint64_t Uploads() const { return uploads_; }
  // Lets go of every GPU copy. The copies are known by their mesh's address, so they go
  // with the scene whose meshes they copy: a later scene's mesh may stand at that address.
  void Clear();

 private:
  void Upload(const Mesh& mesh, GpuMesh& gpu);
  // Makes the coarse copy by clustering vertices on a grid (a cluster keeps the average
  // position, normal and colour of its vertices; faces pointing apart, and parts of
  // clearly different own colours, stay apart).
  void UploadCoarse(const Mesh& mesh, GpuMesh& gpu);
  void MakeArrays(GLuint& vao, GLuint& vertices, GLuint& indices);
  void Fill(GLuint vao, GLuint vertices, GLuint indices, const std::vector<float>& interleaved,
            const std::vector<std::uint32_t>& triangles);
  static int FacingWinding(const Mesh& mesh);

  const GlApi& gl_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<float> scratch_;
  std::vector<std::uint32_t> indexScratch_;
  std::uint64_t uploads_ = 0;
};

}  // namespace engine
