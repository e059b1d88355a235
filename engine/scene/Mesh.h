#pragma once
// Renderer-free meshes: positions, normals, optional vertex colours and triangle
// indices made in code. Meshes are shared by pointer between everything that shows them
// (every ball of one level shows the same mesh); the renderer uploads each one once and
// again when its version changes.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Material;

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  // Empty, or one per position: a vertex's own colour, whose alpha says how much of the
  // material's colour it replaces (0 keeps the material's, 1 shows its own). A fruit's
  // stem and leaf keep their colours whatever the level's colour is.
  std::vector<glm::vec4> colors;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::uint64_t version = 1;
};

// Which mesh an object shows.
class MeshFilter : public Component {
 public:
  const Mesh* sharedMesh = nullptr;
};

// How it is shown: one material per sub-mesh (the meshes here have one).
class MeshRenderer : public Component {
 public:
  std::vector<Material*> sharedMaterials;
  bool visible = true;

  Material* GetMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front(); }
  void SetMaterial(Material* material) {
    if (sharedMaterials.empty())
      sharedMaterials.push_back(material);
    else
      sharedMaterials.front() = material;
  }
};

}  // namespace engine
