#pragma once
// The per-map income panel: one row image per map with its income label inside, the
// current map's row on the active sprite. Its toggle collapses the list to the current
// map's row and expands it again, sliding the rows and the toggle's arrow.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class UIPanelIncome : public engine::Component {
 public:
  static constexpr float kSlideSeconds = 0.2f;

  std::vector<engine::Text*> _txtIncome;
  std::vector<engine::Image*> _imgIncome;
  std::string activeSprite;
  std::string unActiveSprite;
  engine::Image* _arrow = nullptr;
  bool isMinimize = false;
  // Spacing between rows; measured again at every collapse, so an expansion from a
  // panel that starts collapsed uses the scene's value.
  float distance = 0.0f;

  // Optional, one per row: what a row shows instead of its income while its map is
  // still locked (a locked map earns nothing yet).
  std::vector<engine::GameObject*> _lockIncome;

  void ChangeIncomeView();
  // Row i shows its income exactly when map i is unlocked (i < unlocked), otherwise its
  // lock. Switches only what changed.
  void ShowLockedRows(int unlocked);

 private:
  void Collapse();
  void Expand();
};
