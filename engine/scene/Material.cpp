/*
 * Keeps colours in a list searched by exact name. SetColor overwrites a match in place and appends
 * otherwise, so a name occurs once at most and lookups cannot meet a stale duplicate.
 */
#include "engine/scene/Material.h"

namespace engine {

void Material::SetColor(const std::string& property, glm::vec4 color) {
  for (auto& entry : colors_)
    if (entry.first == property) {
      entry.second = color;
      return;
    }
  colors_.emplace_back(property, color);
}

glm::vec4 Material::GetColor(const std::string& property) const {
  for (const auto& entry : colors_)
    if (entry.first == property) return entry.second;
  return glm::vec4(1.0f);
}

bool Material::HasColor(const std::string& property) const {
  for (const auto& entry : colors_)
    if (entry.first == property) return true;
  return false;
}

}  // namespace engine
