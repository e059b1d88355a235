#pragma once
// The per-map income panel: one label and one marker image per map; the marker of the
// current map shows the active sprite.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class UIPanelIncome : public engine::Component {
 public:
  std::vector<engine::Text*> _txtIncome;
  std::vector<engine::Image*> _imgIncome;
  std::string activeSprite;
  std::string unActiveSprite;
};
