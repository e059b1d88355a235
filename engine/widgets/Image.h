#pragma once
// A sprite drawn inside its RectTransform. The renderer looks the sprite up by name, so
// the widgets stay free of textures and a headless run needs no assets.
#include <string>

#include "engine/widgets/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::string sprite;
  // Fit the sprite inside the rectangle at its own aspect instead of stretching it.
  bool preserveAspect = false;
  // Share of the sprite that is drawn (a progress bar), 0 to 1.
  float fillAmount = 1.0f;
};

}  // namespace engine
