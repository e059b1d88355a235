#pragma once
// The sky behind the scene: a material whose "_Tint" colour the renderer paints.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace engine {

class Skybox : public Component {
 public:
  Material material{"Sky"};
};

}  // namespace engine
