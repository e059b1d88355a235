#pragma once
// Places the active children of its object in a grid of equal cells, row by row from
// the top-left of its own rectangle (the shop's ball list). Hiding or showing a child
// closes or opens its gap at the next LateUpdate.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

class GridLayout : public Component {
 public:
  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{0.0f};
  // Cells per row; anything below 1 counts as 1.
  int columns = 4;
  // From the left and top edges.
  glm::vec2 padding{0.0f};

  // Each active child with a RectTransform, in child order, gets the next cell: anchored
  // and pivoted at the top-left, one cell in size. Other children keep their place and
  // take no cell.
  void Layout();
  // Lays out again only when the number of active children changed, so a grid that
  // stands still costs a count per frame and leaves hand-made tweaks alone.
  void LateUpdate() override;

 private:
  int CountActiveChildren() const;

  struct Kept {
    RectTransform* rect = nullptr;
    glm::vec2 anchored{0.0f};
  };
  std::vector<Kept> keep_;  // reused by Layout

  // -1 until the first layout.
  int laidOutCount_ = -1;
};

}  // namespace engine
