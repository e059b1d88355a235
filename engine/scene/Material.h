#pragma once
// A renderer-free material: named colour properties ("_Color", "_Tint") that the
// game sets and the renderer reads. Materials are shared by pointer.
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

class Material {
 public:
  explicit Material(std::string materialName = {}) : name(std::move(materialName)) {}

  std::string name;

  void SetColor(const std::string& property, glm::vec4 color);
  // White when the property was never set.
  glm::vec4 GetColor(const std::string& property) const;
  bool HasColor(const std::string& property) const;

 private:
  std::vector<std::pair<std::string, glm::vec4>> colors_;
};

}  // namespace engine
