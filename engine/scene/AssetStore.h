#pragma once
// Owns the meshes and materials a scene shares by pointer. Entries never move and live
// as long as the scene (a scene service).
#include <deque>
#include <utility>

#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"

namespace engine {

class AssetStore {
 public:
  Mesh& AddMesh(Mesh mesh) { return meshes_.emplace_back(std::move(mesh)); }
  Material& AddMaterial(Material material) { return materials_.emplace_back(std::move(material)); }
  const std::deque<Mesh>& Meshes() const { return meshes_; }
  const std::deque<Material>& Materials() const { return materials_; }

 private:
  std::deque<Mesh> meshes_;
  std::deque<Material> materials_;
};

}  // namespace engine
